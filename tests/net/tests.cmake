trelmo_test_folder(net DEPS trelmo_net trelmo_track_collide trelmo_test_support)
# The racing tests assemble a bike from the generated data.
add_dependencies(net_tests trelmo_data)
