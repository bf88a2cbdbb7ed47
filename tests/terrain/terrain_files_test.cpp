/*
 * Loads a track folder into the shared terrain record, compares the record with what the files
 * hold, and checks what a save writes back. Each test builds its TrackFolder first, since that is
 * what "@tr" resolves to, and then replaces or removes one file at a time. A load goes through the
 * height field, shading, tile list, tile map and shadows, and its console lines show how far it
 * came. The save tests change the arrays in memory, save, and read the folder again, either
 * directly or through a second load.
 */
#include "media/image.h"
#include "terrain/decals.h"
#include "terrain/terrain.h"
#include "terrain/terrain_files.h"
#include "terrain/terrain_values.h"
#include "tests/support/process_state.h"
#include "tests/support/save_temporaries.h"
#include "tests/terrain/terrain_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

namespace {

// At n = 7 this is 257 samples per side: two per tile map cell, plus the closing one at the far
// edge.
constexpr int Side = (2 << 7) + 1;  // S at n = 7
constexpr int Cells = 1 << 7;

// Samples lie row by row: i counts along a row and j picks the row, so (3, 4) is entry 4 * 257 + 3
// = 1031.
float At(const Terrain* t, int i, int j) { return t->heights[j * t->samplesPerSide + i]; }

} // namespace

// The baseline the other tests vary: no "shadows.pgm", no "decals" and no pictures for the two
// tiles, and still the load succeeds. The single console line also shows that none of these
// absences earns a warning here.
TEST(TerrainFiles, LoadsTheSmallestTrack)
{
    TrackFolder track;
    WriteSmallTrack(track);
    ConsoleWatch console;
    Terrain* t = ActiveTerrain;
    ASSERT_EQ(TerrainLoad(t, "@tr", 1), 1);
    EXPECT_EQ(console.Lines(), (std::vector<std::string>{"Terrain texture rendering with TexSubImage"}));
    EXPECT_EQ(t->sizeExponent, 7);
    EXPECT_EQ(t->samplesPerSide, Side);
    // 256 steps between 257 samples, 2 feet each.
    EXPECT_FLOAT_EQ(t->extent, 512);
    EXPECT_FLOAT_EQ(t->lodThreshold, TerrainLodThreshold);
    EXPECT_EQ(t->version, 1);
    EXPECT_EQ(t->groundTextureSize, 128);
    EXPECT_FLOAT_EQ(At(t, 100, 100), 1);
    // "shading.ppm" holds full-scale light: halved.
    EXPECT_EQ(t->shading[0], 100);
    // The file's colour is 200, 100, 50, so three different halves also show that the channels
    // keep their order.
    EXPECT_EQ(t->shading[1], 50);
    EXPECT_EQ(t->shading[2], 25);
    EXPECT_EQ(t->tileCount, 2);
    EXPECT_EQ(t->shadows[1000], 0);
    // No "decals": the lists exist, empty, and the save writes none.
    EXPECT_EQ(t->decalsRead, 0);
    EXPECT_NE(t->decals.data, nullptr);
    EXPECT_NE(t->decalBuckets[7][7].data, nullptr);
    EXPECT_EQ(t->lowDetailPerSide, 0);
    TerrainFree(t);
    EXPECT_EQ(t->heights, nullptr);
    EXPECT_EQ(t->method, 0);
    // A second free of an already emptied record has to be harmless.
    TerrainFree(t);
}

