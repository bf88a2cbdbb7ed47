/*
 * Feeds driver strings to the capability parser and checks what it leaves in the shared GlCaps,
 * which each GlCapsFromStrings call overwrites, so assertions must follow their own call.
 */
#include "media/gl_caps.h"

#include <gtest/gtest.h>

namespace {

TEST(GlCaps, WholeWordExtensionSearch)
{
    struct Case {
        const char* extensions;
        int found;
    };
    // In the second row the first hit runs on into "_extra", so the search must continue to the
    // later whole word.
    const Case cases[] = {
        {"GL_ARB_multitexture", 1},
        {"GL_ARB_multitexture_extra GL_ARB_multitexture", 1},
        {"GL_X GL_ARB_multitexture GL_Y", 1},
        {"GL_ARB_multitexture_extra XGL_ARB_multitexture", 0},
        {"XGL_ARB_multitexture GL_ARB_multitexturez", 0},
        {"", 0},
        {nullptr, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GlCapsHasExtension(c.extensions, "GL_ARB_multitexture"), c.found)
            << (c.extensions ? c.extensions : "(null)");
}

TEST(GlCaps, StringsVersionAndFlags)
{
    // Only the leading 1.5 counts as the version, not the trailing 3.2.
    GlCapsFromStrings("Vendor", "Renderer", "1.5.0 Some Vendor 3.2",
                      "GL_ARB_vertex_shader GL_SGIS_generate_mipmap GL_ARB_fragment_shader_x");
    EXPECT_EQ(GlCaps.majorVersion, 1);
    EXPECT_EQ(GlCaps.minorVersion, 5);
    EXPECT_EQ(GlCaps.vertexShader, 1);
    EXPECT_EQ(GlCaps.generateMipmap, 1);
    EXPECT_EQ(GlCaps.fragmentShader, 0);
    EXPECT_EQ(GlCaps.multitexture, 0);
    EXPECT_EQ(GlCaps.framebufferObject, 0);
    EXPECT_EQ(GlCaps.textureUnits, 1);

    // Running after the filled call, this also proves that vertexShader falls back from 1 to 0.
    GlCapsFromStrings(nullptr, nullptr, nullptr, nullptr);
    EXPECT_STREQ(GlCaps.vendor, "NULL");
    EXPECT_STREQ(GlCaps.extensions, "NULL");
    EXPECT_EQ(GlCaps.majorVersion, 0);
    EXPECT_EQ(GlCaps.minorVersion, 0);
    EXPECT_EQ(GlCaps.vertexShader, 0);
}

} // namespace
