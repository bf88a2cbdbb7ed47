#include "tests/track/track_fixture.h"

#include "media/gl_caps.h"
#include "media/model.h"
#include "media/texture.h"
#include "platform/vosk_window.h"
#include "terrain/terrain_ranges.h"
#include "terrain/terrain_values.h"
#include "terrain/track_file_bounds.h"
#include "track/track_files.h"
#include "tests/support/console_watch.h"
#include "tests/support/process_state.h"
#include "tests/support/gl/context_caches.h"
#include "tests/support/display_missing.h"
#include "tests/support/hostile_bytes.h"
#include "tests/support/save_temporaries.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const char* const Triangle = "KW1\n60 0.5 0.1 0.2 0.3 3 1\n"
                             "0 0 0 0 0 1 0 0\n1 0 0 0 0 1 1 0\n0 1 0 0 0 1 0 1\n0 1 2\n";

// A 2 x 2 picture.
const std::string Picture = std::string("P6\n2 2\n255\n") + std::string(12, 'x');

TEST(Statues, HeadingsFramesAndHeights)
{
    TrackFixture track;
    // A statue facing the viewer stands upright whatever the slope.
    int facing = StatueCreate(20, 1, 30, 4.0f, nullptr, nullptr, nullptr);
    const Statue* s = StatueAt(facing);
    EXPECT_FLOAT_EQ(s->faceViewer, 16.0f);
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i)
        EXPECT_FLOAT_EQ(s->frame[i], identity[i]) << i;
    EXPECT_NEAR(s->y, 0.5 * 20 + 1, 1e-4);
    EXPECT_EQ(s->lastHitTick, 0);

    // Below 3.25 the frame leans with the ground (0.5 ft per ft along x).
    int leaning = StatueCreate(20, 0, 30, 0.0f, nullptr, nullptr, nullptr);
    Statue* t = StatueAt(leaning);
    EXPECT_EQ(t->faceViewer, 0.0f);
    float up[3] = {t->frame[1], t->frame[4], t->frame[7]};
    EXPECT_NEAR(up[0], -0.5 / sqrt(1.25), 1e-5);
    EXPECT_NEAR(up[1], 1 / sqrt(1.25), 1e-5);

    // Seating after a move follows the ground.
    t->x = 40;
    t->heightOffset = 2;
    StatueSeat(t);
    EXPECT_NEAR(t->y, 0.5 * 40 + 2, 1e-4);
}

TEST(Statues, SharedModelAndShapeAndMissingFiles)
{
    TrackFixture track;
    track.Data("hay.kw", Triangle);
    track.Data("hay.shp", ShapeOfRadius(1.5f));
    std::string path = track.Data("t/statues", "[ 10 0 10 ] 0 @hay.kw @hay.png @hay.shp\n"
                                               "[20 0.5 10] 1.5 @hay.kw @hay.png @hay.shp\n"
                                               "[30 0 10] 0 @gone.kw @gone.png @gone.shp\n");
    StatuesRead(path.c_str());
    ASSERT_EQ(Statues.count, 3);
    const Statue *a = StatueAt(0), *b = StatueAt(1), *c = StatueAt(2);
    ASSERT_NE(a->model, nullptr);
    EXPECT_EQ(a->model, b->model);
    ASSERT_NE(a->shape, nullptr);
    EXPECT_NE(a->shape, b->shape);
    EXPECT_EQ(a->shape->source, b->shape->source);
    // One set of spheres however many statues name the shape.
    EXPECT_EQ(a->shape->spheres, b->shape->spheres);
    EXPECT_EQ(a->shape->spheres, a->shape->source->spheres);
    EXPECT_FLOAT_EQ(ShapeBoundingRadius(a->shape), 1.5f);
    // Missing files: no model, no shape, still a statue, warned about once.
    EXPECT_EQ(c->model, nullptr);
    EXPECT_EQ(c->shape, nullptr);
    EXPECT_EQ(ConsoleLinesWith("Warning: missing shape file @gone.shp"), 1);
}

