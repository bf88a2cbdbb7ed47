trelmo_test_folder(editor DEPS trelmo_editor trelmo_test_support)
# The export tests read and render the generated "ravorireve".
add_dependencies(editor_tests trelmo_data)
