trelmo_test_folder(net DEPS trelmo_net trelmo_track_collide trelmo_test_support)
# The racing tests assemble a bike from the generated data.
add_dependencies(net_tests trelmo_data)

# The whole program with --connect against the scripted server, under the
# test command's display.
trelmo_test(net_program_tests SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/net/program/connect_test.cpp
  DEPS trelmo_game trelmo_test_support)
add_dependencies(net_program_tests trelmo trelmo_data)