// The three places heights can come from, loaded one after another into the same record without a
// free between them, so each load also has to replace what the last one left.
TEST(TerrainFiles, HeightsRawTruncatedPngAndNone)
{
    TrackFolder track;
    WriteSmallTrack(track);
    Terrain* t = ActiveTerrain;

    // A raw file that ends early reads the rest as 0xFF: the maximum.
    track.Write("terrain.hf", RawHeightField(7, 2.0f, 1.0f, 3.0f, {0, 65535, 32768}) + "\x01");
    ASSERT_EQ(TerrainLoad(t, "@tr", 1), 1);
    // Samples 0 and 65535 map to the header's minimum 1 and maximum 3; 32768 falls just past the
    // middle, at 1 + 32768 / 65535 * 2, about 2.00002.
    EXPECT_FLOAT_EQ(At(t, 0, 0), 1);
    EXPECT_FLOAT_EQ(At(t, 1, 0), 3);
    EXPECT_NEAR(At(t, 2, 0), 2, 1e-4);
    // The low byte came, its high byte did not.
    EXPECT_NEAR(At(t, 3, 0), 1 + (0xFF01 / 65535.0) * 2, 1e-4);
    EXPECT_FLOAT_EQ(At(t, Side - 1, Side - 1), 3);

    // No ':' and no "terrain.png": flat at the minimum, with a warning.
    track.Write("terrain.hf", "7 2 1.5 9\n");
    // The watch starts only now, so it sees the lines of the loads that follow and not those of
    // the raw one.
    ConsoleWatch console;
    ASSERT_EQ(TerrainLoad(t, "@tr", 1), 1);
    EXPECT_FLOAT_EQ(At(t, 7, 9), 1.5f);
    EXPECT_TRUE(console.Printed("Warning: can't read '@tr/terrain.png': the ground is flat"));

    // A smaller picture repeats its last row and column.
    const uint16_t small[] = {0, 65535, 13107, 26214};
    // Over the range 0 to 10 the four samples become 0, 10, 2 and 4, as 13107 is a fifth of 65535
    // and 26214 two fifths. Column or row 200 is past the 2 x 2 picture and takes column or row 1.
    ASSERT_EQ(PngWriteGray16(track.Path("terrain.png").c_str(), small, 2, 2), 1);
    // The character after the four numbers is not ':', so the heights come from the picture just
    // written.
    track.Write("terrain.hf", "7 2 0 10 x");
    ASSERT_EQ(TerrainLoad(t, "@tr", 1), 1);
    EXPECT_FLOAT_EQ(At(t, 0, 0), 0);
    EXPECT_FLOAT_EQ(At(t, 200, 0), 10);
    EXPECT_FLOAT_EQ(At(t, 0, 200), 2);
    EXPECT_FLOAT_EQ(At(t, 200, 200), 4);
    TerrainFree(t);
}

// Tile numbers index the tile list, so a loaded map must not keep one that is past its end.
TEST(TerrainFiles, TileMapKeptWithinTheTiles)
{
    TrackFolder track;
    WriteSmallTrack(track);
    Terrain* t = ActiveTerrain;
    std::string map((size_t)Cells * Cells, '\x01');
    // Cell 5 asks for tile 255 of three and gets the last one, 2. Its neighbour, with a valid 1,
    // stays as it is.
    map[5] = '\xff';
    track.Write("tilemap", map);
    track.Write("texturelist", "a.png\nb.png\nc.png\n");
    ASSERT_EQ(TerrainLoad(t, "@tr", 1), 1);
    EXPECT_EQ(t->tileMap[5], 2);
    EXPECT_EQ(t->tileMap[6], 1);

    // No tiles at all: every cell is tile 0.
    track.Write("texturelist", "");
    ASSERT_EQ(TerrainLoad(t, "@tr", 1), 1);
    EXPECT_EQ(t->tileCount, 0);
    EXPECT_EQ(t->tileMap[5], 0);

    // A short map: the rest is tile 0, with a warning.
    track.Write("texturelist", "a.png\nb.png\n");
    track.Write("tilemap", "\x01\x01");
    // Only two of the 128 * 128 = 16384 cells are in the file. Cell 1 is the last one read, cell 2
    // the first one filled in.
    ConsoleWatch console;
    ASSERT_EQ(TerrainLoad(t, "@tr", 1), 1);
    EXPECT_EQ(t->tileMap[1], 1);
    EXPECT_EQ(t->tileMap[2], 0);
    EXPECT_TRUE(console.Printed("Warning: 'tilemap' holds 2 of 16384 cells; the rest are tile 0"));
    TerrainFree(t);
}