TEST(Statues, WrittenAsReadFromTheFirstTrackStatue)
{
    TrackFixture track;
    track.Data("hay.kw", Triangle);
    // Statues made before the track's own (starting gates) are never written.
    StatueCreate(1, 0, 1, 0, "@startgate.kw", "@startgate.ppm", "@startgate.shp");
    FirstTrackStatue = Statues.count;
    StatuesRead(track.Data("t/statues", "[10 0 10] 0 @hay.kw null @missing.shp\n"
                                        "[20 1 30] 4 null null null\n"
                                        "[30 0 40] -1 @missing.kw @missing.png null\n")
                    .c_str());
    ASSERT_EQ(Statues.count, 4);
    EXPECT_EQ(StatueAt(1)->textureName, nullptr);
    EXPECT_EQ(StatueAt(2)->modelName, nullptr);
    ASSERT_EQ(StatuesWriteFolder("@t"), 1);
    const std::string written = "[10.000000 0.000000 10.000000] 0.000000 @hay.kw null @missing.shp\n"
                                "[20.000000 1.000000 30.000000] 4.000000 null null null\n"
                                "[30.000000 0.000000 40.000000] -1.000000 @missing.kw @missing.png null\n";
    EXPECT_EQ(track.Written("t/statues"), written);

    // And the file written reads back to the same file.
    TrackObjectsCreate();
    FirstTrackStatue = 0;
    StatuesRead("@t/statues");
    ASSERT_EQ(StatuesWriteFolder("@u"), 1);
    EXPECT_EQ(track.Written("u/statues"), written);
}

// A part of three vertices at distance reach from the origin, and n
// triangles.
std::string PartOf(float reach, int n)
{
    std::string r = std::to_string(reach);
    return "60 1 1 1 1 3 " + std::to_string(n) + "\n" + r + " 0 0 0 0 1 0 0\n0 -" + r + " 0 0 0 1 1 0\n0 0 " + r +
           " 0 0 1 0 1\n" + HostileRepeated("0 1 2\n", n);
}

// The view's test holds a statue in a sphere about its origin that every
// part of every level of its model fits in, whichever level a frame draws.
TEST(Statues, RadiusHoldsEveryLevelOfTheirModel)
{
    TrackFixture track;
    track.Data("two.kw", "KW1\n" + PartOf(2, 1) + PartOf(3, 1));
    track.Data("two_lod4.kw", "KW1\n" + PartOf(1, 1));
    track.Data("grows.kw", "KW1\n" + PartOf(1, 1));
    track.Data("grows_lod4.kw", "KW1\n" + PartOf(5, 1));
    const struct {
        const char* model;
        float radius;
    } cases[] = {{"@two.kw", 3}, {"@grows.kw", 5}, {"@grows.kw", 5}, {"@two.kw", 3}, {"@missing.kw", 0}, {nullptr, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model ? c.model : "none");
        int i = StatueCreate(10, 0, 10, 0, c.model, nullptr, nullptr);
        ASSERT_GE(i, 0);
        EXPECT_FLOAT_EQ(StatueAt(i)->radius, c.radius);
    }
    // A record appended as it is gets its model's too.
    Statue ready{};
    ready.model = StatueAt(1)->model;
    EXPECT_FLOAT_EQ(StatueAt(StatueAppend(&ready))->radius, 5);
}

// What the statues draw is bounded per frame, not per file: a file whose
// statues draw far more than any frame may (the vertices and triangles of
// their largest levels past 192 Ki each) is placed whole, each statue with
// its collision shape, and written back as it was read.
TEST(Statues, AFileDrawingPastAFramesBoundIsPlacedAndWrittenWhole)
{
    TrackFixture track;
    track.Data("flat.kw", "KW1\n" + PartOf(1, 4096));
    track.Data("flat.shp", ShapeOfRadius(1));
    std::string many = "KW1\n60 1 1 1 1 4096 1\n" + HostileRepeated("0 0 0 0 0 1 0 0\n", 4096) + "0 1 2\n";
    track.Data("many.kw", many);
    std::string file;
    for (int i = 0; i < 64; ++i)
        for (const char* model : {"@flat.kw", "@many.kw"})
            file += "[" + std::to_string(i) + ".000000 0.000000 10.000000] 0.000000 " + model +
                    " @flat.png @flat.shp\n";
    ConsoleWatch console;
    StatuesRead(track.Data("t/statues", file).c_str());
    ASSERT_EQ(Statues.count, 128);
    int64_t triangles = 0, vertices = 0;
    for (int i = 0; i < Statues.count; ++i) {
        const Statue* s = StatueAt(i);
        ASSERT_NE(s->model, nullptr) << i;
        EXPECT_NE(s->shape, nullptr) << i;
        triangles += s->model->triangleCount;
        vertices += s->model->vertexCount;
    }
    EXPECT_GT(triangles, 192 << 10);
    EXPECT_GT(vertices, 192 << 10);
    EXPECT_EQ(console.Lines(), std::vector<std::string>{});
    ASSERT_EQ(StatuesWriteFolder("@t"), 1);
    EXPECT_EQ(track.Written("t/statues"), file);
}

