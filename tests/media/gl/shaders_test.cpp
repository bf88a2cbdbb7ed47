/*
 * Draws one quad through each shader program and compares the pixel at the centre with a colour
 * worked out by hand. The fixture opens the window, probes the capabilities and sets light,
 * material and textures so that each term of the shading has a known value; a test then builds the
 * programs, selects one, sets its bones and draws. The order matters, because bones go to the
 * program that is current. GlCaps and ShaderPrograms are globals that the fixture and the code
 * under test share, and a failed build is visible in both.
 */
#include "media/gl_caps.h"
#include "media/shaders.h"
#include "platform/vosk_window.h"
#include "tests/support/display_missing.h"
#include "tests/support/platform_state.h"
#include "tests/support/temp_dir.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

struct Rgb {
    int r, g, b;
};

// A 64 x 64 window with the capabilities probed and a frame open.
class ShaderDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* display = getenv("DISPLAY");
        if (!display || !*display)
            return DisplayMissing("no display");
        // Logging starts before the probe so that the probe's lines reach log.txt, which the
        // capabilities test reads.
        logging.emplace(log / "log.txt");
        window = VoskGlOpen("Trelmo", 64, 64, 24, 0, 16, 0, 0);
        ASSERT_NE(window, nullptr);
        GlCapsProbe();
        frame = VoskGlBeginFrame(window);
        ASSERT_NE(frame, nullptr);
        glViewport(0, 0, 64, 64);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // A 90 degree view: at distance 2 it spans -2 to 2, so the quad's corners at 3 lie outside
        // it and the quad covers every pixel.
        glFrustum(-1, 1, -1, 1, 1, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // GL transforms a light's position by the modelview matrix at the time of the call, so the
        // identity must be loaded first. The direction equals the quad's normal, which makes the
        // diffuse factor exactly 1.
        SetLight(0, 0, 1);
        const float black[4] = {0, 0, 0, 1};
        // With full diffuse light and black ambient and specular, a lit quad shows just this
        // colour; the lit programs are checked against it.
        const float diffuse[4] = {0.5f, 0.25f, 0.75f, 1};
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
        glMaterialfv(GL_FRONT, GL_AMBIENT, black);
        glMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
        glMaterialfv(GL_FRONT, GL_SPECULAR, black);
        glFogf(GL_FOG_DENSITY, 0);
        Texture(0, 255, 255, 255, 255);
        Texture(1, 128, 128, 255, 255); // a flat normal map
        Texture(2, 0, 0, 0, 128);       // no highlight
    }

    void TearDown() override
    {
        // TearDown also runs when SetUp stopped early, so the frame and window may be null here.
        if (frame)
            VoskGlEndFrame(window);
        // The programs belong to the GL context and must go before the window is closed.
        ShaderProgramsDelete();
        if (window)
            VoskGlClose(window);
    }

    void SetLight(float x, float y, float z)
    {
        const float position[4] = {x, y, z, 0};
        glLightfv(GL_LIGHT0, GL_POSITION, position);
    }

    // Replaces the texture bound to a unit with a single texel, so the sampled value is the same
    // at any coordinate. Tests call it again to change one input, as the specular test does with
    // unit 2.
    void Texture(int unit, int r, int g, int b, int a)
    {
        const unsigned char texel[4] = {(unsigned char)r, (unsigned char)g, (unsigned char)b, (unsigned char)a};
        GlCaps.glActiveTextureARB(GL_TEXTURE0_ARB + unit);
        GLuint name;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
        // Back to unit 0, so that later texture calls do not change another unit by accident.
        GlCaps.glActiveTextureARB(GL_TEXTURE0_ARB);
    }

    // A quad facing the eye at distance 2, filling the view; its colour at
    // the centre.
    Rgb DrawQuad()
    {
        // The blue background is what a test sees when the quad has left the view, and no expected
        // quad colour equals it.
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glBegin(GL_QUADS);
        const float corners[4][2] = {{-3, -3}, {3, -3}, {3, 3}, {-3, 3}};
        for (const auto& corner : corners) {
            glNormal3f(0, 0, 1);
            // The environment programs and the fixed-function pipeline are expected to show this
            // colour, while the lit programs show the material's diffuse colour instead.
            glColor4f(0.2f, 0.6f, 0.4f, 1);
            GlCaps.glMultiTexCoord2fARB(GL_TEXTURE0_ARB, 0.5f, 0.5f);
            GlCaps.glMultiTexCoord3fARB(GL_TEXTURE1_ARB, 1, 0, 0);
            // Units 2 and 3 together tie each corner to bone 0 alone, so moving that bone takes
            // the whole quad along.
            GlCaps.glMultiTexCoord4fARB(GL_TEXTURE2_ARB, 1, 0, 0, 0);
            GlCaps.glMultiTexCoord4fARB(GL_TEXTURE3_ARB, 0, 0, 0, 0);
            // The vertex call comes last because it takes up the normal, colour and coordinates
            // set before it.
            glVertex3f(corner[0], corner[1], -2);
        }
        glEnd();
        unsigned char pixel[4];
        glReadPixels(32, 32, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        return Rgb{pixel[0], pixel[1], pixel[2]};
    }

    // Declared before the logging, so it is destroyed after it and the directory outlives the log
    // written there.
    TempDir log;
    std::optional<TestLog> logging;
    VoskWindow* window = nullptr;
    VoskFrame* frame = nullptr;
};

