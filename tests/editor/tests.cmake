trelmo_test_folder(editor DEPS trelmo_editor trelmo_test_support)
# The export tests and the edinfo test read the generated "ravorireve".
add_dependencies(editor_tests trelmo_data)
