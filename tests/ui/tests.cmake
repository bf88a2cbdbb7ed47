trelmo_test_folder(ui DEPS trelmo_ui trelmo_net trelmo_track_collide trelmo_test_support)
# The skin catalogue is also read over the data the build generated.
add_dependencies(ui_tests trelmo_data)

# The widgets drawn under the test command's Xvfb, over the generated font.
file(GLOB ui_gl_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/ui/gl/*.cpp)
trelmo_test(ui_gl_tests SOURCES ${ui_gl_sources} DEPS trelmo_ui trelmo_net trelmo_track_collide trelmo_test_support trelmo_test_gl)
add_dependencies(ui_gl_tests trelmo_data)
