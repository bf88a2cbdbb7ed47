// The generated track drawn through the mesh and its ground textures with
// each method, and how both catch up after the ground is deformed.
#include "tests/media/gl/gl_fixture.h"

#include "terrain/ground_texture.h"
#include "terrain/terrain.h"
#include "terrain/terrain_files.h"
#include "terrain/terrain_lod.h"
#include "terrain/terrain_shade.h"
#include "tests/support/generated_data.h"
#include "tests/terrain/gl/ground_view.h"

#include <GL/gl.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {


// Above the tabletop, looking along the track and down at it.
void TrackCamera(Terrain* t)
{
    float x = 430.0f, z = 420.0f;
    t->cameraPosition[0] = x;
    // The eye stands 30 above the ground at its own place, so it cannot end up inside a hill.
    t->cameraPosition[1] = (float)TerrainHeightAt(t, x, z) + 30.0f;
    t->cameraPosition[2] = z;
    // Dividing by the length makes the view direction a unit vector.
    float length = std::sqrt(0.6f * 0.6f + 0.45f * 0.45f + 0.66f * 0.66f);
    t->viewDirection[0] = 0.6f / length;
    t->viewDirection[1] = -0.45f / length;
    t->viewDirection[2] = -0.66f / length;
}

std::vector<uint8_t> TrackFrame(Terrain* t)
{
    // The camera comes first, since the ground windows are laid out around it. The textures are
    // brought up to date before the clear, because the copying method draws them in the back
    // buffer, and the clear then wipes what it left there.
    TrackCamera(t);
    GroundTexturesUpdate(t);
    glViewport(0, 0, 256, 256);
    glClearColor(0, 0, 0.5f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    GroundViewMatrices(t, 0.5, 0.5, 0.5, 3000.0);
    TerrainDraw(t);
    // GroundViewMatrices switched the depth test on; the next frame's texture rendering should not
    // inherit it.
    glDisable(GL_DEPTH_TEST);
    return GlReadScreen();
}

// Frames until the window is filled and nothing is stale.
void Settle(Terrain* t)
{
    // With one texture rendered a frame, the 16 pages and 5 * 16 window textures take 96 frames.
    for (int frame = 0; frame < 100; frame++) {
        TrackFrame(t);
        TerrainRefresh(t);
    }
}

bool AnyStale(const Terrain* t)
{
    // A stamp of 0 means up to date; a stale texture carries the number of the frame that
    // invalidated it.
    int pages = TerrainPagesPerSideFor(t->sizeExponent);
    for (int k = 0; k < pages * pages; k++)
        if (t->pageStamps[k] != 0)
            return true;
    // Level 0 is left out. A cell that was never filled may still have stamp 0, so the filled flag
    // is checked as well.
    for (int level = 1; level < 6; level++)
        for (int k = 0; k < 16; k++)
            if (t->windowStamps[level][k / 4][k % 4] != 0 || !t->windowFilled[level][k / 4][k % 4])
                return true;
    return false;
}

void WriteScreenshot(const std::vector<uint8_t>& pixels, const std::string& path)
{
    // The picture is for looking at; no check reads it, so a file that cannot be opened is passed
    // over.
    FILE* out = fopen(path.c_str(), "wb");
    if (!out)
        return;
    fprintf(out, "P6\n256 256\n255\n");
    // GL gives the bottom row first and PPM wants the top row first, so rows are written from 255
    // down, each pixel without its alpha.
    for (int y = 255; y >= 0; y--)
        for (int x = 0; x < 256; x++)
            fwrite(&pixels[4 * (y * 256 + x)], 1, 3, out);
    fclose(out);
}

} // namespace

