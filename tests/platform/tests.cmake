trelmo_test_folder(platform DEPS trelmo_platform trelmo_test_support EXCLUDE audio_live_test.cpp)

# The audio devices measured against the wall clock: alone, so a loaded
# machine does not starve their threads.
trelmo_test(platform_audio_live_tests SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/platform/audio_live_test.cpp
  DEPS trelmo_platform trelmo_test_support PROPERTIES RUN_SERIAL TRUE)

# Tests that open a window; they run under the test command's Xvfb and
# reach the X server directly to play the window manager's part. They move
# the one pointer of the display, so they run one at a time.
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
file(GLOB platform_window_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/platform/window/*.cpp)
add_executable(platform_window_tests ${platform_window_sources})
target_link_libraries(platform_window_tests PRIVATE trelmo_platform trelmo_test_support trelmo_test_gl OpenGL::GL PkgConfig::X11
  GTest::gtest GTest::gtest_main)
gtest_discover_tests(platform_window_tests DISCOVERY_TIMEOUT 120 PROPERTIES RESOURCE_LOCK x_pointer)
