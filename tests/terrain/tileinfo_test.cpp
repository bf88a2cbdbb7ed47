/*
 * Checks how a track's tile descriptions are read into the terrain record: friction, rolling
 * resistance, roost and erosion, pictures, and the codes that tie related tiles together.
 * ReadTiles writes the given text into a track folder, releases the static record and reads the
 * file into it. In a tileinfo, property lines collect values for a tile, and addtile stores them
 * and starts again from the defaults. The tests compare the record's tables and the console's
 * warnings, since a bad line is reported and reading goes on.
 */
#include "common/data_file.h"
#include "common/program_values.h"
#include "terrain/ground_tiles.h"
#include "terrain/terrain.h"
#include "tests/support/process_state.h"
#include "tests/terrain/terrain_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Reads text as "tileinfo" (or "texturelist") into the static record with
// method 1 (pictures as images).
Terrain* ReadTiles(const TrackFolder& track, const std::string& text, bool texturelist = false)
{
    const char* name = texturelist ? "texturelist" : "tileinfo";
    track.Write(name, text);
    Terrain* t = ActiveTerrain;
    // Releasing first lets one test read several files in turn. No field is allocated: the tile
    // tables can be filled and read without heights.
    TerrainRelease(t);
    t->method = 1;
    DataFileHolder file(DataFileOpen(track.Path(name).c_str(), "rb"));
    EXPECT_TRUE(file);
    if (texturelist)
        EXPECT_EQ(TexturelistRead(t, file.get()), 1);
    else
        EXPECT_EQ(TileinfoRead(t, file.get()), 1);
    return t;
}

// This is 2^-20. A point given at speed 0 is stored with this speed, which keeps it apart from an
// unused slot, whose speed is 0.
const float SpeedMin = 1.0f / 1048576.0f;

} // namespace