// Each case spoils one file of an otherwise valid track. The load must return 0, print exactly the
// listed lines in that order, and leave no heights behind.
TEST(TerrainFiles, RefusedFilesLeaveTheRecordUnloaded)
{
    // Since empty bytes stand for removal, a file that exists but holds nothing can't be written
    // as a case here.
    struct Case {
        const char* file;
        std::string bytes;  // empty: the file is removed
        std::vector<std::string> messages;
    };
    // One column too wide but otherwise a well-formed picture, so it is the comparison with the
    // terrain's 257 samples that refuses it and not the image reader.
    std::string bigShading = PlainPpm(Side + 1, Side, 1, 1, 1);
    // The texture line is printed once the heights are in, so it is missing from the "terrain.hf"
    // cases and comes first in the later ones. 1e39 is beyond the largest float, about 3.4e38. The
    // last case, shadows of the wrong size, fails without a message of its own.
    const Case cases[] = {
        {"terrain.hf", "", {"Can't open '@tr/terrain.hf'"}},
        {"terrain.hf", "7 2 1", {"Bad height field parameters", "Error reading heights"}},
        {"terrain.hf", "3 2 0 1\n:", {"'terrain.hf': size out of range", "Bad height field parameters"}},
        {"terrain.hf", "20 2 0 1\n:", {"'terrain.hf': size out of range", "Bad height field parameters"}},
        {"terrain.hf", "7 0 0 1\n:", {"'terrain.hf': spacing out of range", "Bad height field parameters"}},
        {"terrain.hf", "7 1e39 0 1\n:", {"'terrain.hf': spacing out of range", "Bad height field parameters"}},
        {"terrain.hf", "7 2 0 -1e39\n:", {"'terrain.hf': maximum height out of range", "Bad height field parameters"}},
        // The scanner reads no "nan": an unreadable header.
        {"terrain.hf", "7 2 nan 1\n:", {"Bad height field parameters", "Error reading heights"}},
        {"shading.ppm", "", {"Terrain texture rendering with TexSubImage", "Can't open '@tr/shading.ppm'"}},
        {"shading.ppm", "P6\n2 x\n", {"Terrain texture rendering with TexSubImage", "Error reading shading"}},
        {"shading.ppm", bigShading, {"Terrain texture rendering with TexSubImage", "Bad shading dimensions (258x257)"}},
        {"texturelist", "", {"Terrain texture rendering with TexSubImage", "Can't open '@tr/texturelist'"}},
        {"tilemap", "", {"Terrain texture rendering with TexSubImage", "Can't open '@tr/tilemap'"}},
        {"shadows.pgm", "P5\n1", {"Terrain texture rendering with TexSubImage", "Error reading shadows"}},
        {"shadows.pgm", "P5\n2 2\n255\nabcd", {"Terrain texture rendering with TexSubImage"}},
    };
    for (const Case& c : cases) {
        // The trace takes only the first 20 bytes, as the large shading case holds about 200,000.
        SCOPED_TRACE(std::string(c.file) + ": " + c.bytes.substr(0, 20));
        // A new folder per case, so that the damage done by one doesn't reach the next.
        TrackFolder track;
        WriteSmallTrack(track);
        if (c.bytes.empty())
            std::filesystem::remove(track.Path(c.file));
        else
            track.Write(c.file, c.bytes);
        ConsoleWatch console;
        Terrain* t = ActiveTerrain;
        EXPECT_EQ(TerrainLoad(t, "@tr", 1), 0);
        // The whole list is compared, so an extra, missing or reordered line fails as well.
        EXPECT_EQ(console.Lines(), c.messages);
        EXPECT_EQ(t->heights, nullptr);
        EXPECT_EQ(t->method, 0);
    }
}

// Text images that end early read on with their samples past the end at
// 255: full shading, halved from "shading.ppm", and no shadow.
TEST(TerrainFiles, TextShadingAndShadowsEndingEarlyLoad)
{
    TrackFolder track;
    WriteSmallTrack(track);
    track.Write("shading.ppm", "P3 257 257 255\n");
    track.Write("shadows.pgm", "P2 257 257 255\n0 1 2");
    Terrain* t = ActiveTerrain;
    ASSERT_EQ(TerrainLoad(t, "@tr", 1), 1);
    // 255 halved in whole numbers is 127.
    EXPECT_EQ(t->shading[0], 127);
    EXPECT_EQ(t->shading[Side * Side * 3 - 1], 127);
    EXPECT_EQ(t->shadows[0], 255);
    // Shadows are stored inverted, as 255 minus the sample: 0, 1, 2 become 255, 254, 253, and the
    // missing samples, read as 255, become 0.
    EXPECT_EQ(t->shadows[2], 253);
    EXPECT_EQ(t->shadows[3], 0);
    EXPECT_EQ(t->shadows[Side * Side - 1], 0);
    TerrainFree(t);
}

