trelmo_test_folder(app DEPS trelmo_app trelmo_test_support)
# The loops race and replay over the generated data.
add_dependencies(app_tests trelmo_data)
