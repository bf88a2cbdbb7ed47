// Model drawing with a GL context (under the test command's Xvfb): the
// opaque pass stops at the first translucent part, which only the second
// pass draws, from display lists, vertex arrays and immediate mode alike.
#include "media/gl_caps.h"
#include "media/model.h"
#include "media/model_draw.h"
#include "media/model_values.h"
#include "platform/vosk_window.h"

#include "tests/media/model_test_support.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <cstdlib>

namespace {

constexpr int Size = 96;

// Three quads side by side in x: -0.9..-0.3, -0.3..0.3, 0.3..0.9.
std::string ThreeQuadModel()
{
    std::string text = "KW1\n";
    const char* materials[3] = {"10 1 1 1 1", "-1 0.5 1 0 0", "10 1 1 1 1"};
    for (int q = 0; q < 3; ++q) {
        float x0 = -0.9f + 0.6f * q, x1 = x0 + 0.6f;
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

TEST(ModelPassesGl, OpaquePassStopsAtTheFirstTranslucentPart)
{
    const char* display = getenv("DISPLAY");
    if (!display || !*display)
        GTEST_SKIP() << "no display";
    VoskWindow* window = VoskGlOpen("passes", Size, Size, VoskOpenFixedSize | 32, 0, 24, 0, 0);
    ASSERT_NE(window, nullptr);
    GlCapsProbe();
    // Without shaders opaque rigid parts get display lists, translucent ones not.
    GlCaps.vertexShader = GlCaps.fragmentShader = 0;
    TempDir dir;
    WriteWholeFile(dir / "three.kw", ThreeQuadModel());
    ModelPart* model = ModelLoad((dir / "three.kw").c_str());
    ASSERT_NE(model, nullptr);
    EXPECT_NE(model->displayList, 0u);
    EXPECT_EQ(model->next->displayList, 0u);
    EXPECT_NE(model->next->next->displayList, 0u);

    const float zero[3] = {0, 0, 0}, identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int immediate = 0; immediate < 2; ++immediate) {
        NoVertexArrays = immediate;
        ASSERT_NE(VoskGlBeginFrame(window), nullptr);
        glViewport(0, 0, Size, Size);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_DEPTH_TEST);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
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

} // namespace
