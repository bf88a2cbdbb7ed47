trelmo_test_folder(track DEPS trelmo_track trelmo_tools trelmo_test_support trelmo_test_gl)
# The sky tests read the generated default sky.
add_dependencies(track_tests trelmo_data)
