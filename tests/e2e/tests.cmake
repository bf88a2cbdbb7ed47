# The game as a player runs it. trelmo_fixture_game is the same program
# with its data-identity digest taken from TRELMO_TEST_DATA_DIGEST, so a
# fixture archive made by a test can stand in for the generated data.
add_executable(trelmo_fixture_game ${CMAKE_CURRENT_SOURCE_DIR}/e2e/fixture_main.cpp)
target_link_libraries(trelmo_fixture_game PRIVATE trelmo_app
 )

# Each on an X server of its own (support/display), like the whole-game
# tests: on the shared one a game now and then found no display for a
# moment under load.
trelmo_test(e2e_tests SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/e2e/startup_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/e2e/settings_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/e2e/series_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/e2e/player_files_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/e2e/setup_test.cpp
  DEPS trelmo_app trelmo_test_support trelmo_test_own_display)
add_dependencies(e2e_tests trelmo trelmo_fixture_game trelmo_data)

# The whole-game test: the real program on an X server of the test's own
# (support/display), so these run side by side. Each is the sanitized game
# drawing in software, a few cores' worth.
# Each area of the game adds its runs as a file of its own, e2e/game_*_test.cpp.
file(GLOB e2e_game_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/e2e/game_*test.cpp)
trelmo_test(e2e_game_tests SOURCES ${e2e_game_sources}
  DEPS trelmo_app trelmo_test_support trelmo_test_own_display
  PROPERTIES PROCESSORS 3)
add_dependencies(e2e_game_tests trelmo trelmo_data)
