// The scene-description export of a tiny track made here.
#include "editor/pov_export.h"

#include "common/data_file.h"
#include "common/data_names.h"
#include "terrain/terrain.h"
#include "terrain/terrain_values.h"
#include "tests/support/process_state.h"
#include "tests/support/search_folders.h"
#include "tests/support/temp_dir.h"
#include "track/object_grid.h"
#include "track/track_objects.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

namespace {

TEST(PovExport, Identifiers)
{
    struct Case {
        const char* name;
        const char* identifier;
    };
    // The text kept runs from the last '/', which itself becomes '_', up to the last '.' after it.
    // So "@a.b/rock.x.kw" keeps "/rock.x" and gives "_rock_x", while without a '/' the '@' is
    // dropped and a leading digit gets a '_' in front.
    const Case cases[] = {
        {"@props/rock-big.kw", "_rock_big"},
        {"2tree.png", "_2tree"},
        {"@startgate.kw", "startgate"},
        {"@2tree.png", "_2tree"},
        {"@props/2tree.png", "_2tree"},     // after a '/', never a digit first
        {"@hay_bale", "hay_bale"},          // no '.': to the end
        {"@a.b/rock", "_rock"},             // a '.' in a folder name
        {"@a.b/rock.x.kw", "_rock_x"},      // the last '.' only
        {"@flags/\xe9t\xe9.png", "__t_"},  // bytes past ASCII
    };
    for (const Case& c : cases)
        EXPECT_EQ(PovIdentifierText(c.name), c.identifier) << c.name;
}

// The header line ends with the vertex and triangle counts, here 3 and 1. Each vertex row is a
// position, a normal and a texture coordinate, and the index rows follow.
constexpr const char* Triangle = "KW1\n60 0.5 0.1 0.2 0.3 3 1\n"
                                 "0 0 0 0 0 1 0 0\n1 0 0 0 0 1 1 0\n0 1 0 0 0 1 0 1\n0 1 2\n";
// Two parts; the export takes the first.
constexpr const char* TwoParts = "KW1\n60 0.5 0.1 0.2 0.3 3 1\n"
                                 "0 0 0 0 1 0 0.5 0.25\n2 0 0 0 1 0 1 0\n0 0 2 0 1 0 0 1\n2 1 0\n"
                                 "60 0.5 0.1 0.2 0.3 3 1\n"
                                 "5 5 5 0 1 0 0 0\n6 5 5 0 1 0 0 0\n5 6 5 0 1 0 0 0\n0 1 2\n";

// The export splits the vertex rows into one block per attribute and turns the second texture
// coordinate over as 1 - v: the first vertex's (0, 0) comes out as <0, 1>, the third's (0, 1) as
// <0, 0>.
constexpr const char* TriangleMesh = "mesh2 {\n"
                                     "\tvertex_vectors {\n\t\t3\n"
                                     "\t\t<0.000000,0.000000,0.000000>,\n"
                                     "\t\t<1.000000,0.000000,0.000000>,\n"
                                     "\t\t<0.000000,1.000000,0.000000>\n\t}\n"
                                     "\tnormal_vectors {\n\t\t3\n"
                                     "\t\t<0.000000,0.000000,1.000000>,\n"
                                     "\t\t<0.000000,0.000000,1.000000>,\n"
                                     "\t\t<0.000000,0.000000,1.000000>\n\t}\n"
                                     "\tuv_vectors {\n\t\t3\n"
                                     "\t\t<0.000000,1.000000>,\n"
                                     "\t\t<1.000000,1.000000>,\n"
                                     "\t\t<0.000000,0.000000>\n\t}\n"
                                     "\tface_indices {\n\t\t1\n"
                                     "\t\t<0,1,2>\n\t}\n"
                                     "}\n";
// The 0.25 of the first vertex becomes 0.75, and the triangle keeps its order 2, 1, 0. None of the
// second part's coordinates of 5 and 6 may show up.
constexpr const char* FirstPartMesh = "mesh2 {\n"
                                      "\tvertex_vectors {\n\t\t3\n"
                                      "\t\t<0.000000,0.000000,0.000000>,\n"
                                      "\t\t<2.000000,0.000000,0.000000>,\n"
                                      "\t\t<0.000000,0.000000,2.000000>\n\t}\n"
                                      "\tnormal_vectors {\n\t\t3\n"
                                      "\t\t<0.000000,1.000000,0.000000>,\n"
                                      "\t\t<0.000000,1.000000,0.000000>,\n"
                                      "\t\t<0.000000,1.000000,0.000000>\n\t}\n"
                                      "\tuv_vectors {\n\t\t3\n"
                                      "\t\t<0.500000,0.750000>,\n"
                                      "\t\t<1.000000,1.000000>,\n"
                                      "\t\t<0.000000,0.000000>\n\t}\n"
                                      "\tface_indices {\n\t\t1\n"
                                      "\t\t<2,1,0>\n\t}\n"
                                      "}\n";

// Heights are the ground under the point plus the billboard's own offset: at x = 8 the ground is 4
// ft, and 1 more gives 5; at x = 24 it is 12 with nothing added. The ground is scaled to the
// field's 64 ft sides and its 32 ft height range. Neither the tint nor the sizes of the second
// billboard leave a trace.
constexpr const char* BillboardsAndGround = "#declare billboards = union {\n"
                                            "object {\n\tstarter1()\n\ttranslate <8.000000,5.000000,16.000000>\n}\n"
                                            "object {\n\t_2tree()\n\ttranslate <24.000000,12.000000,8.000000>\n}\n"
                                            "}\n"
                                            "#declare ground = height_field {\n\tpng \"terrain.png\"\n"
                                            "\tscale <1, 1, -1>\n\ttranslate <0, 0, 1>\n"
                                            "\tscale <64.000000,32.000000,64.000000>\n"
                                            "\ttranslate <0,0.000000,0>\n}\n";

// A 64 ft field rising 0.5 ft per ft along x, its models in the data folder,
// the export written to the per-user folder under "tiny".
struct TinyTrack : ::testing::Test {
    TempDir dir;
    std::optional<TestSearchFolders> search;
    void SetUp() override
    {
        // The models must be on disk before a test creates statues that name them.
        std::filesystem::create_directories(dir.path / "data/props");
        WriteWholeFile(dir / "data/props/rock-big.kw", Triangle);
        WriteWholeFile(dir / "data/two.kw", TwoParts);
        search.emplace(dir / "user", (dir / "data").c_str());
        ASSERT_EQ(TerrainAllocate(ActiveTerrain, 2, 8.0f), 1);
        int s = ActiveTerrain->samplesPerSide;
        for (int j = 0; j < s; ++j)
            for (int i = 0; i < s; ++i)
                ActiveTerrain->heights[j * s + i] = 4.0f * (float)i;
        // The loop above writes the samples directly, so the range is set by hand: 64 ft at 0.5 ft
        // per ft reaches 32. The expected ground scale depends on it.
        ActiveTerrain->minHeight = 0;
        ActiveTerrain->maxHeight = 32;
        TrackObjectsCreate();
        ObjectGridCreate();
        FirstTrackStatue = 0;
        TrackName.folder = strdup("tiny");
    }
    void TearDown() override
    {
        // A test may already have freed the name and set it to null; freeing null does nothing, so
        // this works either way.
        free(TrackName.folder);
        TrackName.folder = nullptr;
        ObjectGridFree();
        TrackObjectsFree();
        TerrainRelease(ActiveTerrain);
        search.reset();
    }
    std::string Exported() { return ReadWholeFile(dir / "user/Trelmo/tiny/track.pov"); }
    void Billboards()
    {
        BillboardCreate(8, 1, 16, 1, 1, "@starter1.png");  // fixed: the track loader's
        BillboardCreate(4, 0, 4, 1, 1, nullptr);           // no picture: left out
        // Set after two creations, the mark leaves only billboard 0 before the track's own. The
        // export is still expected to write that one.
        FirstTrackBillboard = 1;
        BillboardCreate(24, 0, 8, 2, 3, "#00ff00#@2tree.png");
    }
};

// Compares the whole file, so order counts too: models in order of first use, then statues,
// billboards and ground. Of the six statues four are written; the one without a model and the one
// whose model is not on disk leave neither an object nor a declaration.
TEST_F(TinyTrack, GoldenExport)
{
    int first = StatueCreate(16, 0, 8, 0, "@props/rock-big.kw", "@rock.ppm", nullptr);
    // Nine different values show which way the matrix is written: the expected line reads the
    // frame as elements 0, 3, 6, 1, 4, 7, 2, 5, 8, so a missing transpose would fail here. The
    // identity frames of the other statues could not tell.
    const float frame[9] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f};
    memcpy(StatueAt(first)->frame, frame, sizeof frame);
    StatueCreate(4, 0, 4, 4, nullptr, "@lonely.png", nullptr);          // no model
    StatueCreate(8, 2, 24, 4, "@two.kw", nullptr, nullptr);             // first part only, no texture
    StatueCreate(32, 0, 32, 4, "@props/rock-big.kw", "@a.PPM", nullptr);  // shared: declared once
    StatueCreate(40, 0, 40, 4, "@props/rock-big.kw", "@x\"y.png", nullptr);  // unquotable: no texture
    StatueCreate(48, 0, 48, 4, "@gone.kw", "@x.ppm", nullptr);          // a model that did not load
    Billboards();
    ASSERT_EQ(PovExport(), 1);
    // The matrix's last row stays zero because the position goes in a translate line of its own.
    // Its height again adds ground and offset: the statue at x = 8 with offset 2 stands at 4 + 2 =
    // 6.
    const char* identity = "\t\tmatrix <1.000000,0.000000,0.000000,0.000000,1.000000,0.000000,0.000000,0.000000,"
                           "1.000000,0,0,0>\n";
    std::string expected = std::string("#declare _rock_big = ") + TriangleMesh + "#declare two = " + FirstPartMesh +
                           "#declare statues = union {\n"
                           "\tobject {\n\t\t_rock_big\n"
                           "\t\ttexture { uv_mapping pigment { image_map { ppm \"rock.ppm\"} } scale <1,-1,1> }\n"
                           "\t\tmatrix <0.100000,0.400000,0.700000,0.200000,0.500000,0.800000,0.300000,0.600000,"
                           "0.900000,0,0,0>\n"
                           "\t\ttranslate <16.000000,8.000000,8.000000>\n\t}\n"
                           "\tobject {\n\t\ttwo\n" +
                           identity +
                           "\t\ttranslate <8.000000,6.000000,24.000000>\n\t}\n"
                           "\tobject {\n\t\t_rock_big\n"
                           "\t\ttexture { uv_mapping pigment { image_map { png \"a.PPM\"} } scale <1,-1,1> }\n" +
                           identity +
                           "\t\ttranslate <32.000000,16.000000,32.000000>\n\t}\n"
                           "\tobject {\n\t\t_rock_big\n" +
                           identity +
                           "\t\ttranslate <40.000000,20.000000,40.000000>\n\t}\n"
                           "}\n" +
                           BillboardsAndGround;
    EXPECT_EQ(Exported(), expected);
}