void ExpectNear(Rgb got, double r, double g, double b, const char* what)
{
    EXPECT_NEAR(got.r, r * 255, 3) << what;
    EXPECT_NEAR(got.g, g * 255, 3) << what;
    EXPECT_NEAR(got.b, b * 255, 3) << what;
}

TEST_F(ShaderDrawing, CapsFindTheFiveExtensions)
{
    EXPECT_NE(strstr(GlCaps.renderer, "llvmpipe"), nullptr) << GlCaps.renderer;
    EXPECT_GE(GlCaps.majorVersion, 2);
    EXPECT_EQ(GlCaps.multitexture, 1);
    EXPECT_EQ(GlCaps.vertexShader, 1);
    EXPECT_EQ(GlCaps.fragmentShader, 1);
    EXPECT_EQ(GlCaps.generateMipmap, 1);
    EXPECT_EQ(GlCaps.framebufferObject, 1);
    // The quad feeds units 0 to 3, so four is the least these tests can work with.
    EXPECT_GE(GlCaps.textureUnits, 4);
    EXPECT_NE(GlCaps.glActiveTextureARB, nullptr);
    EXPECT_NE(GlCaps.glGenerateMipmapEXT, nullptr);
    EXPECT_NE(GlCaps.glGetShaderSourceARB, nullptr);
    EXPECT_NE(GlCaps.glGetVertexAttribPointervARB, nullptr);
    EXPECT_NE(ReadWholeFile(log / "log.txt").find("texture units"), std::string::npos);
}

