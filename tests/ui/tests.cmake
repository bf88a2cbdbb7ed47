trelmo_test_folder(ui DEPS trelmo_app trelmo_test_support)
# The skin catalogue is also read over the data the build generated.
add_dependencies(ui_tests trelmo_data)

# The widgets drawn under the test command's Xvfb, over the generated font.
file(GLOB ui_gl_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/ui/gl/*.cpp)
trelmo_test(ui_gl_tests SOURCES ${ui_gl_sources} DEPS trelmo_app trelmo_test_support trelmo_test_gl)
add_dependencies(ui_gl_tests trelmo_data)

# The screens' "Start" through a recording race start (the C++ name of
# RaceStart(const int32_t*, int, int, int32_t, int32_t, int)).
file(GLOB ui_start_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/ui/start/*.cpp)
trelmo_test(ui_start_tests SOURCES ${ui_start_sources} DEPS trelmo_app trelmo_test_support
  LINK_OPTIONS -Wl,--wrap=_Z9RaceStartPKiiiiii)

# The Playback Race and series screens and the series' event start, through
# a recording race start of their own (the same C++ name).
file(GLOB ui_race_call_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/ui/race_calls/*.cpp)
trelmo_test(ui_race_call_tests SOURCES ${ui_race_call_sources} DEPS trelmo_app
  trelmo_test_support LINK_OPTIONS -Wl,--wrap=_Z9RaceStartPKiiiiii)
