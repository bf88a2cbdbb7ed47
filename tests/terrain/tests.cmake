trelmo_test_folder(terrain DEPS trelmo_terrain trelmo_test_support)
# The hostile-file sweeps mutate the generated track's files.

# The generated tracks loaded with each ground-texture method under the
# test command's Xvfb.
file(GLOB terrain_gl_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/terrain/gl/*.cpp)
trelmo_test(terrain_gl_tests SOURCES ${terrain_gl_sources} DEPS trelmo_terrain trelmo_test_support trelmo_test_gl)
add_dependencies(terrain_gl_tests trelmo_data)
add_dependencies(terrain_tests trelmo_data)