// The optional files, both present this time.
TEST(TerrainFiles, ShadowsAndDecalsAreRead)
{
    TrackFolder track;
    WriteSmallTrack(track);
    std::string pgm = "P5\n" + std::to_string(Side) + " " + std::to_string(Side) + "\n255\n";
    pgm += std::string((size_t)Side * Side, '\xff');
    // Only the last sample is dark. After the inversion it is the 255 at the end of the array,
    // while the first entry is 0, which shows that the order is kept.
    pgm[pgm.size() - 1] = '\x00';
    track.Write("shadows.pgm", pgm);
    // A picture that does not load keeps its record.
    track.Write("decals", "[10 20] 0.5 4 2 @nowhere.png\n[ 30.5 40 ] 0 1 1 @gone.png [1 2] x");
    Terrain* t = ActiveTerrain;
    ASSERT_EQ(TerrainLoad(t, "@tr", 1), 1);
    EXPECT_EQ(t->shadows[0], 0);
    EXPECT_EQ(t->shadows[Side * Side - 1], 255);
    // The text holds two whole records and the start of a third, "[1 2] x". The broken one ends
    // the list without failing the load or losing the two before it.
    ASSERT_EQ(t->decals.count, 2);
    EXPECT_EQ(t->decalsRead, 1);
    const Decal* d = (const Decal*)t->decals.data;
    EXPECT_FLOAT_EQ(d[0].x, 10);
    EXPECT_FLOAT_EQ(d[0].aspect, 2);
    // The number after the position is an angle in radians, kept here as its sine.
    EXPECT_FLOAT_EQ(d[0].sine, std::sin(0.5f));
    EXPECT_STREQ(d[0].name, "@nowhere.png");
    EXPECT_EQ(d[0].pixels, nullptr);
    EXPECT_FLOAT_EQ(d[1].x, 30.5f);
    // Both positions, (10, 20) and (30.5, 40), lie near the origin of a field 512 feet wide, so
    // they share the first bucket.
    EXPECT_EQ(t->decalBuckets[0][0].count, 2);
    TerrainFree(t);
}

// Covers the whole round trip: load, edit the arrays, save, free, load again. Heights may move by
// the rounding to 16 bits; shading and tiles have to come back byte for byte.
TEST(TerrainFiles, SaveThenLoadReproducesTheTrack)
{
    TrackFolder track;
    WriteSmallTrack(track);
    track.Write("decals", "[10 20] 0.5 4 2 @nowhere.png\n[100.25 7] -1 3 0.5 @gone.png\n");
    Terrain* t = ActiveTerrain;
    ASSERT_EQ(TerrainLoad(t, "@tr", 1), 1);
    int s = t->samplesPerSide;
    for (int j = 0; j < s; j++)
        for (int i = 0; i < s; i++) {
            // Waves of 7 around 3, so heights run from about -4 to 10, outside the 1 to 3 of the
            // header that was loaded. The save has to work out a new range.
            t->heights[j * s + i] = 3.0f + 7.0f * std::sin((float)i * 0.05f) * std::cos((float)j * 0.03f);
            // The red bytes take odd values and values above 127, which would not survive being
            // halved on the second load.
            t->shading[3 * (j * s + i)] = (unsigned char)(i ^ j);
        }
    // Both tiles of the list are used and no number is past it, so the reload has nothing to
    // clamp.
    for (int k = 0; k < Cells * Cells; k++)
        t->tileMap[k] = (unsigned char)(k % 2);
    // Copies, because the arrays are given up by TerrainFree before the comparison.
    std::vector<float> heights(t->heights, t->heights + s * s);
    std::vector<unsigned char> shading(t->shading, t->shading + s * s * 3);
    std::vector<unsigned char> tiles(t->tileMap, t->tileMap + Cells * Cells);
    char name[] = "tr";
    {
        // TerrainSave takes its folder from TrackName, so the name is set for this block alone.
        ScopedValue folder(TrackName.folder, name);
        ASSERT_EQ(TerrainSave(t), 1);
    }
    // Taken after the save, which has updated both limits to fit the edited heights.
    float range = t->maxHeight - t->minHeight;
    EXPECT_NEAR(t->minHeight, -4, 0.01);
    // The numbers come back with six decimals, which the text written above did not have, so this
    // is the save's own file.
    EXPECT_EQ(track.Read("decals"), "[10.000000 20.000000] 0.500000 4.000000 2.000000 @nowhere.png\n"
                                    "[100.250000 7.000000] -1.000000 3.000000 0.500000 @gone.png\n");
    EXPECT_EQ(track.Read("terrain.hf").substr(0, 11), "7 2.000000 ");
    EXPECT_EQ(SaveLeftoversIn(track.Path("")), 0);

    TerrainFree(t);
    // The saved forms win now: "shadingx2.ppm" before "shading.ppm", the
    // PNG after a header without ':'.
    ASSERT_EQ(TerrainLoad(t, "@tr", 1), 1);
    double worst = 0;
    for (int k = 0; k < s * s; k++)
        worst = std::max(worst, (double)std::fabs(t->heights[k] - heights[(size_t)k]));
    // One step of the 16-bit scale is the range over 65535, here about 14 / 65535 = 0.0002 feet.
    // The extra 1% leaves room for float rounding.
    EXPECT_LE(worst, range / 65535 * 1.01);
    EXPECT_EQ(std::vector<unsigned char>(t->shading, t->shading + s * s * 3), shading);
    EXPECT_EQ(std::vector<unsigned char>(t->tileMap, t->tileMap + Cells * Cells), tiles);
    EXPECT_EQ(t->decals.count, 2);
    TerrainFree(t);
}