TEST(Tileinfo, FrictionAndRollingResistancePoints)
{
    struct Case {
        const char* lines;
        std::vector<float> values, speeds;  // the first points; the rest must be (1, 0)
        const char* warning;
    };
    // Points come out in order of speed, whatever the order of the lines, and a negative friction
    // becomes 0. The default of 1 at speed 1 stands when there are no lines or, as with the
    // missing speed, no usable one. Of nine points the ninth is dropped.
    const Case cases[] = {
        {"", {1}, {1}, nullptr},
        {"friction -0.5 0\n", {0}, {SpeedMin}, nullptr},
        {"friction 0.7 20\nfriction 0.9 5\nfriction 0.8 10\n", {0.9f, 0.8f, 0.7f}, {5, 10, 20}, nullptr},
        {"friction 2\n", {1}, {1}, "tileinfo warning: bad friction parameters"},
        {"friction 1 1\nfriction 1 2\nfriction 1 3\nfriction 1 4\nfriction 1 5\nfriction 1 6\nfriction 1 7\n"
         "friction 1 8\nfriction 9 9\n",
         {1, 1, 1, 1, 1, 1, 1, 1},
         {1, 2, 3, 4, 5, 6, 7, 8},
         "tileinfo warning: too many friction points"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        TrackFolder track;
        ConsoleWatch console;
        Terrain* t = ReadTiles(track, std::string(c.lines) + "addtile\n");
        ASSERT_EQ(t->tileCount, 1);
        for (int k = 0; k < TerrainFrictionPoints; k++) {
            bool given = k < (int)c.values.size();
            EXPECT_FLOAT_EQ(t->frictionValues[0][k], given ? c.values[(size_t)k] : 1.0f) << k;
            EXPECT_FLOAT_EQ(t->frictionSpeeds[0][k], given ? c.speeds[(size_t)k] : 0.0f) << k;
        }
        if (c.warning)
            EXPECT_TRUE(console.Printed(c.warning));
        else
            EXPECT_TRUE(console.Lines().empty());
    }

    TrackFolder track;
    // Each line holds two resistances and a speed, and a negative resistance becomes 0. Slot 2 has
    // no line, so it keeps the default 5 with speed 0.
    Terrain* t = ReadTiles(track, "roll_resist -1 30 0\nroll_resist 4 12 9\naddtile\naddtile\n");
    EXPECT_FLOAT_EQ(t->rollResistValues[0][0][0], 0);
    EXPECT_FLOAT_EQ(t->rollResistValues[0][0][1], 30);
    EXPECT_FLOAT_EQ(t->rollResistSpeeds[0][0], SpeedMin);
    EXPECT_FLOAT_EQ(t->rollResistSpeeds[0][1], 9);
    EXPECT_FLOAT_EQ(t->rollResistValues[0][2][0], 5);
    EXPECT_FLOAT_EQ(t->rollResistSpeeds[0][2], 0);
    // The second tile starts again from the defaults.
    EXPECT_FLOAT_EQ(t->rollResistValues[1][0][0], 5);
    EXPECT_FLOAT_EQ(t->rollResistValues[1][0][1], 15);
    EXPECT_FLOAT_EQ(t->rollResistSpeeds[1][0], 1);
}

TEST(Tileinfo, RoostWords)
{
    TrackFolder track;
    ConsoleWatch console;
    // A count that is not a number gives 0, not the default of 10, and the rest of its line is
    // still read. Colours keep their low eight bits: 300 - 256 = 44, and -1 becomes 255.
    Terrain* t = ReadTiles(track, "roost splash=1 count=3\n"
                                  "roost count=x fade_a=-256 r=300 g=-1 size=0.5 wobble=2\n"
                                  "roost\n"
                                  "roost\n"
                                  "roost\n"
                                  "addtile\n");
    const RoostType* r = t->roostTypes[0];
    // splash=1 turns the type from 1 to 2; an empty slot has type 0.
    EXPECT_EQ(r[0].type, 2);
    EXPECT_FLOAT_EQ(r[0].count, 3);
    EXPECT_EQ(r[1].type, 1);
    EXPECT_FLOAT_EQ(r[1].count, 0);
    EXPECT_EQ(r[1].fade[3], -2);
    EXPECT_EQ(r[1].colour[0], 44);
    EXPECT_EQ(r[1].colour[1], 255);
    EXPECT_FLOAT_EQ(r[1].size, 0.5f);
    // The defaults of every other field.
    EXPECT_FLOAT_EQ(r[2].count, 10);
    EXPECT_FLOAT_EQ(r[2].slowAngle, 1.5707964f);
    EXPECT_FLOAT_EQ(r[2].fastSpeed, 64);
    EXPECT_EQ(r[2].fade[3], -2);
    EXPECT_EQ(r[2].colour[3], 255);
    std::vector<std::string> expected = {"tileinfo warning: bad count",
                                         "tileinfo warning: unknown roost parameter 'wobble=2'",
                                         "tileinfo warning: too many roost types"};
    // The whole list is compared, so an extra, missing or reordered warning fails too. Five roost
    // lines bring a single warning about the limit.
    EXPECT_EQ(console.Lines(), expected);
}

TEST(Tileinfo, QuotedRoostTextureKeepsItsSpace)
{
    TrackFolder track;
    ConsoleWatch console;
    {
        // The debug level is raised for the read alone. If the quoted name were split at its
        // space, the message would stop after "@my".
        ScopedValue debug(DebugLevel, 1);
        ReadTiles(track, "roost texture=\"@my roost.png\" count=2\naddtile\n");
    }
    EXPECT_TRUE(console.Printed("Can't open texture \"@my roost.png\""));
}

TEST(Tileinfo, ErosionLinesAndTheirLimits)
{
    TrackFolder track;
    ConsoleWatch console;
    // In turn: a plain value, a missing number that leaves 50, a radius cut to 64, a line with
    // leading blanks, a tab and a carriage return, and a capital letter that makes the word
    // unknown. The last line has no addtile after it, so its depth of 9 reaches no tile.
    Terrain* t = ReadTiles(track, "erode_depth 0.5\n"
                                  "erode_lower\n"
                                  "erode_radius 1e6\n"
                                  "  erode_on_speed\t20\r\n"
                                  "Erode_depth 3\n"
                                  "addtile\n"
                                  "erode_radius nan\n"
                                  "addtile\n"
                                  "erode_depth 9\n");
    ASSERT_EQ(t->tileCount, 2);
    EXPECT_FLOAT_EQ(t->erosion[0][(int)TerrainErosion::Depth], 0.5f);
    EXPECT_FLOAT_EQ(t->erosion[0][(int)TerrainErosion::Lower], 50);
    EXPECT_FLOAT_EQ(t->erosion[0][(int)TerrainErosion::Radius], 64);
    EXPECT_FLOAT_EQ(t->erosion[0][(int)TerrainErosion::OnSpeed], 20);
    EXPECT_FLOAT_EQ(t->erosion[1][(int)TerrainErosion::Radius], 4);
    // Depth is back at its default: the first tile's 0.5 does not carry over.
    EXPECT_FLOAT_EQ(t->erosion[1][(int)TerrainErosion::Depth], 1);
    std::vector<std::string> expected = {"tileinfo warning: bad erode_lower",
                                         "tileinfo warning: erode_radius limited to 64",
                                         "tileinfo warning: Unknown identifier 'Erode_depth'",
                                         "tileinfo warning: bad erode_radius"};
    EXPECT_EQ(console.Lines(), expected);
}

TEST(Tileinfo, AtMost256TilesAndTile0KeepsDefaultsWithNone)
{
    TrackFolder track;
    std::string many;
    for (int k = 0; k < 300; k++)
        many += "friction " + std::to_string(k * 0.01) + " 1\naddtile\n";
    // The 44 tiles past the limit are dropped and do not overwrite the last one: tile 255 keeps
    // 255 * 0.01 = 2.55.
    Terrain* t = ReadTiles(track, many);
    EXPECT_EQ(t->tileCount, 256);
    EXPECT_FLOAT_EQ(t->frictionValues[255][0], 2.55f);

    // With no addtile the friction line is not stored. Tile 0 held friction 0 from the read
    // before, so the 1 below shows that the defaults were written afresh.
    t = ReadTiles(track, "friction 3 3\n");
    EXPECT_EQ(t->tileCount, 0);
    EXPECT_FLOAT_EQ(t->frictionValues[0][0], 1);
    EXPECT_FLOAT_EQ(t->frictionSpeeds[0][0], 1);
    EXPECT_FLOAT_EQ(t->erosion[0][(int)TerrainErosion::Upper], 150);
    EXPECT_EQ(t->roostTypes[0][0].type, 0);

    t = ReadTiles(track, "", true);
    EXPECT_EQ(t->tileCount, 0);
    EXPECT_FLOAT_EQ(t->rollResistValues[0][0][1], 15);
}

TEST(Tileinfo, FamilyCodes)
{
    // Tiles x (index 3) and y (index 5).
    const char* names[] = {"a.png", "b.png", "c.png", "x.png", "d.png", "y.png"};
    struct Case {
        const char* family;
        int code;
    };
    // A code is first tile << 16 | second tile << 8 | the digits read as binary, so x-y-1010 gives
    // 3, 5 and 10. An alt name puts its tile in both places, and digits other than 0 and 1 make
    // the low part 0. A plain name or an unknown first part gives -1, a missing or unknown second
    // part -256. The lookup does not strip a leading slash, so "/x" is not "x".
    const Case cases[] = {
        {"x.png", -1},
        {"q-y-1010.png", -1},
        {"x-alt2.png", (3 << 16) | (3 << 8)},
        {"x-y.png", -256},
        {"x-y-1010.png", (3 << 16) | (5 << 8) | 10},
        {"x-y-10a0.png", (3 << 16) | (5 << 8)},
        {"x-z-1010.png", -256},
        {"/x-y-1010.png", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TileFamilyLookup(c.family, names, 6), c.code) << c.family;
    EXPECT_EQ(TileFamilyLookup("x-y-1010.png", names, 0), -1);

    // Read from files: names without "@", from the last "/" on.
    TrackFolder track;
    // Tile 0 is known as "/x.png" and tile 4 as "x.png", so they stay apart: the alt tile in
    // folder g belongs to tile 0, while x-y-0001 uses tiles 4 and 3, both listed after it. A tile
    // that belongs to no family gets its own index in both places, as y does with 3.
    Terrain* t = ReadTiles(track, "texture @g/x.png\naddtile\ntexture @g/x-alt1.png\naddtile\n"
                                  "texture @x-y-0001.png\naddtile\ntexture @y.png\naddtile\n"
                                  "texture @x.png\naddtile\n");
    EXPECT_EQ(t->tileFamilyCodes[0], 0);
    EXPECT_EQ(t->tileFamilyCodes[1], 0);
    EXPECT_EQ(t->tileFamilyCodes[2], (4 << 16) | (3 << 8) | 1);
    EXPECT_EQ(t->tileFamilyCodes[3], (3 << 16) | (3 << 8));
    EXPECT_EQ(t->tileFamilyCodes[4], (4 << 16) | (4 << 8));
}

TEST(Texturelist, LinesAndNames)
{
    TrackFolder track;
    // Tile pictures as PPM files at the data root.
    track.WriteRoot("dirt.ppm", PlainPpm(4, 2, 9, 8, 7));
    track.WriteRoot("my grass.ppm", PlainPpm(2, 2, 1, 2, 3));
    // The three numbers are the friction and the two rolling resistances. Empty lines and a line
    // with just a tab make no tile.
    Terrain* t = ReadTiles(track, "  0.8 6 16 dirt.ppm\r\n\n\t\nmy grass.ppm", true);
    ASSERT_EQ(t->tileCount, 2);
    EXPECT_FLOAT_EQ(t->frictionValues[0][0], 0.8f);
    // The friction is copied as far as slot 7, but slot 1 already has speed 0; the speed of 1
    // belongs to the first slot.
    EXPECT_FLOAT_EQ(t->frictionValues[0][7], 0.8f);
    EXPECT_FLOAT_EQ(t->frictionSpeeds[0][0], 1);
    EXPECT_FLOAT_EQ(t->frictionSpeeds[0][1], 0);
    EXPECT_FLOAT_EQ(t->rollResistValues[0][3][0], 6);
    EXPECT_FLOAT_EQ(t->rollResistValues[0][3][1], 16);
    // Slot 0 is filled although the line says nothing of roost, and slot 1 stays empty.
    EXPECT_EQ(t->roostTypes[0][0].type, 1);
    EXPECT_EQ(t->roostTypes[0][1].type, 0);
    ASSERT_NE(t->tileImages[0], nullptr);
    EXPECT_EQ(t->tileImageWidths[0], 4);
    // The last line, without its line break, names its picture whole; no
    // numbers give the defaults.
    ASSERT_NE(t->tileImages[1], nullptr);
    EXPECT_EQ(t->tileImageHeights[1], 2);
    EXPECT_FLOAT_EQ(t->frictionValues[1][0], 1);
    EXPECT_FLOAT_EQ(t->rollResistValues[1][0][1], 15);
}