// With no statue there is no statues union at all, not an empty one; the file begins with the
// billboards.
TEST_F(TinyTrack, WithoutStatuesOnlyBillboardsAndGround)
{
    Billboards();
    ASSERT_EQ(PovExport(), 1);
    EXPECT_EQ(Exported(), BillboardsAndGround);
}

// Only a lower-case ".ppm" with something before it counts as ppm; everything else that can be
// quoted is called png. Names holding a control character or a backslash get no texture line,
// though the export still succeeds.
TEST_F(TinyTrack, ImageKinds)
{
    struct Case {
        const char* texture;
        const char* line;  // null: no texture line
    };
    const Case cases[] = {
        {"@x.ppm", "image_map { ppm \"x.ppm\"}"},
        {"x.ppm", "image_map { ppm \"x.ppm\"}"},
        {"@a.PPM", "image_map { png \"a.PPM\"}"},
        {".ppm", "image_map { png \".ppm\"}"},          // four characters: png
        {"!@full.ppm", "image_map { ppm \"full.ppm\"}"},  // the full-resolution mark is no part of the name
        {"@tab\there.png", nullptr},
        {"@back\\slash.png", nullptr},
    };
    // A null row looks for "texture" anywhere in the file, so it holds only if the statues of
    // earlier rows are gone. Each row therefore starts its lists afresh and adds a single statue.
    for (const Case& c : cases) {
        TrackObjectsCreate();
        StatueCreate(16, 0, 8, 4, "@props/rock-big.kw", c.texture, nullptr);
        ASSERT_EQ(PovExport(), 1);
        std::string text = Exported();
        if (c.line)
            EXPECT_NE(text.find(c.line), std::string::npos) << c.texture;
        else
            EXPECT_EQ(text.find("texture"), std::string::npos) << c.texture;
    }
}

TEST_F(TinyTrack, AFileThatCannotBeWrittenIsReportedAndTheOldOneKept)
{
    Billboards();
    ASSERT_EQ(PovExport(), 1);
    std::string before = Exported();
    // As on a full disk: the export's writes fail past its first bytes.
    {
        FileSizeLimit full(16);
        // Without the limit in force the export would simply succeed, and the checks below would
        // say nothing about a failed write.
        ASSERT_TRUE(full.set);
        // The added statue makes the new export differ from the old one. Otherwise a file written
        // over with the same text would pass as one that was kept.
        StatueCreate(16, 0, 8, 4, "@props/rock-big.kw", nullptr, nullptr);
        EXPECT_EQ(PovExport(), 0);
    }
    EXPECT_EQ(Exported(), before);
    // Any other name in the folder would be a partial file left behind by the failed export.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path / "user/Trelmo/tiny"))
        EXPECT_EQ(entry.path().filename(), "track.pov");
    // The second way to fail: without a folder name there is nowhere to write, and the export
    // returns 0. The pointer must be nulled here, since TearDown frees it again.
    free(TrackName.folder);
    TrackName.folder = nullptr;
    EXPECT_EQ(PovExport(), 0);
}

} // namespace
