trelmo_test_folder(bike DEPS trelmo_bike trelmo_test_support)
# Bikes are assembled from the generated models, shapes and textures.
add_dependencies(bike_tests trelmo_data)

# Bikes assembled with a GL context under the test command's Xvfb.
file(GLOB bike_gl_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/bike/gl/*.cpp)
trelmo_test(bike_gl_tests SOURCES ${bike_gl_sources} DEPS trelmo_bike trelmo_tools trelmo_test_support trelmo_test_gl)
add_dependencies(bike_gl_tests trelmo_data)

# Bikes drawn under the test command's Xvfb.
file(GLOB bike_draw_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/bike/draw/*.cpp)
trelmo_test(bike_draw_gl_tests SOURCES ${bike_draw_sources} DEPS trelmo_game trelmo_test_support trelmo_test_gl)
add_dependencies(bike_draw_gl_tests trelmo_data)
