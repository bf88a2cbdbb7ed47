file(GLOB robots_lines_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/robots/line*.cpp
     ${CMAKE_CURRENT_SOURCE_DIR}/robots/rider_gate*.cpp)
trelmo_test(robots_lines_tests SOURCES ${robots_lines_sources} DEPS trelmo_robots trelmo_test_support)
