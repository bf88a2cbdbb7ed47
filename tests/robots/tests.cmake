file(GLOB robots_lines_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/robots/line*.cpp
     ${CMAKE_CURRENT_SOURCE_DIR}/robots/rider_gate*.cpp)
trelmo_test(robots_lines_tests SOURCES ${robots_lines_sources} DEPS trelmo_robots trelmo_game trelmo_tools
            trelmo_test_support)
# The generated lines and tracks, and bikes built from the generated models.
add_dependencies(robots_lines_tests trelmo_data)
file(GLOB robots_pilot_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/robots/auto_pilot*.cpp)
trelmo_test(robots_pilot_tests SOURCES ${robots_pilot_sources} DEPS trelmo_robots trelmo_game trelmo_test_support)
add_dependencies(robots_pilot_tests trelmo_data)
