/*
 * Checks how ground is shaded, how a round brush moves it, and how each change marks ground
 * textures for redrawing. All tests work on one static terrain record, so each allocates a level
 * field first and releases it at the end; tests that change the global lighting put it back
 * through a scope object. The shading tests write heights directly, while the brush tests deform
 * the field and follow the effect into height bounds, version, shading bytes and frame stamps.
 */
#include "media/scene_values.h"
#include "terrain/ground_dirty.h"
#include "terrain/terrain.h"
#include "terrain/terrain_shade.h"
#include "terrain/terrain_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A level field at height 10 on the static record, n = 7, spacing 2.
Terrain* LevelField()
{
    Terrain* t = ActiveTerrain;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot return from a function that
    // has a result.
    EXPECT_EQ(TerrainAllocate(t, 7, 2.0f), 1);
    int s = t->samplesPerSide;
    for (int k = 0; k < s * s; k++)
        t->heights[k] = 10;
    // Heights written straight into the array do not update the bounds, so they are set by hand;
    // BrushShape relies on them after its deforms.
    t->minHeight = t->maxHeight = 10;
    return t;
}

float At(const Terrain* t, int i, int j) { return t->heights[j * t->samplesPerSide + i]; }

struct LightingScope {
    // Copied when the scope opens and put back when it closes, even if a check fails between.
    LightingRecord saved = Lighting;
    ~LightingScope() { Lighting = saved; }
};

} // namespace

TEST(TerrainShade, LevelGroundUnderSunAndShadow)
{
    LightingScope scope;
    Terrain* t = LevelField();
    struct Case {
        float sun[3], colour, ambient;
        unsigned char shadow;
        int expected;
    };
    const float third = 0.57735026f;
    // The expected bytes fit 255 * (ambient + colour * cosine) / 2, cut to a whole number and
    // capped at 255. With the sun overhead that is 255 * 0.75 = 191; shadow 255 takes the sun away
    // and leaves 255 * 0.25 = 63. A sun below the horizon adds nothing, and the last row's 1.5
    // hits the cap.
    const Case cases[] = {
        {{0, 1, 0}, 1, 0.5f, 0, 191},
        {{0, 1, 0}, 1, 0.5f, 255, 63},
        {{third, third, third}, 1, 0.5f, 0, 137},
        {{0, -1, 0}, 1, 0.5f, 0, 63},
        {{0, 1, 0}, 2, 1, 0, 255},
    };
    for (const Case& c : cases) {
        for (int k = 0; k < 3; k++) {
            Lighting.sunVector[k] = c.sun[k];
            Lighting.sunColour[k] = c.colour;
            Lighting.ambient[k] = c.ambient;
        }
        t->shadows[5 * t->samplesPerSide + 5] = c.shadow;
        unsigned char out[3];
        TerrainShadeVertex(t, 5, 5, out);
        EXPECT_EQ(out[0], c.expected) << c.sun[1] << " shadow " << (int)c.shadow;
        EXPECT_EQ(out[2], c.expected);
    }
    // Indices outside the field are clamped: the corner sample.
    unsigned char corner[3], outside[3];
    TerrainShadeVertex(t, 0, 0, corner);
    TerrainShadeVertex(t, -40, -3, outside);
    EXPECT_EQ(corner[0], outside[0]);
    TerrainRelease(t);
}

TEST(TerrainShade, SlopeFacingTheSunIsBrighter)
{
    LightingScope scope;
    Terrain* t = LevelField();
    // The ground slopes by 1 per spacing of 2, so the cosine with the sun is about 0.95 for the
    // first field and 0.32 for the second.
    Lighting.sunVector[0] = 0.70710678f;
    Lighting.sunVector[1] = 0.70710678f;
    Lighting.sunVector[2] = 0;
    int s = t->samplesPerSide;
    // Rising towards -x: faces +x, the sun's side.
    for (int j = 0; j < s; j++)
        for (int i = 0; i < s; i++)
            t->heights[j * s + i] = 100 - (float)i;
    unsigned char lit[3];
    TerrainShadeVertex(t, 50, 50, lit);
    for (int j = 0; j < s; j++)
        for (int i = 0; i < s; i++)
            t->heights[j * s + i] = (float)i;
    unsigned char away[3];
    TerrainShadeVertex(t, 50, 50, away);
    EXPECT_GT(lit[0], away[0]);
    TerrainRelease(t);
}

TEST(TerrainDeform, BrushShape)
{
    Terrain* t = LevelField();
    // Radius below the spacing: only the sample within r of the point moves.
    TerrainDeform(t, 0.5f + 2 * 20, 0.5f + 2 * 30, 1.0f, 1.0f);
    // Sample (20, 30) is 0.7071 from the brush centre and its right neighbour 1.58, outside the
    // radius of 1. The rise of 0.2071 is less than the 0.2929 of a straight-line fall-off.
    EXPECT_NEAR(At(t, 20, 30) - 10, 0.2071f, 1e-4f);
    EXPECT_EQ(At(t, 21, 30), 10);
    EXPECT_EQ(At(t, 20, 31), 10);
    EXPECT_EQ(At(t, 21, 31), 10);
    EXPECT_EQ(t->modified, 1);
    EXPECT_EQ(t->version, 2);
    EXPECT_NEAR(t->maxHeight, 10.2071f, 1e-4f);

    // On a sample: the centre takes the full amount, a sample at r nothing.
    TerrainDeform(t, 2 * 60, 2 * 60, 6.0f, -2.0f);
    EXPECT_FLOAT_EQ(At(t, 60, 60), 8);
    EXPECT_FLOAT_EQ(At(t, 63, 60), 10);
    EXPECT_FLOAT_EQ(At(t, 60, 57), 10);
    EXPECT_GT(At(t, 62, 60), 8);
    EXPECT_LT(At(t, 62, 60), 10);
    EXPECT_FLOAT_EQ(t->minHeight, 8);
    TerrainRelease(t);
}

TEST(TerrainDeform, FieldEdgeAndLockAndHostileValues)
{
    Terrain* t = LevelField();
    int s = t->samplesPerSide;
    TerrainDeform(t, 0, 0, 8.0f, 1.0f);
    EXPECT_FLOAT_EQ(At(t, 0, 0), 11);
    EXPECT_GT(At(t, 1, 1), 10);

    std::vector<float> before(t->heights, t->heights + s * s);
    t->locked = 1;
    t->modified = 0;
    int version = t->version;
    TerrainDeform(t, 100, 100, 10.0f, 3.0f);
    // A locked field keeps its heights and its modified flag, but the version still advances.
    EXPECT_EQ(std::vector<float>(t->heights, t->heights + s * s), before);
    EXPECT_EQ(t->modified, 0);
    EXPECT_EQ(t->version, version + 1);
    t->locked = 0;

    // Far outside, NaN and a huge radius change nothing outside reason.
    TerrainDeform(t, 1e30f, -1e30f, 4.0f, 1.0f);
    TerrainDeform(t, NAN, 10, 4.0f, 1.0f);
    TerrainDeform(t, 10, 10, NAN, 1.0f);
    EXPECT_EQ(std::vector<float>(t->heights, t->heights + s * s), before);
    TerrainDeform(t, 256, 256, 1e30f, 1.0f);
    EXPECT_GT(At(t, 128, 128), before[128 * s + 128]);
    TerrainRelease(t);
}

TEST(TerrainDeform, ReshadesAndMarksWhatChanged)
{
    Terrain* t = LevelField();
    int s = t->samplesPerSide;
    TerrainReshade(t, -5, -5, s + 5, s + 5);
    std::vector<unsigned char> level(t->shading, t->shading + 3 * s * s);
    t->method = 1;
    t->frameCounter = 7;
    // Allocation leaves the stamps at -1, and a page at -1 is not stamped, so they are set to 0
    // first.
    for (int k = 0; k < 4; k++)
        t->pageStamps[k] = 0;
    t->cameraCell[0] = t->cameraCell[1] = 0;
    TerrainDeform(t, 2 * 200, 2 * 40, 4.0f, 3.0f);
    // Page (1, 0) holds columns 128 to 255 of rows 0 to 127.
    EXPECT_EQ(t->pageStamps[0], 0);
    EXPECT_EQ(t->pageStamps[1], 7);
    EXPECT_EQ(t->pageStamps[2], 0);
    // The brush reaches two samples from column 200: 201 lies on the flank of the bump and changes
    // shade, 210 is well outside.
    EXPECT_NE(t->shading[3 * (40 * s + 201)], level[3 * (40 * s + 201)]);
    EXPECT_EQ(t->shading[3 * (40 * s + 210)], level[3 * (40 * s + 210)]);

    // Methods 2 and 3 mark the low-detail texture under it instead.
    t->method = 2;
    t->lowDetailPerSide = 1;
    unsigned char dirty = 0;
    t->lowDetailDirty = &dirty;
    GroundTexturesInvalidate(t, 0, 0, 3, 3);
    EXPECT_EQ(dirty, 1);
    // The record only borrows the local flag, so the pointer is cleared before the release and
    // before the flag goes out of scope.
    t->lowDetailDirty = nullptr;
    TerrainRelease(t);
}

TEST(GroundDirty, WindowOriginsAndStamps)
{
    Terrain* t = LevelField();
    // n = 7: level 1 windows run 0 to 2^6 - 4.
    EXPECT_EQ(GroundWindowOrigin(t, 1, -1000000), 0);
    // (98 >> 2) - 1 = 23, inside 0 to 60. At level 5 the upper limit 2^2 - 4 is 0, so 0 is the
    // only origin.
    EXPECT_EQ(GroundWindowOrigin(t, 1, 100), ((100 - 2) >> 2) - 1);
    EXPECT_EQ(GroundWindowOrigin(t, 1, 1000000), 60);
    EXPECT_EQ(GroundWindowOrigin(t, 5, 256), 0);

    t->frameCounter = 9;
    t->cameraCell[0] = t->cameraCell[1] = 0;
    t->windowStamps[1][0][1] = 3;
    // Column 4 is the shared bound of slots 0 and 1 in row 0. Slot 0 had no stamp and takes frame
    // 9, while slot 1 keeps its earlier 3.
    GroundTexturesStamp(t, 4, 0, 4, 0);
    // Level 1 slot (i, j) covers samples (i) * 4 to (i + 1) * 4: bounds count.
    EXPECT_EQ(t->windowStamps[1][0][0], 9);
    EXPECT_EQ(t->windowStamps[1][0][1], 3);
    EXPECT_EQ(t->windowStamps[1][0][2], 0);
    EXPECT_EQ(t->windowStamps[1][1][0], 0);
    // Level 0 is below GroundTextureMinLevel.
    EXPECT_EQ(t->windowStamps[0][0][0], 0);
    // A page never rendered stays so.
    EXPECT_EQ(t->pageStamps[0], -1);
    TerrainRelease(t);
}