TEST(GroundTrackGl, EveryMethodDrawsTheSameTrack)
{
    OPEN_GL_OR_SKIP(gl);
    GeneratedData data;
    ASSERT_TRUE(GlCaps.framebufferObject);
    // Indexed by method, so entry 0 stays empty.
    std::vector<uint8_t> frames[4];
    for (int method = 1; method <= 3; method++) {
        SCOPED_TRACE(method);
        Terrain* t = ActiveTerrain;
        ASSERT_EQ(TerrainLoad(t, "@ravorireve", method), 1);
        EXPECT_EQ(t->errorUpdate.stamp, t->version);  // complete errors at load
        Settle(t);
        EXPECT_FALSE(AnyStale(t));
        frames[method] = TrackFrame(t);
        EXPECT_GT(t->groundPolygonCount, 1000);
        WriteScreenshot(frames[method], TRELMO_BINARY_DIR "/ground_track_method" + std::to_string(method) + ".ppm");
        TerrainFree(t);
    }
    int ground = 0;
    // The background is cleared to blue 0.5, which reads back as 128 with red 0.
    for (size_t k = 0; k < frames[1].size(); k += 4)
        ground += frames[1][k + 2] != 128 || frames[1][k] != 0;
    EXPECT_GT(ground, 256 * 256 / 2);
    // Method 1 is the measure. The mean difference is limited, not the single pixel, since tile
    // and decal edges may shift by a texel.
    for (int method = 2; method <= 3; method++) {
        double total = 0;
        for (size_t k = 0; k < frames[1].size(); k++)
            if (k % 4 != 3)
                total += std::abs(frames[1][k] - frames[method][k]);
        EXPECT_LT(total / (256.0 * 256 * 3), 6.0) << "method " << method;
    }
}

TEST(GroundTrackGl, TexturesAndMeshCatchUpAfterDeformation)
{
    OPEN_GL_OR_SKIP(gl);
    GeneratedData data;
    for (int method : {1, 3}) {
        SCOPED_TRACE(method);
        Terrain* t = ActiveTerrain;
        ASSERT_EQ(TerrainLoad(t, "@ravorireve", method), 1);
        Settle(t);
        std::vector<uint8_t> before = TrackFrame(t);
        // Taken before the version is raised by hand below.
        int version = t->version;
        // The frames one error pass takes at the per-frame budget.
        int passCalls = 1;
        // A new version makes the stored errors out of date, which starts a full pass to be
        // measured.
        t->version++;
        // The call that finishes the pass ends the loop and is the 1 passCalls began with: three
        // unfinished calls and a finishing one give 4.
        while (!TerrainUpdateErrors(t, TerrainErrorBudgetFrame))
            passCalls++;
        // A crater in view, under the finest window.
        TerrainDeform(t, t->cameraPosition[0] + 20.0f, t->cameraPosition[2] - 22.0f, 12.0f, -4.0f);
        ASSERT_GT(t->version, version);
        int lowDetail = t->lowDetailPerSide * t->lowDetailPerSide;
        int textures = 16 + 5 * 16;  // pages and the window levels in use
        // -1 stands for not caught up yet; the loop ends early once both have a frame number.
        int textureFrames = -1, meshFrames = -1;
        // Two frames of slack over the measured pass.
        int meshBudget = passCalls + 2;
        for (int frame = 1; frame <= meshBudget && (textureFrames < 0 || meshFrames < 0); frame++) {
            TrackFrame(t);
            TerrainRefresh(t);
            // Dirty flags are packed eight to a byte: texture 3 is bit 3 of byte 0, and texture 9
            // would be bit 1 of byte 1.
            bool lowDirty = false;
            for (int k = 0; k < lowDetail; k++)
                lowDirty |= (t->lowDetailDirty[k >> 3] >> (k & 7)) & 1;
            if (textureFrames < 0 && !AnyStale(t) && !lowDirty)
                textureFrames = frame;
            // The stamp reaches the version when a pass over the current heights is complete.
            if (meshFrames < 0 && t->errorUpdate.stamp == t->version)
                meshFrames = frame;
        }
        EXPECT_GT(textureFrames, 0);
        // Each texture at most once, one a frame, behind the low-detail uploads.
        EXPECT_LE(textureFrames, textures + lowDetail + 1);
        // More than one frame shows that the work is spread out and not done in a single call.
        EXPECT_GT(meshFrames, 1);
        std::vector<uint8_t> after = TrackFrame(t);
        int changed = 0;
        // Compares red alone, and a change of 8 or less does not count.
        for (size_t k = 0; k < after.size(); k += 4)
            changed += std::abs(after[k] - before[k]) > 8;
        EXPECT_GT(changed, 50);
        TerrainFree(t);
    }
}
