// Loading the generated tracks with each ground-texture method under the
// test command's Xvfb.
#include "common/console.h"
#include "common/data_names.h"
#include "media/gl_caps.h"
#include "platform/vosk_window.h"
#include "terrain/terrain.h"
#include "terrain/terrain_files.h"
#include "terrain/terrain_values.h"
#include "tests/support/generated_data.h"
#include "tests/support/gl/context_caches.h"
#include "tests/support/temp_dir.h"
#include "tests/support/display_missing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Owns a window with a current GL context for the length of one test.
struct Window {
    VoskWindow* window = nullptr;
    bool Open(int width, int height)
    {
        // An empty DISPLAY counts as none, so the test is skipped before a window is tried.
        const char* display = getenv("DISPLAY");
        if (!display || !*display)
            return false;
        window = VoskGlOpen("Trelmo terrain test", width, height, 16, 8, 16, 0, 0);
        if (!window || !VoskGlBeginFrame(window))
            return false;
        // The probe asks the driver, so it has to wait until the context is current.
        GlCapsProbe();
        return true;
    }
    ~Window()
    {
        // The reverse of opening. The cached GL objects go while their context still exists, so
        // they are freed before the window closes.
        if (window) {
            VoskGlEndFrame(window);
            ContextCachesFree();
            VoskGlClose(window);
        }
    }
};

// Declares the window in the test's own scope and may return from it, so it belongs at the start
// of a test body; whatever is declared later is destroyed while the context still lives.
#define OPEN_WINDOW_OR_SKIP(w, width, height)                                                                          \
    Window w;                                                                                                          \
    if (!w.Open(width, height))                                                                                        \
        return DisplayMissing("no display or no GL context");

std::string LastLine()
{
    std::string line = ConsoleRing.lines[(ConsoleRing.head + ConsoleRingLines - 1) % ConsoleRingLines];
    return line;
}

// glIsTexture holds for a name that has been bound, not for one merely generated, so this asks for
// a real texture.
bool IsTexture(unsigned id) { return id != 0 && glIsTexture(id); }

// Red of texel (x, y) of level 0.
int TexelRed(unsigned texture, int x, int y, int size)
{
    // The whole level is fetched, so size must be the texture's true side: it sets both the room
    // for the copy and the row length of the index.
    std::vector<unsigned char> rgb((size_t)size * size * 3);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Rows packed without padding, as the index below assumes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return rgb[3 * ((size_t)y * size + x)];
}

} // namespace

TEST(TerrainGl, EveryMethodOnBothTracks)
{
    OPEN_WINDOW_OR_SKIP(gl, 640, 480);
    GeneratedData data;
    struct Case {
        const char* folder;
        int method, lowDetail;
        const char* line;
    };
    // Low-detail textures are counted per side. Method 1 has none, and methods 2 and 3 need 2 * 2
    // on the first track and a single one on the flat track.
    const Case cases[] = {
        {"@ravorireve", 1, 0, "Terrain texture rendering with TexSubImage"},
        {"@ravorireve", 2, 2, "Terrain texture rendering with CopyTexSubImage"},
        {"@ravorireve", 3, 2, "Terrain texture rendering with framebuffer objects"},
        {"@testflat", 1, 0, "Terrain texture rendering with TexSubImage"},
        {"@testflat", 2, 1, "Terrain texture rendering with CopyTexSubImage"},
        {"@testflat", 3, 1, "Terrain texture rendering with framebuffer objects"},
    };
    ASSERT_TRUE(GlCaps.framebufferObject);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " " + std::to_string(c.method));
        Terrain* t = ActiveTerrain;
        ASSERT_EQ(TerrainLoad(t, c.folder, c.method), 1);
        EXPECT_EQ(LastLine(), c.line);
        EXPECT_EQ(t->method, c.method);
        EXPECT_EQ(t->groundTextureSize, 128);
        EXPECT_EQ(t->lowDetailPerSide, c.lowDetail);
        EXPECT_EQ(t->framebuffer != 0, c.method == 3);
        for (int k = 0; k < c.lowDetail * c.lowDetail; k++)
            EXPECT_TRUE(IsTexture(t->lowDetailTextures[k]));
        // The first and the last cell stand for the whole set of window levels.
        EXPECT_TRUE(IsTexture(t->windowTextures[0][0][0]));
        EXPECT_TRUE(IsTexture(t->windowTextures[5][3][3]));
        EXPECT_TRUE(IsTexture(t->pageTextures[0]));
        // Method 1 composes from the tile images in memory, so tile textures are asked for with
        // the other two methods.
        if (c.method != 1) {
            EXPECT_TRUE(IsTexture(t->tileTextures[0]));
        }
        // The name is kept aside to ask GL about it after the terrain has let go of it.
        unsigned window = t->windowTextures[2][1][1];
        TerrainFree(t);
        EXPECT_FALSE(glIsTexture(window));
        EXPECT_EQ(t->framebuffer, 0u);
    }
    // The placeholders: squares of 64 texels at full brightness at level 0,
    // of 2 at brightness 42 at level 5, black pages.
    Terrain* t = ActiveTerrain;
    ASSERT_EQ(TerrainLoad(t, "@testflat", 1), 1);
    EXPECT_EQ(TexelRed(t->windowTextures[0][0][0], 0, 0, 128), 0);
    // 70 / 64 = 1, so this texel is one square to the right of the black corner and is lit; at
    // (70, 70) the steps add up to 2 and it is black again.
    EXPECT_EQ(TexelRed(t->windowTextures[0][0][0], 70, 0, 128), 255);
    EXPECT_EQ(TexelRed(t->windowTextures[0][0][0], 70, 70, 128), 0);
    // Squares of 2 here: (2, 0) is one square along and lit at 42, (3, 2) is one along and one
    // down and black.
    EXPECT_EQ(TexelRed(t->windowTextures[5][2][1], 2, 0, 128), 42);
    EXPECT_EQ(TexelRed(t->windowTextures[5][2][1], 3, 2, 128), 0);
    EXPECT_EQ(TexelRed(t->pageTextures[0], 16, 0, 128), 0);
    TerrainFree(t);

    // Without framebuffer objects method 3 falls back to method 1, kept to 256.
    GroundTextureSize = 512;
    // Switched off by hand, since the probe found framebuffer objects on this driver.
    GlCaps.framebufferObject = 0;
    ASSERT_EQ(TerrainLoad(t, "@testflat", 3), 1);
    EXPECT_EQ(LastLine(), "Terrain texture rendering with TexSubImage");
    EXPECT_EQ(t->method, 1);
    EXPECT_EQ(t->groundTextureSize, 256);
    TerrainFree(t);
    // With the capability back, method 3 keeps the full 512, which shows that the limit of 256
    // came from the fallback.
    GlCaps.framebufferObject = 1;
    ASSERT_EQ(TerrainLoad(t, "@testflat", 3), 1);
    EXPECT_EQ(t->groundTextureSize, 512);
    TerrainFree(t);
    // The size is a global that later tests load with.
    GroundTextureSize = 128;
}