TEST(Statues, HostileNamesAndRecords)
{
    TrackFixture track;
    std::filesystem::create_directories(track.dir / "data/t");
    // A name outside the data folders is kept for writing back, never opened.
    WriteWholeFile(track.dir / "x.kw", Triangle);
    ScopedCwd inTrack(track.dir / "data/t");
    StatuesRead(track.Data("t/statues", "[1 0 1] 0 ../../x.kw @../x.png /etc/passwd\n"
                                        "[2 0 2] 0 null null\n")
                    .c_str());
    ASSERT_EQ(Statues.count, 1);
    EXPECT_EQ(StatueAt(0)->model, nullptr);
    EXPECT_EQ(StatueAt(0)->shape, nullptr);
    EXPECT_STREQ(StatueAt(0)->modelName, "../../x.kw");
    EXPECT_EQ(ConsoleLinesWith("Warning: refused name '../../x.kw'"), 1);
    EXPECT_EQ(ConsoleLinesWith("Warning: refused name '/etc/passwd'"), 1);
    // The second record lacks its shape name.
    EXPECT_EQ(ConsoleLinesWith("Warning: bad record in 'statues'"), 1);
}

TEST(Billboards, TintsSidesAndWriting)
{
    TrackFixture track;
    // Roost particles come first and are never written.
    for (int i = 0; i < 3; ++i)
        BillboardCreate(0, 0, 0, 1, 1, nullptr);
    FirstTrackBillboard = Billboards.count;
    BillboardsRead(track.Data("t/billboards", "[10 2 20] 4 6 #ff8000#@banner.png\n"
                                              "[12 0 20] 4 6 #ff80g0#@banner.png\n"
                                              "[14 0 20] 3 5 @tree.png\n"
                                              "[16 0 20] 3 5 #FFFFFF#@tree.png\n")
                       .c_str());
    ASSERT_EQ(Billboards.count, 7);
    EXPECT_EQ(BillboardSides.count, 14);
    const Billboard* tinted = BillboardAt(3);
    EXPECT_EQ(std::vector<int>(tinted->tint, tinted->tint + 4), (std::vector<int>{255, 128, 0, 255}));
    EXPECT_STREQ(tinted->textureName, "@banner.png");
    EXPECT_NEAR(tinted->y, 0.5 * 10 + 2, 1e-4);
    EXPECT_FLOAT_EQ(tinted->size, 4);
    EXPECT_FLOAT_EQ(tinted->size2, 6);
    // A bad digit makes it no tint: the whole name names the texture.
    const Billboard* plain = BillboardAt(4);
    EXPECT_EQ(std::vector<int>(plain->tint, plain->tint + 4), (std::vector<int>{255, 255, 255, 255}));
    EXPECT_STREQ(plain->textureName, "#ff80g0#@banner.png");

    // None of the textures loaded (no GL): every billboard is still written.
    ASSERT_EQ(BillboardsWriteFolder("@t"), 1);
    EXPECT_EQ(track.Written("t/billboards"), "[10.000000 2.000000 20.000000] 4.000000 6.000000 #ff8000#@banner.png\n"
                                             "[12.000000 0.000000 20.000000] 4.000000 6.000000 #ff80g0#@banner.png\n"
                                             "[14.000000 0.000000 20.000000] 3.000000 5.000000 @tree.png\n"
                                             "[16.000000 0.000000 20.000000] 3.000000 5.000000 @tree.png\n");
}

// The editor may copy a billboard up to the most a file gives: even the
// longest record the save writes fits the file's bound that many times.
TEST(Billboards, AFileOfTheMostAndLongestRecordsReadsBack)
{
    TrackFixture track;
    FirstTrackBillboard = Billboards.count;
    std::string limit = std::to_string(-TrackCoordinateLimit);
    std::string record = "[" + limit + " " + limit + " " + limit + "] " + limit + " " + limit + " #ff8000#" +
                         std::string(1023 - 8, 'n') + "\n";
    BillboardsRead(track.Data("t/billboards", record).c_str());
    ASSERT_EQ(Billboards.count, FirstTrackBillboard + 1);
    ASSERT_EQ(BillboardsWriteFolder("@t"), 1);
    int64_t longest = (int64_t)track.Written("t/billboards").size();
    EXPECT_LE(longest * TrackRecordsMax, TrackFileBytesMax("billboards"));
}

