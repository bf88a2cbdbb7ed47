trelmo_test_folder(media DEPS trelmo_media trelmo_test_support)

# GL capabilities, shader programs, textures and text drawn under the test
# command's Xvfb; the text tests draw with the generator's font.
file(GLOB media_gl_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/media/gl/*.cpp)
trelmo_test(media_gl_tests SOURCES ${media_gl_sources} DEPS trelmo_media trelmo_tools trelmo_test_support trelmo_test_gl)
