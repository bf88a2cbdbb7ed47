trelmo_test_folder(game DEPS trelmo_game trelmo_test_support)
# The engine sound tests read the generated engine models and tables too.
add_dependencies(game_tests trelmo_data)

# GameMain in-process, with the platform's begin-frame call replaced at link
# time (the C++ name of VoskGlBeginFrame(VoskWindow*)).
trelmo_test(game_seam_tests SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/game/seams/no_first_frame_test.cpp
  DEPS trelmo_app trelmo_test_support trelmo_test_gl
  LINK_OPTIONS -Wl,--wrap=_Z16VoskGlBeginFrameP10VoskWindow)
target_include_directories(game_seam_tests PRIVATE ${TRELMO_GENERATED_DIR})
add_dependencies(game_seam_tests trelmo_data)

# The race HUD drawn under the test command's Xvfb.
file(GLOB game_hud_gl_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/game/hud_gl/*.cpp)
trelmo_test(game_hud_gl_tests SOURCES ${game_hud_gl_sources}
  DEPS trelmo_game trelmo_test_support trelmo_test_gl)
add_dependencies(game_hud_gl_tests trelmo_data)

# Rebinding a control through the real window layer and a virtual joystick.
# Its window takes the pointer and keys: each test on an X server of its own.
file(GLOB game_capture_window_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/game/capture_window/*.cpp)
trelmo_test(game_capture_window_tests SOURCES ${game_capture_window_sources}
  DEPS trelmo_app trelmo_test_support trelmo_test_gl trelmo_test_own_display)
