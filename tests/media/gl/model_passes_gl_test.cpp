// Model drawing with a GL context (under the test command's Xvfb): the
// opaque pass stops at the first translucent part, which only the second
// pass draws, from display lists, vertex arrays and immediate mode alike.
#include "media/gl_caps.h"
#include "media/model.h"
#include "media/model_draw.h"
#include "media/model_values.h"
#include "media/scene_values.h"
#include "platform/vosk_window.h"

#include "tests/media/model_test_support.h"
#include "tests/support/temp_dir.h"
#include "tests/support/display_missing.h"

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <cstdlib>

namespace {

constexpr int Size = 96;

// Three quads side by side in x: -0.9..-0.3, -0.3..0.3, 0.3..0.9, facing +z.
std::string ThreeQuadModel(const char* const materials[3])
{
    std::string text = "KW1\n";
    for (int q = 0; q < 3; ++q) {
        float x0 = -0.9f + 0.6f * (float)q, x1 = x0 + 0.6f;
        char body[512];
        snprintf(body, sizeof body,
                 "%g -0.5 0 0 0 1 0 0\n%g -0.5 0 0 0 1 1 0\n%g 0.5 0 0 0 1 1 1\n%g 0.5 0 0 0 1 0 1\n0 1 2\n0 2 3\n",
                 x0, x1, x1, x0);
        text += KwPart(materials[q], 4, 2, body);
    }
    return text;
}

struct Pixel {
    unsigned char rgb[3];
};

Pixel ReadAt(float x)
{
    Pixel p{};
    int column = (int)((x + 1) / 2 * Size);
    glReadPixels(column, Size / 2, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, p.rgb);
    return p;
}

// A window whose GL is probed as if it had no shaders; null without a
// display.
VoskWindow* OpenWithoutShaders()
{
    const char* display = getenv("DISPLAY");
    if (!display || !*display)
        return nullptr;
    VoskWindow* window = VoskGlOpen("passes", Size, Size, VoskOpenFixedSize | 32, 0, 24, 0, 0);
    if (window) {
        GlCapsProbe();
        GlCaps.vertexShader = GlCaps.fragmentShader = 0;
    }
    return window;
}

// The frame with identity matrices, untextured, cleared to black.
void BeginFlatFrame(VoskWindow* window)
{
    ASSERT_NE(VoskGlBeginFrame(window), nullptr);
    glViewport(0, 0, Size, Size);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
}

TEST(ModelPassesGl, OpaquePassStopsAtTheFirstTranslucentPart)
{
    // Without shaders opaque rigid parts get display lists, translucent ones not.
    VoskWindow* window = OpenWithoutShaders();
    if (!window)
        return DisplayMissing("no display or no GL context");
    TempDir dir;
    const char* const materials[3] = {"10 1 1 1 1", "-1 0.5 1 0 0", "10 1 1 1 1"};
    WriteWholeFile(dir / "three.kw", ThreeQuadModel(materials));
    ModelPart* model = ModelLoad((dir / "three.kw").c_str());
    ASSERT_NE(model, nullptr);
    EXPECT_NE(model->displayList, 0u);
    EXPECT_EQ(model->next->displayList, 0u);
    EXPECT_NE(model->next->next->displayList, 0u);

    const float zero[3] = {0, 0, 0}, identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int immediate = 0; immediate < 2; ++immediate) {
        NoVertexArrays = immediate;
        BeginFlatFrame(window);
        glDisable(GL_LIGHTING);
        glColor4f(1, 1, 1, 1);
        ModelDrawRigid(model, zero, zero, identity);
        glReadBuffer(GL_BACK);
        EXPECT_EQ(ReadAt(-0.6f).rgb[1], 255) << "first part, immediate " << immediate;
        EXPECT_EQ(ReadAt(0).rgb[0], 0) << "translucent part";
        EXPECT_EQ(ReadAt(0.6f).rgb[1], 0) << "third part, after the translucent one";

        glClear(GL_COLOR_BUFFER_BIT);
        ModelDrawTranslucentRigid(model, zero, zero, identity);
        Pixel middle = ReadAt(0);
        EXPECT_NEAR(middle.rgb[0], 128, 2) << "alpha times red, immediate " << immediate;
        EXPECT_EQ(middle.rgb[1], 0);
        EXPECT_EQ(ReadAt(-0.6f).rgb[0], 0);
        EXPECT_EQ(ReadAt(0.6f).rgb[0], 0);
        VoskGlEndFrame(window);
    }
    NoVertexArrays = 0;
    VoskGlClose(window);
}

// An emissive part shows its own colour whatever the light; the parts after
// it get the scene's ambient light back.
TEST(ModelPassesGl, AnEmissivePartGlowsAndTheLightComesBack)
{
    VoskWindow* window = OpenWithoutShaders();
    if (!window)
        return DisplayMissing("no display or no GL context");
    TempDir dir;
    const char* const materials[3] = {"-2 1 0 1 0", "10 1 1 1 1", "10 1 1 1 1"};
    WriteWholeFile(dir / "glow.kw", ThreeQuadModel(materials));
    ModelPart* model = ModelLoad((dir / "glow.kw").c_str());
    ASSERT_NE(model, nullptr);

    BeginFlatFrame(window);
    // The sun behind the quads: only ambient light reaches their faces,
    // and none until the drawing sets it.
    const float behind[4] = {0, 0, -1, 0}, white[4] = {1, 1, 1, 1}, none[4] = {0, 0, 0, 1};
    glLightfv(GL_LIGHT0, GL_POSITION, behind);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT0, GL_AMBIENT, none);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, none);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, white);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    const float zero[3] = {0, 0, 0}, identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    ModelDrawRigid(model, zero, zero, identity);
    glReadBuffer(GL_BACK);
    Pixel glow = ReadAt(-0.6f);
    EXPECT_EQ(glow.rgb[0], 0);
    EXPECT_EQ(glow.rgb[1], 255);
    EXPECT_EQ(glow.rgb[2], 0);
    // The lighting's ambient and global ambient, white material.
    float lit = (Lighting.ambient[0] + Lighting.globalAmbient[0]) * 255;
    for (float x : {0.0f, 0.6f}) {
        Pixel after = ReadAt(x);
        EXPECT_NEAR(after.rgb[0], lit, 2) << x;
        EXPECT_NEAR(after.rgb[1], lit, 2) << x;
    }
    glDisable(GL_LIGHTING);
    VoskGlEndFrame(window);
    VoskGlClose(window);
}

} // namespace