TEST(TerrainGl, CopyMethodFitsTheBackBuffer)
{
    OPEN_WINDOW_OR_SKIP(gl, 200, 150);
    GeneratedData data;
    GroundTextureSize = 1024;
    Terrain* t = ActiveTerrain;
    ASSERT_EQ(TerrainLoad(t, "@testflat", 2), 1);
    // The copying method renders in the window's back buffer, and 128 is the largest power of two
    // that fits its 150 rows.
    EXPECT_EQ(t->groundTextureSize, 128);
    TerrainFree(t);
    GroundTextureSize = 128;
}

TEST(TerrainGl, SaveIntoThePerUserFolderThenLoad)
{
    OPEN_WINDOW_OR_SKIP(gl, 320, 240);
    GeneratedData data;
    Terrain* t = ActiveTerrain;
    ASSERT_EQ(TerrainLoad(t, "@ravorireve", 3), 1);
    int s = t->samplesPerSide, cells = 1 << t->sizeExponent;
    // Copies, because the terrain is freed and loaded again before the comparison.
    std::vector<float> heights(t->heights, t->heights + s * s);
    std::vector<unsigned char> shading(t->shading, t->shading + 3 * s * s);
    std::vector<unsigned char> tiles(t->tileMap, t->tileMap + cells * cells);
    float range = t->maxHeight - t->minHeight;
    char folder[] = "ravorireve";
    // TerrainSave takes the folder to write to from here. The name points into a local array, so
    // it is cleared again right after the save.
    TrackName.folder = folder;
    ASSERT_EQ(TerrainSave(t), 1);
    TrackName.folder = nullptr;
    TerrainFree(t);
    EXPECT_TRUE(std::filesystem::exists(data.user / "Trelmo/ravorireve/terrain.png"));
    EXPECT_TRUE(std::filesystem::exists(data.user / "Trelmo/ravorireve/decals"));

    // The same name now finds the files saved in the user's folder. Another method is used on
    // purpose of comparison: heights, shading and tiles do not depend on it.
    ASSERT_EQ(TerrainLoad(t, "@ravorireve", 1), 1);
    double worst = 0;
    for (int k = 0; k < s * s; k++)
        worst = std::max(worst, (double)std::fabs(t->heights[k] - heights[(size_t)k]));
    // Heights are saved in 65535 steps over their range, so each may be off by up to one step: a
    // range of 100 allows about 0.0015. The small constant covers a range near zero.
    EXPECT_LE(worst, range / 65535 * 1.01 + 1e-6);
    // Shading and tiles are bytes already and must come back exactly.
    EXPECT_EQ(std::vector<unsigned char>(t->shading, t->shading + 3 * s * s), shading);
    EXPECT_EQ(std::vector<unsigned char>(t->tileMap, t->tileMap + cells * cells), tiles);
    EXPECT_EQ(t->decals.count, 3);
    TerrainFree(t);
}