TEST_F(ShaderDrawing, AllFiveProgramsDrawTheQuad)
{
    ASSERT_EQ(ShaderProgramsInit(), 1);
    EXPECT_EQ(ShaderPrograms.current, 0);
    // Programs are numbered from 1. Number 0 stands for fixed function and 6 is past the last one,
    // so neither has a handle.
    EXPECT_EQ(ShaderProgramHandle(0), 0u);
    EXPECT_EQ(ShaderProgramHandle(6), 0u);
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // Setting the matrix must not leave one of the programs selected.
    ShaderSetEnvMatrix(identity);
    EXPECT_EQ(ShaderPrograms.current, 0);
    struct Case {
        ShaderProgram program;
        double r, g, b;
    };
    const Case cases[] = {
        {ShaderProgram::Lit, 0.5, 0.25, 0.75},     {ShaderProgram::Env, 0.2, 0.6, 0.4},
        {ShaderProgram::NormLit, 0.5, 0.25, 0.75}, {ShaderProgram::NormEnv, 0.2, 0.6, 0.4},
        {ShaderProgram::NormSpecLit, 0.5, 0.25, 0.75},
    };
    // ShaderSources counts from 0 and the programs from 1, hence the minus 1 for the name.
    for (const auto& c : cases) {
        EXPECT_NE(ShaderProgramHandle((int)c.program), 0u);
        ShaderProgramUse((int)c.program);
        ShaderSetBones(0, nullptr, nullptr, nullptr);
        ExpectNear(DrawQuad(), c.r, c.g, c.b, ShaderSources[(int)c.program - 1].name);
    }
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(ShaderDrawing, SpecularMapAlphaChoosesTheExponent)
{
    ASSERT_EQ(ShaderProgramsInit(), 1);
    const float black[4] = {0, 0, 0, 1};
    // Black diffuse leaves the highlight as the only light in the pixel. At exponent 1 it is 0.8,
    // or 204 as a byte; 0.8 to a power of about 64 is below one millionth and reads as 0.
    glMaterialfv(GL_FRONT, GL_DIFFUSE, black);
    glMaterialf(GL_FRONT, GL_SHININESS, 1);
    SetLight(0, 0.6f, 0.8f); // the highlight's base at the centre is 0.8
    ShaderProgramUse((int)ShaderProgram::NormSpecLit);
    ShaderSetBones(0, nullptr, nullptr, nullptr);
    Texture(2, 255, 255, 255, 255); // alpha 1: the material's exponent 1
    ExpectNear(DrawQuad(), 0.8, 0.8, 0.8, "alpha 1");
    Texture(2, 255, 255, 255, 128); // alpha 0.5: exponent 64.4
    ExpectNear(DrawQuad(), 0, 0, 0, "alpha 0.5");
}

TEST_F(ShaderDrawing, BonesMoveTheSkinnedQuadAndAreLimitedToTen)
{
    ASSERT_EQ(ShaderProgramsInit(), 1);
    ShaderProgramUse((int)ShaderProgram::Lit);
    float centres[12 * 3] = {}, translations[12 * 3] = {}, rotations[12 * 9] = {};
    // Entries 0, 4 and 8 are the diagonal of each 3 x 3 matrix, making every rotation the
    // identity.
    for (int i = 0; i < 12; ++i)
        rotations[i * 9] = rotations[i * 9 + 4] = rotations[i * 9 + 8] = 1;
    translations[0] = 100; // bone 0 carries the quad out of view
    ShaderSetBones(1, centres, translations, rotations);
    ExpectNear(DrawQuad(), 0, 0, 1, "moved away");
    translations[0] = 0;
    // Twelve bones are passed but only ten may be stored, which the count read back from the
    // program confirms.
    ShaderSetBones(12, centres, translations, rotations);
    GLint nbones = -1;
    GlCaps.glGetUniformivARB(ShaderProgramHandle(1), ShaderPrograms.nbonesLocation[1], &nbones);
    EXPECT_EQ(nbones, 10);
    ExpectNear(DrawQuad(), 0.5, 0.25, 0.75, "skinned in place");
    ShaderSetBones(0, nullptr, nullptr, nullptr);
    GlCaps.glGetUniformivARB(ShaderProgramHandle(1), ShaderPrograms.nbonesLocation[1], &nbones);
    EXPECT_EQ(nbones, 0);
    ExpectNear(DrawQuad(), 0.5, 0.25, 0.75, "unskinned");

    // With the fixed-function pipeline current nothing is set.
    ShaderProgramUse(0);
    // Program 1 still holds a count of 0 from the call above; a 1 here would mean the call had
    // reached a program that is not current.
    ShaderSetBones(1, centres, translations, rotations);
    GlCaps.glGetUniformivARB(ShaderProgramHandle(1), ShaderPrograms.nbonesLocation[1], &nbones);
    EXPECT_EQ(nbones, 0);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(ShaderDrawing, UseCountsRealChangesOnly)
{
    ASSERT_EQ(ShaderProgramsInit(), 1);
    int changes = ShaderPrograms.changes;
    // Program 0 is already current, so this must not count. Of the two calls with 3 only the first
    // does.
    ShaderProgramUse(0);
    EXPECT_EQ(ShaderPrograms.changes, changes);
    ShaderProgramUse(3);
    ShaderProgramUse(3);
    EXPECT_EQ(ShaderPrograms.changes, changes + 1);
    // Numbers outside the range are ignored: program 3 stays current and the counter does not
    // move.
    ShaderProgramUse(6);
    ShaderProgramUse(-1);
    EXPECT_EQ(ShaderPrograms.current, 3);
    EXPECT_EQ(ShaderPrograms.changes, changes + 1);
}

TEST_F(ShaderDrawing, FailedBuildFallsBackToFixedFunction)
{
    ShaderSource sources[5];
    for (int i = 0; i < 5; ++i)
        sources[i] = ShaderSources[i];
    // Index 2 is program 3, norm_lit. Its undeclared name makes just this one fragment shader fail
    // to compile.
    sources[2].fragment = "#define MAX_BONE 10\nvoid main() { gl_FragColor = undefined_thing; }\n";
    EXPECT_EQ(ShaderProgramsInitFrom(sources), 0);
    EXPECT_EQ(GlCaps.vertexShader, 0);
    EXPECT_EQ(GlCaps.fragmentShader, 0);
    // One failure discards everything, including the programs whose sources were good.
    for (int i = 0; i < ShaderProgramCount; ++i) {
        EXPECT_EQ(ShaderPrograms.program[i], 0u) << i;
        EXPECT_EQ(ShaderPrograms.vertexShader[i], 0u) << i;
        EXPECT_EQ(ShaderPrograms.fragmentShader[i], 0u) << i;
    }
    EXPECT_NE(ReadWholeFile(log / "log.txt").find("fragment shader status for norm_lit:"), std::string::npos);
    // Without the flags nothing is tried again.
    EXPECT_EQ(ShaderProgramsInit(), 0);
    ShaderProgramUse(1);
    // A count of 1 with null arrays shows that the bone data is not read once the shaders are off.
    ShaderSetBones(1, nullptr, nullptr, nullptr);
    ExpectNear(DrawQuad(), 0.2, 0.6, 0.4, "fixed function");
}

} // namespace
