trelmo_test_folder(ui DEPS trelmo_ui trelmo_net trelmo_game trelmo_track_collide trelmo_test_support)
# The skin catalogue is also read over the data the build generated.
add_dependencies(ui_tests trelmo_data)

# The widgets drawn under the test command's Xvfb, over the generated font.
file(GLOB ui_gl_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/ui/gl/*.cpp)
trelmo_test(ui_gl_tests SOURCES ${ui_gl_sources} DEPS trelmo_ui trelmo_net trelmo_game trelmo_track_collide trelmo_test_support
  trelmo_test_gl)
add_dependencies(ui_gl_tests trelmo_data)

# The screens that start races and the series' event start, with RaceStart
# recorded instead of run (the C++ name of RaceStart(const int*, int, int,
# int, int, int)).
file(GLOB ui_race_call_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/ui/race_calls/*.cpp)
trelmo_test(ui_race_call_tests SOURCES ${ui_race_call_sources} DEPS trelmo_ui trelmo_net trelmo_game
  trelmo_track_collide trelmo_test_support LINK_OPTIONS -Wl,--wrap=_Z9RaceStartPKiiiiii)
