trelmo_test_folder(terrain DEPS trelmo_terrain trelmo_test_support)

# The generated tracks loaded with each ground-texture method under the
# test command's Xvfb.
file(GLOB terrain_gl_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/terrain/gl/*.cpp)
trelmo_test(terrain_gl_tests SOURCES ${terrain_gl_sources} DEPS trelmo_terrain trelmo_test_support trelmo_test_gl)
add_dependencies(terrain_gl_tests trelmo_data)
# The hostile-file sweeps mutate the generated track's files.
add_dependencies(terrain_tests trelmo_data)

# The terrain files under libFuzzer: only in a clang build configured with
# -DTRELMO_FUZZ=ON and -fsanitize=fuzzer-no-link in its flags.
if(TRELMO_FUZZ)
  add_executable(terrain_files_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/terrain/fuzz/terrain_files_fuzz.cpp)
  target_include_directories(terrain_files_fuzz PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(terrain_files_fuzz PRIVATE trelmo_terrain trelmo_game_values)
  target_link_options(terrain_files_fuzz PRIVATE -fsanitize=fuzzer)
endif()
