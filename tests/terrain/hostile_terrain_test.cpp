// Damaged and hostile terrain files: each field's range at both ends, names
// that reach outside the data folders, oversized and non-regular files, and
// a seeded sweep of mutations of the shipped track's files.
#include "common/data_file.h"
#include "common/load_budget.h"
#include "terrain/decals.h"
#include "terrain/ground_tiles.h"
#include "terrain/terrain.h"
#include "terrain/terrain_files.h"
#include "media/image.h"
#include "tests/support/gzip_padded.h"
#include "tests/support/hostile_bytes.h"
#include "tests/terrain/terrain_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int Side = (2 << 7) + 1;

std::string HeightField(const char* header)
{
    return std::string(header) + "\n:" + std::string((size_t)Side * Side * 2, '\0');
}

// A small gzip member of white space past the image file bound, for a
// picture named "@ws.png": refused with one line, not scanned to its end.
const std::string& WhiteSpacePicture()
{
    static const std::string bytes = GzipPadded("", ImageFileBytesMax + 1);
    return bytes;
}
const std::string WhiteSpaceLine = "'@ws.png' is larger than " + std::to_string(ImageFileBytesMax) + " bytes";

int LinesWith(const std::vector<std::string>& lines, const char* text)
{
    int count = 0;
    for (const std::string& line : lines)
        count += line.find(text) != std::string::npos;
    return count;
}

} // namespace

