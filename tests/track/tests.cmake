trelmo_test_folder(track DEPS trelmo_track trelmo_tools trelmo_test_support trelmo_test_gl)
# The sky tests read the generated default sky.
add_dependencies(track_tests trelmo_data)

# The scene drawn under the test command's Xvfb, over the generated font.
file(GLOB track_gl_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/track/gl/*.cpp)
trelmo_test(track_gl_tests SOURCES ${track_gl_sources} DEPS trelmo_track trelmo_tools trelmo_test_support trelmo_test_gl)
add_dependencies(track_gl_tests trelmo_data)

# The object files under libFuzzer: only in a clang build configured with
# -DTRELMO_FUZZ=ON and -fsanitize=fuzzer-no-link in its flags.
if(TRELMO_FUZZ)
  add_executable(track_files_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/track/fuzz/track_files_fuzz.cpp)
  target_include_directories(track_files_fuzz PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(track_files_fuzz PRIVATE trelmo_track trelmo_game_values trelmo_track_values)
  target_link_options(track_files_fuzz PRIVATE -fsanitize=fuzzer)
endif()