TEST(Billboards, TintRule)
{
    const struct {
        const char* name;
        int tinted;
        int r, g, b;
    } cases[] = {
        {"#ff8000#x", 1, 255, 128, 0}, {"#0a0B0c#", 1, 10, 11, 12}, {"#ff8000x", 0, 0, 0, 0},
        {"#ff800#x", 0, 0, 0, 0},      {"#-f8000#x", 0, 0, 0, 0},   {"ff8000##", 0, 0, 0, 0},
        {"#ff80", 0, 0, 0, 0},         {"", 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        unsigned char rgb[3] = {};
        EXPECT_EQ(BillboardTint(c.name, rgb), c.tinted) << c.name;
        if (c.tinted) {
            EXPECT_EQ(std::vector<int>(rgb, rgb + 3), (std::vector<int>{c.r, c.g, c.b})) << c.name;
        }
    }
}

const char* const Leaders = "[ 100 0 200 ] [ 110 0 200 ] 5 6 2.5\n"
                            "@s1.png @s2.png @s3.png @s4.png @s5.png\n"
                            "[ 40 1 20 ] 4 4\n"
                            "@l1.png @l2.png @l3.png @l4.png\n";

TEST(Flaggers, StarterLapBoardAndMarshals)
{
    TrackFixture track;
    FlaggersRead(track.Data("t/flaggers", std::string(Leaders) +
                                              "[ 10 0 10 ] 5 5 -5 2 99 -1 @idle.png @alert.png\n"
                                              "[ 20 0 10 ] 5 5 0 1 2 3 @idle.png @alert.png\n")
                     .c_str(),
                 10);
    EXPECT_EQ(StartFlagger.billboard, 0);
    EXPECT_FLOAT_EQ(StartFlagger.b[0], 110);
    EXPECT_FLOAT_EQ(StartFlagger.walkSeconds, 2.5f);
    EXPECT_FLOAT_EQ(BillboardAt(0)->x, 100);
    EXPECT_FLOAT_EQ(BillboardAt(0)->size2, 6);
    EXPECT_EQ(LapFlagger.billboard, 1);
    EXPECT_NEAR(BillboardAt(1)->y, 0.5 * 40 + 1, 1e-4);
    ASSERT_EQ(Flaggers.count, 2);
    const Flagger* m = FlaggerAt(0);
    EXPECT_EQ(m->billboard, 2);
    EXPECT_EQ(std::vector<int>(m->checkpoints, m->checkpoints + 4), (std::vector<int>{-1, 2, 9, -1}));
    EXPECT_EQ(FlaggerAt(1)->billboard, 3);
    EXPECT_STREQ(BillboardAt(2)->textureName, "@idle.png");
    EXPECT_EQ(ConsoleLinesWith("bad record"), 0);
}

TEST(Flaggers, ShortAndCutOffFiles)
{
    struct Case {
        const char* name;
        std::string text;
        int starter, lapBoard, marshals, billboards;
        int warned;
    } cases[] = {
        {"starter with four names", "[ 100 0 200 ] [ 110 0 200 ] 5 6 2.5\n@s1.png @s2.png @s3.png @s4.png\n", 0, -1,
         0, 1, 1},
        {"starter only", "[ 100 0 200 ] [ 110 0 200 ] 5 6 2.5\n@s1.png @s2.png @s3.png @s4.png @s5.png\n", 0, -1, 0,
         1, 0},
        {"leaders only", Leaders, 0, 1, 0, 2, 0},
        {"marshal cut after its numbers", std::string(Leaders) + "[ 10 0 10 ] 5 5 1 2 3 4 @idle.png", 0, 1, 0, 2, 1},
        {"marshal cut in its numbers", std::string(Leaders) + "[ 10 0 10 ] 5 5 1 2", 0, 1, 0, 2, 1},
        {"marshal of words", std::string(Leaders) + "[ a b c ]", 0, 1, 0, 2, 1},
        {"starter cut", "[ 100 0 200 ] [ 110", -1, -1, 0, 0, 1},
        {"empty", "", -1, -1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        TrackFixture track;
        FlaggersRead(track.Data("t/flaggers", c.text).c_str(), 3);
        EXPECT_EQ(StartFlagger.billboard, c.starter) << c.name;
        EXPECT_EQ(LapFlagger.billboard, c.lapBoard) << c.name;
        EXPECT_EQ(Flaggers.count, c.marshals) << c.name;
        EXPECT_EQ(Billboards.count, c.billboards) << c.name;
        EXPECT_EQ(ConsoleLinesWith("Warning: bad record in 'flaggers'"), c.warned) << c.name;
    }
    // A missing file resets the leaders.
    TrackFixture track;
    FlaggersRead(track.Data("t/flaggers", Leaders).c_str(), 3);
    FlaggersRead("@t/none", 3);
    EXPECT_EQ(StartFlagger.billboard, -1);
    EXPECT_EQ(StartFlagger.walkSeconds, 1.0f);
    EXPECT_EQ(LapFlagger.billboard, -1);
}

// With a GL context textures load, so the map search shows.
TEST(Statues, NormalAndSpecularMapsInGl)
{
    const char* display = getenv("DISPLAY");
    if (!display || !*display)
        return DisplayMissing("no display");
    TrackFixture track;
    VoskWindow* window = VoskGlOpen("statues", 64, 64, VoskOpenFixedSize | 32, 0, 24, 0, 0);
    ASSERT_NE(window, nullptr);
    GlCapsProbe();
    track.Data("m.kw", Triangle);
    for (const char* name : {"hay.ppm", "hay_norm.ppm", "fence-repeat.ppm", "fence_norm-repeat.ppm", "m_spec.ppm",
                             "tower.ppm", "tower_norm.png", "tower_norm.ppm"})
        track.Data(name, Picture);
    const struct {
        const char* texture;
        const char* normal;
        const char* specular;
    } cases[] = {
        {"@hay.ppm", "@hay_norm.ppm", "@m_spec.ppm"},
        {"@fence-repeat.ppm", "@fence_norm-repeat.ppm", "@m_spec.ppm"},
        // .png is tried before .ppm.
        {"@tower.ppm", "@tower_norm.png", "@m_spec.ppm"},
        {"@missing.ppm", nullptr, "@m_spec.ppm"},
    };
    for (const auto& c : cases) {
        const Statue* s = StatueAt(StatueCreate(10, 0, 10, 0, "@m.kw", c.texture, nullptr));
        EXPECT_STREQ(TextureName(s->normalMap), c.normal) << c.texture;
        EXPECT_STREQ(TextureName(s->specularMap), c.specular) << c.texture;
    }
    // Without a model no texture is loaded at all.
    EXPECT_EQ(StatueAt(StatueCreate(10, 0, 10, 0, "@none.kw", "@hay.ppm", nullptr))->texture, 0u);
    EXPECT_STREQ(TextureName(TextureVariantLoad("@hay-x.ppm", "-x.ppm", "_norm.ppm")), "@hay_norm.ppm");
    EXPECT_EQ(TextureVariantLoad("@hay.ppm", "-x.ppm", "_norm.ppm"), 0u);
    ContextCachesFree();
    VoskGlClose(window);
}

} // namespace

namespace {

// The editor's save commands write into the loaded track's folder; a
// folder that cannot take the file leaves what was there.
TEST(TrackWriters, IntoTheTrackFolder)
{
    const struct {
        const char* file;
        int (*write)();
    } writers[] = {{"timing_gates", TimingGatesWrite}, {"statues", StatuesWrite}, {"billboards", BillboardsWrite}};
    for (const auto& w : writers) {
        TrackFixture track;
        StatueCreate(1, 0, 1, 0, "@a.kw", nullptr, nullptr);
        BillboardCreate(1, 0, 1, 2, 2, "@b.png");
        TrackName.folder = nullptr;
        EXPECT_EQ(w.write(), 0) << w.file;
        EXPECT_EQ(ConsoleLinesWith((std::string("Can't open '") + w.file + "'").c_str()), 1) << w.file;

        char folder[] = "t";
        TrackName.folder = folder;
        EXPECT_EQ(w.write(), 1) << w.file;
        EXPECT_TRUE(std::filesystem::exists(track.dir / ("user/Trelmo/t/" + std::string(w.file)))) << w.file;

        // Folders in the file's place in both search folders: nothing is
        // replaced.
        for (const char* root : {"user/Trelmo/u/", "data/u/"})
            std::filesystem::create_directories(track.dir / (root + std::string(w.file)));
        char blocked[] = "u";
        TrackName.folder = blocked;
        EXPECT_EQ(w.write(), 0) << w.file;
        EXPECT_TRUE(std::filesystem::is_directory(track.dir / ("user/Trelmo/u/" + std::string(w.file)))) << w.file;
        EXPECT_EQ(SaveLeftoversIn(track.dir / "user/Trelmo/u"), 0) << w.file;
        EXPECT_EQ(ConsoleLinesWith((std::string("Can't open '") + w.file + "'").c_str()), 2) << w.file;
        TrackName.folder = nullptr;
    }
}

} // namespace
