trelmo_test_folder(tools DEPS trelmo_tools trelmo_test_support trelmo_test_gl)
# The generator tests run the generator and read what the build made.
add_dependencies(tools_tests trelmo_datagen trelmo_data_digest trelmo_data)
