// The generated tracks, read from the build's archive as the game reads
// them.
#include "common/console.h"
#include "common/data_file.h"
#include "common/data_names.h"
#include "common/load_budget.h"
#include "media/image.h"
#include "terrain/decals.h"
#include "terrain/terrain.h"
#include "terrain/terrain_files.h"
#include "tests/support/search_folders.h"
#include "tests/support/temp_dir.h"
#include "tools/canvas.h"
#include "tools/flat_track_layout.h"
#include "tools/ground_tile_set.h"
#include "tools/ravorireve_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Loads two generated tracks through the terrain loader and compares the result with the layout
// constants they were generated from, then checks the ground tile pictures directly, without an
// archive. GeneratedData has to exist before the first file is opened, since it sets up the search
// folders, and it notes where the console stood so that Printed returns just the lines a load
// added. Both loading tests fill the shared ActiveTerrain and free it at the end, so the next one
// starts from an empty terrain.
struct GeneratedData {
    TempDir user;
    // Uses user's path, so it must stay declared after user; it is also destroyed before the
    // folder is.
    TestSearchFolders folders{user.path.string(), TRELMO_BINARY_DIR "/bin"};
    int start = ConsoleRing.head;
    std::vector<std::string> Printed() const
    {
        std::vector<std::string> lines;
        // Walks the ring from the noted head to the present one, wrapping at the end: two lines
        // printed from the last slot on are read from the last slot and slot 0. If exactly a full
        // ring were printed, the heads would be equal and the result empty.
        for (int k = start; k != ConsoleRing.head; k = (k + 1) % ConsoleRingLines)
            lines.push_back(ConsoleRing.lines[k]);
        return lines;
    }
};

// An absent or empty file gives "", which fails the comparisons below without a crash. The line
// keeps its newline.
std::string FirstLine(const char* name)
{
    DataFileHolder file(DataFileOpen(name, "rb"));
    char line[256] = "";
    if (!file || !DataFileGets(file.get(), line, sizeof line))
        return "";
    return line;
}

} // namespace

TEST(TrackContent, RavorireveLoadsWithEveryTileAndDecal)
{
    GeneratedData data;
    Terrain* t = ActiveTerrain;
    ASSERT_EQ(TerrainLoad(t, "@ravorireve", 1), 1);
    // The method's line only: the tile file reads without a warning.
    EXPECT_EQ(data.Printed(), std::vector<std::string>{"Terrain texture rendering with TexSubImage"});
    EXPECT_EQ(t->sizeExponent, RavorireveSizeExponent);
    EXPECT_FLOAT_EQ(t->extent, RavorireveExtent);
    ASSERT_EQ(t->tileCount, GroundTileCount);
    for (int tile = 0; tile < GroundTileCount; tile++)
        EXPECT_NE(t->tileImages[tile], nullptr) << tile;
    EXPECT_EQ(t->tileFamilyCodes[GroundDirtAlt], (GroundDirt << 16) | (GroundDirt << 8));
    // Masks 0 and 15 are left out because all four corners would then have the same ground, which
    // is no transition. Mask 3 gives dirt in bits 16 up, grass in bits 8 up and 3 in the low byte.
    for (int mask = 1; mask < 15; mask++)
        EXPECT_EQ(t->tileFamilyCodes[GroundTransitionTile(mask)], (GroundDirt << 16) | (GroundGrass << 8) | mask);
    EXPECT_EQ(t->roostTypes[GroundMud][0].type, 2);
    EXPECT_NE(t->frictionValues[GroundSand][0], t->frictionValues[GroundDirt][0]);

    // Grass, dirt and the transitions between them in the tile map.
    int cells = 1 << t->sizeExponent, transitions = 0, grass = 0, dirt = 0;
    for (int k = 0; k < cells * cells; k++) {
        int tile = t->tileMap[k];
        // Counts each tile number from the first transition on, so the transitions must stay the
        // last group of the tile set.
        transitions += tile >= GroundTransitionFirst;
        grass += tile == GroundGrass || tile == GroundGrassAlt;
        dirt += tile == GroundDirt || tile == GroundDirtAlt;
    }
    EXPECT_GT(transitions, 500);
    EXPECT_GT(grass, cells * cells / 2);
    EXPECT_GT(dirt, 1000);

    ASSERT_EQ(t->decals.count, 3);
    const Decal* d = (const Decal*)t->decals.data;
    EXPECT_STREQ(d[0].name, "@ravorireve/decal_startline.png");
    EXPECT_NE(d[0].pixels, nullptr);
    EXPECT_NE(d[2].pixels, nullptr);
    EXPECT_NEAR(d[0].x, RavorireveStartGate.x, 1e-3);
    // The game's own figure beside the decal area budget.
    EXPECT_EQ(t->decalArea, LoadBudgetRows[LoadBudgetDecalArea].gameOwn[LoadOwnerTrack]);

    // The start pad is level; the tabletop stands above the ground before it.
    float gate = (float)TerrainHeightAt(t, RavorireveStartGate.x, RavorireveStartGate.z);
    // Three points 20 units on from the gate in z, in the middle and 20 to either side, lie within
    // 0.3 of the gate's height.
    for (float dx : {-20.0f, 0.0f, 20.0f})
        EXPECT_NEAR(TerrainHeightAt(t, RavorireveStartGate.x + dx, RavorireveStartGate.z + 20), gate, 0.3);
    float top = (float)TerrainHeightAt(t, RavorireveTabletop.x, RavorireveTabletop.z);
    float before = (float)TerrainHeightAt(t, RavorireveTabletop.x - 60, RavorireveTabletop.z);
    EXPECT_GT(top - before, 4);
    // t's images and decals, and d with them, are not to be used after this. What follows reads
    // the track's other files by name.
    TerrainFree(t);

    EXPECT_EQ(FirstLine("@ravorireve/desc"), "Ravorireve\n");
    uint8_t* pixels = nullptr;
    int w = 0, h = 0, channels = 0;
    ASSERT_EQ(PngRead("@ravorireve/map.png", &pixels, &w, &h, &channels, nullptr), 1);
    EXPECT_EQ(w, 256);
    EXPECT_EQ(channels, 4);
    // PngRead allocates the pixels and the caller frees them.
    free(pixels);
    EXPECT_NE(FirstLine("@ravorireve/lighting").find("sun_vector"), std::string::npos);
}

TEST(TrackContent, FlatTrackInTheOlderForms)
{
    GeneratedData data;
    DataFileHolder header(DataFileOpen("@testflat/terrain.hf", "rb"));
    ASSERT_TRUE(header);
    char line[128];
    ASSERT_TRUE(DataFileGets(header.get(), line, sizeof line));
    // The older header is recognised here by a second line that starts with a colon.
    EXPECT_EQ(DataFileGetc(header.get()), ':');
    header.reset();
    for (const char* absent : {"@testflat/shadingx2.ppm", "@testflat/shadows.pgm", "@testflat/decals",
                               "@testflat/tileinfo"})
        EXPECT_EQ(DataFileOpen(absent, "rb"), nullptr) << absent;

    Terrain* t = ActiveTerrain;
    ASSERT_EQ(TerrainLoad(t, "@testflat", 1), 1);
    // The four files shown to be absent above must not cause a warning: the method's line is still
    // the only one printed.
    EXPECT_EQ(data.Printed(), std::vector<std::string>{"Terrain texture rendering with TexSubImage"});
    EXPECT_EQ(t->sizeExponent, FlatTrackSizeExponent);
    EXPECT_EQ(t->tileCount, 3);
    EXPECT_NE(t->tileImages[2], nullptr);
    EXPECT_FLOAT_EQ(t->frictionValues[1][0], 0.8f);
    EXPECT_EQ(t->decals.count, 0);
    EXPECT_EQ(t->decalsRead, 0);
    int s = t->samplesPerSide;
    // Takes every 97th sample to keep the check short, and asserts so that a wrong field stops at
    // the first bad height.
    for (int k = 0; k < s * s; k += 97)
        ASSERT_FLOAT_EQ(t->heights[k], FlatTrackHeight);
    int onLoop = 0;
    // 1 << 14 is 128 * 128, the cells of a map with size exponent 7, so a change of
    // FlatTrackSizeExponent has to be matched here. Tile 1 is the ground off the loop.
    for (int k = 0; k < (1 << 14); k++)
        onLoop += t->tileMap[k] != 1;
    EXPECT_GT(onLoop, 1000);
    TerrainFree(t);
}

// Each tile repeats over its inner 7/8 and its margins show what lies one
// period on; a transition's dirt and grass edges meet the plain tiles'.
TEST(TrackContent, TilePicturesMeetWithoutSeams)
{
    // With a Size of 128, Margin is 8 and Period 112, so the inner part runs from 8 to 119.
    constexpr int Size = GroundTileImageSize, Margin = Size / 16, Period = Size - 2 * Margin;
    auto same = [](const RasterColour& a, const RasterColour& b) {
        return std::fabs(a.r - b.r) < 1e-4f && std::fabs(a.g - b.g) < 1e-4f && std::fabs(a.b - b.b) < 1e-4f;
    };
    RasterImage dirt = GroundTileImage(GroundDirt), grass = GroundTileImage(GroundGrass);
    for (int tile = 0; tile < GroundTileCount; tile++) {
        RasterImage c = GroundTileImage(tile);
        for (int k = 0; k < Size; k++)
            for (int m = 0; m < Margin; m++) {
                // Compares the first margin's columns with those one period on, 0 to 7 with 112 to
                // 119 at a Size of 128; the next line does the same for rows.
                ASSERT_TRUE(same(RasterAt(c, m, k), RasterAt(c, m + Period, k))) << tile;
                ASSERT_TRUE(same(RasterAt(c, k, m), RasterAt(c, k, m + Period))) << tile;
            }
    }
    // Mask 0011: grass at the two corners of largest z, dirt at smallest z.
    RasterImage t = GroundTileImage(GroundTransitionTile(3));
    // Stays within the inner columns and compares the first inner row with plain dirt and the last
    // with plain grass, rows 8 and 119 at a Size of 128. Neighbouring tiles meet along these rows,
    // so a difference would show as a seam.
    for (int x = Margin; x < Size - Margin; x++) {
        EXPECT_TRUE(same(RasterAt(t, x, Margin), RasterAt(dirt, x, Margin))) << x;
        EXPECT_TRUE(same(RasterAt(t, x, Margin + Period - 1), RasterAt(grass, x, Margin + Period - 1))) << x;
    }
}
