trelmo_test_folder(ui DEPS trelmo_ui trelmo_test_support)
# The skin catalogue is also read over the data the build generated.
add_dependencies(ui_tests trelmo_data)