// Minimum and maximum are equal here, so scaling by their difference would divide by zero. The
// samples are expected to be 0 and the height to come back from the minimum alone.
TEST(TerrainFiles, FlatTerrainSavesZeros)
{
    TrackFolder track;
    WriteSmallTrack(track);
    Terrain* t = ActiveTerrain;
    ASSERT_EQ(TerrainLoad(t, "@tr", 1), 1);
    ASSERT_EQ(TerrainSaveFolder(t, "@tr"), 1);
    // The track had no decals, and saving must not create an empty list.
    EXPECT_FALSE(std::filesystem::exists(track.Path("decals")));
    uint16_t* samples = nullptr;
    int w = 0, h = 0;
    ASSERT_EQ(PngReadGray16(track.Path("terrain.png").c_str(), &samples, &w, &h), 1);
    EXPECT_EQ(w, Side);
    int nonZero = 0;
    for (int k = 0; k < w * h; k++)
        nonZero += samples[k] != 0;
    // The reader allocated the samples and the caller has to free them.
    free(samples);
    EXPECT_EQ(nonZero, 0);
    ASSERT_EQ(TerrainLoad(t, "@tr", 1), 1);
    EXPECT_FLOAT_EQ(At(t, 3, 4), 1);
    // The header written by the fixture said 3; the saved one holds the real maximum.
    EXPECT_FLOAT_EQ(t->maxHeight, 1);
    TerrainFree(t);
}

// A save is all or nothing: when one file can't be written, those that could be must not change
// either.
TEST(TerrainFiles, FailedSaveChangesNoFile)
{
    TrackFolder track;
    WriteSmallTrack(track);
    Terrain* t = ActiveTerrain;
    ASSERT_EQ(TerrainLoad(t, "@tr", 1), 1);
    // With a sample at 50 a successful save would have to write a new maximum, so an unchanged
    // header shows that nothing was replaced.
    t->heights[10] = 50;
    // A folder where "terrain.png" belongs.
    std::filesystem::create_directories(track.Path("terrain.png"));
    std::string header = track.Read("terrain.hf");
    ConsoleWatch console;
    EXPECT_EQ(TerrainSaveFolder(t, "@tr"), 0);
    EXPECT_TRUE(console.Printed("Can't write 'terrain.png'"));
    EXPECT_EQ(track.Read("terrain.hf"), header);
    EXPECT_EQ(SaveLeftoversIn(track.Path("")), 0);
    // The failed save had shading to write as well, and it must not show up under its final name.
    EXPECT_FALSE(std::filesystem::exists(track.Path("shadingx2.ppm")));
    EXPECT_TRUE(std::filesystem::is_directory(track.Path("terrain.png")));

    // No track named: nothing to save into.
    EXPECT_EQ(TerrainSave(t), 0);
    TerrainFree(t);
}