TEST(HostileTerrain, HeaderRangesAtBothEnds)
{
    struct Case {
        const char* header;
        const char* refusal;  // null: loads
        const char* warning;  // a line for a header that loads
    };
    const Case cases[] = {
        {"7 2 3.4e38 3.4e38", "'terrain.hf': minimum height out of range", nullptr},
        {"7 2 -1e38 1e38", "'terrain.hf': minimum height out of range", nullptr},
        {"7 2 -2147483648 1e7", "'terrain.hf': minimum height out of range", nullptr},
        {"7 2 0 1e23", "'terrain.hf': maximum height out of range", nullptr},
        {"7 2 -50000 50000", nullptr, nullptr},
        {"7 2 -50001 0", "'terrain.hf': minimum height out of range", nullptr},
        {"7 2 0 50001", "'terrain.hf': maximum height out of range", nullptr},
        {"7 0.001 0 1", "'terrain.hf': spacing out of range", nullptr},
        {"7 0.25 0 1", nullptr, nullptr},
        {"7 0.249 0 1", "'terrain.hf': spacing out of range", nullptr},
        {"7 64 0 1", nullptr, nullptr},
        {"7 64.01 0 1", "'terrain.hf': spacing out of range", nullptr},
        {"7 2 17.1 2.4", nullptr, "Warning: 'terrain.hf': minimum height 17.1 lies above maximum 2.4"},
        {"7 2 2.4 2.4", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        TrackFolder track;
        WriteSmallTrack(track);
        track.Write("terrain.hf", HeightField(c.header));
        ConsoleWatch console;
        Terrain* t = ActiveTerrain;
        EXPECT_EQ(TerrainLoad(t, "@tr", 1), c.refusal ? 0 : 1);
        if (c.refusal) {
            EXPECT_TRUE(console.Printed(c.refusal));
            EXPECT_TRUE(console.Printed("Bad height field parameters"));
        } else {
            EXPECT_EQ(console.Lines().size(), c.warning ? 2u : 1u);  // and the rendering method
            if (c.warning) {
                EXPECT_TRUE(console.Printed(c.warning));
            }
            // Sample 0 stands for the minimum, whichever side it lies.
            EXPECT_EQ(t->heights[0], t->minHeight);
        }
        TerrainFree(t);
    }
}

TEST(HostileTerrain, TilePhysicsRangesAtBothEnds)
{
    struct Case {
        const char* line;
        const char* refusal;  // null: taken
    };
    const Case cases[] = {
        {"friction 4 5", nullptr},
        {"friction 4.01 5", "tileinfo warning: friction out of range"},
        {"friction 1 inf", "tileinfo warning: friction out of range"},
        {"roll_resist 200 200 1", nullptr},
        {"roll_resist 2147483647 15 1", "tileinfo warning: roll_resist out of range"},
        {"roll_resist 5 inf 1", "tileinfo warning: roll_resist out of range"},
        {"roll_resist 5 201 1", "tileinfo warning: roll_resist out of range"},
        {"roost count=256", nullptr},
        {"roost count=257", "tileinfo warning: count out of range"},
        {"roost size=1e30", "tileinfo warning: size out of range"},
        {"erode_depth 1000", nullptr},
        {"erode_depth 1001", "tileinfo warning: erode_depth out of range"},
        {"erode_lower -1e30", "tileinfo warning: erode_lower out of range"},
        {"texture /etc/hostname", "Warning: refused name '/etc/hostname'"},
        {"roost texture=/dev/stdin", "Warning: refused name '/dev/stdin'"},
        {"texture @ws.png", WhiteSpaceLine.c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TrackFolder track;
        track.WriteRoot("ws.png.gz", WhiteSpacePicture());
        track.Write("tileinfo", std::string(c.line) + "\naddtile\n");
        Terrain* t = ActiveTerrain;
        TerrainRelease(t);
        t->method = 1;
        ConsoleWatch console;
        DataFileHolder file(DataFileOpen(track.Path("tileinfo").c_str(), "rb"));
        ASSERT_TRUE(file);
        TileinfoRead(t, file.get());
        EXPECT_EQ(t->tileCount, 1);
        if (c.refusal)
            EXPECT_EQ(LinesWith(console.Lines(), c.refusal), 1) << console.Lines().size();
        else
            EXPECT_TRUE(console.Lines().empty());
        TerrainRelease(t);
    }
}

// A refused name keeps its record, as a picture that does not load; a
// field out of reach or an edge past its bound skips the record; past the
// count or the area all decals may paint the rest is not read, and the
// track loads.
TEST(HostileTerrain, DecalsKeepToTheirRangesBoundsAndTheDataFolders)
{
    const std::string budget = "'@tr/decals' would take the track's decal area budget past 4194304 square feet; not loaded";
    struct Case {
        const char* file;
        std::string bytes;
        std::vector<std::string> kept;  // the names of the decals read
        int64_t area;                   // square feet charged
        std::vector<std::string> said;
    };
    const Case cases[] = {
        {"decals", "[10 20] 0 4 1 /etc/hostname\n[1e30 1] 0 1 1 @a.png\n[1 1] 0 524289 1 @c.png\n", {"/etc/hostname"},
         16, {"Warning: refused name '/etc/hostname'", "Warning: 'decals' record 2 out of range; skipped",
              "Warning: 'decals' record 3 out of range; skipped"}},
        // Both edges at their bound: the whole area there is.
        {"decals", "[1 1] 0 2048 1 @b.png\n", {"@b.png"}, 4194304, {"Warning: 'decals' record 1: can't load '@b.png'"}},
        {"decals", "[1 1] 3 -1 -2048 @b.png\n", {"@b.png"}, 2048, {}},
        {"decals", "[1 1] 0 2049 1 @b.png\n[1 1] 0 2 1024.5 @c.png\n[1 1] 0 -4096 -0.25 @d.png\n[1 1] 0 1 1 @e.png\n",
         {"@e.png"}, 1,
         {"Warning: 'decals' record 1: an edge longer than 2048 feet; skipped",
          "Warning: 'decals' record 2: an edge longer than 2048 feet; skipped",
          "Warning: 'decals' record 3: an edge longer than 2048 feet; skipped"}},
        // A sliver counts a foot a side.
        {"decals", "[1 1] 0.8 0.001 0.5 @b.png\n[1 1] 0 0.5 4096 @c.png\n", {"@b.png", "@c.png"}, 1 + 2048, {}},
        {"decals", "[1 1] 0 2048 1 @a.png\n[1 1] 0 1 1 @b.png\n[5 5] 0 1 1 @c.png\n", {"@a.png"}, 4194304, {budget}},
        {"decals.gz", GzipBytes(HostileRepeated("[10 10] 0 1 1 @a.png\n", DecalFileMax + 1)),
         std::vector<std::string>(DecalFileMax, "@a.png"), DecalFileMax,
         {"Warning: 'decals' holds more than 32768 decals; the rest is not read"}},
        // Many large decals in a small gzip member.
        {"decals.gz", GzipBytes(HostileRepeated("[100 100] 0 600 1 @a.png\n", 1000)),
         std::vector<std::string>(11, "@a.png"), 11 * 360000, {budget}},
        {"decals", "[1 1] 0 1 1 @ws.png\n", {"@ws.png"}, 1,
         {WhiteSpaceLine, "Warning: 'decals' record 1: can't load '@ws.png'"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.substr(0, 60));
        TrackFolder track;
        WriteSmallTrack(track);
        track.Write(c.file, c.bytes);
        track.WriteRoot("ws.png.gz", WhiteSpacePicture());
        ConsoleWatch console;
        Terrain* t = ActiveTerrain;
        ASSERT_EQ(TerrainLoad(t, "@tr", 1), 1);
        for (const std::string& line : c.said)
            EXPECT_EQ(LinesWith(console.Lines(), line.c_str()), 1) << line;
        int budgetLines = 0;
        for (const std::string& line : console.Lines())
            budgetLines += line.find("budget") != std::string::npos;
        EXPECT_LE(budgetLines, 1);
        std::vector<std::string> kept;
        for (int i = 0; i < t->decals.count; i++)
            kept.push_back(((const Decal*)t->decals.data)[i].name);
        EXPECT_EQ(kept, c.kept);
        EXPECT_EQ(t->decalArea, c.area);
        EXPECT_EQ(LoadBudgetUsed(LoadBudgetDecalArea, LoadOwnerTrack), c.area);
        TerrainFree(t);
        EXPECT_EQ(LoadBudgetUsed(LoadBudgetDecalArea, LoadOwnerTrack), 0);
    }
}

TEST(HostileTerrain, OversizedAndIrregularFilesAreNotRead)
{
    // A small member that unpacks past the bound: refused, "texturelist"
    // stands in.
    TrackFolder track;
    WriteSmallTrack(track);
    track.Write("tileinfo.gz", GzipBytes(std::string((8 << 20) + 1, ' ')));
    ConsoleWatch console;
    Terrain* t = ActiveTerrain;
    ASSERT_EQ(TerrainLoad(t, "@tr", 1), 1);
    EXPECT_TRUE(console.Printed("'@tr/tileinfo' is larger than 8388608 bytes"));
    EXPECT_EQ(t->tileCount, 2);
    TerrainFree(t);
    // At the bound it is read.
    track.Write("tileinfo.gz", GzipBytes(std::string(8 << 20, ' ')));
    ASSERT_EQ(TerrainLoad(t, "@tr", 1), 1);
    EXPECT_EQ(t->tileCount, 0);
    TerrainFree(t);

    // A device in a folder named by path is no track file.
    std::filesystem::remove(track.Path("tileinfo.gz"));
    std::filesystem::create_symlink("/dev/null", track.Path("tileinfo"));
    ASSERT_EQ(TerrainLoad(t, track.folder.c_str(), 1), 1);
    EXPECT_EQ(t->tileCount, 2);
    TerrainFree(t);
}

// Mutations of the shipped track's terrain files load or are refused with
// a message; a crash or sanitizer report fails, a hang meets the timeout.
// One test a file, so the sweeps run side by side.
namespace {
struct Sweep {
    const char* file;
    unsigned seed;
};
class HostileTerrainSweep : public testing::TestWithParam<Sweep> {};
} // namespace

TEST_P(HostileTerrainSweep, MutationsOfTheShippedFile)
{
    const Sweep& sweep = GetParam();
    TrackFolder track;
    track.search.home.Set(TRELMO_BINARY_DIR "/bin");
    DataNamesReset();
    std::string original;
    {
        DataFileHolder file(DataFileOpen((std::string("@ravorireve/") + sweep.file).c_str(), "rb"));
        ASSERT_TRUE(file);
        char block[4096];
        for (int got; (got = DataFileRead(file.get(), block, sizeof block)) > 0;)
            original.append(block, (size_t)got);
    }
    WriteSmallTrack(track);
    for (const std::string& bytes : HostileMutations(original, sweep.seed, 100)) {
        track.Write(sweep.file, bytes);
        Terrain* t = ActiveTerrain;
        TerrainLoad(t, "@tr", 1);
        TerrainFree(t);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, HostileTerrainSweep,
                         testing::Values(Sweep{"terrain.hf", 46}, Sweep{"tileinfo", 4601}, Sweep{"decals", 4602}),
                         [](const testing::TestParamInfo<Sweep>& param) {
                             std::string name = param.param.file;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });
