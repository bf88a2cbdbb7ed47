trelmo_test_folder(platform DEPS trelmo_platform trelmo_test_support EXCLUDE audio_live_test.cpp)

# The audio devices measured against the wall clock: alone, so a loaded
# machine does not starve their threads.
trelmo_test(platform_audio_live_tests SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/platform/audio_live_test.cpp
  DEPS trelmo_platform trelmo_test_support PROPERTIES RUN_SERIAL TRUE)

# Tests that open a window; they reach the X server directly to play the
# window manager's part and move its pointer, so each has a server of its
# own (support/display).
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
file(GLOB platform_window_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/platform/window/*.cpp)
add_executable(platform_window_tests ${platform_window_sources})
target_link_libraries(platform_window_tests PRIVATE trelmo_platform trelmo_test_support trelmo_test_gl trelmo_test_own_display
  OpenGL::GL PkgConfig::X11 GTest::gtest GTest::gtest_main)
gtest_discover_tests(platform_window_tests DISCOVERY_TIMEOUT 120)
# The same tests all in one process, in an order of their own each run: a
# window must not depend on what the windows before it in the process did.
add_test(NAME platform_window_tests.WholeShuffled COMMAND platform_window_tests --gtest_shuffle)
