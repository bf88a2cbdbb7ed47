trelmo_test_folder(editor DEPS trelmo_editor trelmo_test_support)
# The generated track's files are read by one test.
add_dependencies(editor_tests trelmo_data)
