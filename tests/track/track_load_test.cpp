// Track load of the generated "ravorireve" and of folders made here.
#include "track/track_load.h"

#include "track/lighting.h"
#include "track/statue_draw.h"
#include "track/object_grid.h"
#include "track/timing_gates.h"
#include "track/track_objects.h"
#include "track/track_values.h"

#include "common/console.h"
#include "common/data_file.h"
#include "common/data_names.h"
#include "common/program_values.h"
#include "common/ripemd160.h"
#include "media/gl_caps.h"
#include "media/model.h"
#include "media/shapes.h"
#include "media/texture.h"
#include "platform/vosk_base.h"
#include "platform/vosk_window.h"
#include "terrain/terrain.h"
#include "terrain/terrain_values.h"
#include "tests/support/gl/context_caches.h"
#include "tests/support/platform_state.h"
#include "tests/support/search_folders.h"
#include "tests/support/temp_dir.h"
#include "tests/support/track_list_lent.h"
#include "tests/support/display_missing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

// The generated data as the program's folder, an empty per-user folder
// in front of it for files a test puts there.
struct Loaded {
    TempDir dir;
    TestSearchFolders search;
    explicit Loaded(const char* data = TRELMO_BINARY_DIR "/bin") : search(dir / "user", data) { ConsoleClear(); }
    ~Loaded() { TrackFree(); }
    int Load(const char* folder)
    {
        TrackFree();
        TrackName.folder = strdup(folder);
        return TrackLoad();
    }
    std::string Hex()
    {
        char hex[41];
        DigestToHex(TrackDigest, hex);
        return hex;
    }
    // A track file in the per-user folder, which is searched first.
    void Override(const std::string& name, const std::string& text)
    {
        std::filesystem::create_directories(dir.path / "user/Trelmo/ravorireve");
        WriteWholeFile(dir / ("user/Trelmo/ravorireve/" + name), text);
    }
    void Restore(const std::string& name) { std::filesystem::remove(dir / ("user/Trelmo/ravorireve/" + name)); }
};

// Every byte of a data name, decoded.
std::string DataBytes(const std::string& name)
{
    std::string bytes;
    DataFileHolder file(DataFileOpen(name.c_str(), "rb"));
    if (!file)
        return bytes;
    for (int c; (c = DataFileGetc(file.get())) != -1;)
        bytes.push_back((char)c);
    return bytes;
}

int Lines(const std::string& text)
{
    int lines = 0;
    for (char c : text)
        lines += c == '\n';
    return lines;
}

// The first run of digits changed, so the file stays well formed.
std::string OneNumberChanged(std::string text)
{
    size_t at = text.find_first_of("123456789");
    text[at] = text[at] == '9' ? '8' : (char)(text[at] + 1);
    return text;
}

struct Window {
    VoskWindow* window = nullptr;
    Window()
    {
        const char* display = getenv("DISPLAY");
        if (display && *display)
            window = VoskGlOpen("track", 64, 64, VoskOpenFixedSize | 32, 0, 24, 0, 0);
        if (window)
            GlCapsProbe();
    }
    ~Window()
    {
        if (window) {
            ContextCachesFree();
            VoskGlClose(window);
        }
    }
};

TEST(TrackLoad, RavorireveWhole)
{
    TempDir logs;
    // Before the window's own lines set the log up.
    TestLog logging(logs / "log.txt");
    Window gl;
    if (!gl.window)
        return DisplayMissing("no display");
    Loaded track;
    DebugLevel = 1;
    ASSERT_EQ(track.Load("ravorireve"), 1);
    DebugLevel = 0;
    EXPECT_STREQ(TrackName.display, "ravorireve");

    // Start places and their gates, then the track's statues.
    EXPECT_GE(StartingGate.count, 8);
    EXPECT_EQ(FirstTrackStatue, StartingGate.count);
    for (int i = 0; i < StartingGate.count; ++i)
        EXPECT_EQ(StartingGate.places[i].statue, i);
    EXPECT_EQ(Statues.count, StartingGate.count + Lines(DataBytes("@ravorireve/statues")));
    // Billboards: the roost's, the starter's, the lap-board holder's, the
    // marshals', then the track's.
    EXPECT_EQ(StartFlagger.billboard, RoostBillboardCount);
    EXPECT_EQ(LapFlagger.billboard, RoostBillboardCount + 1);
    ASSERT_GE(Flaggers.count, 3);
    for (int i = 0; i < Flaggers.count; ++i)
        EXPECT_EQ(FlaggerAt(i)->billboard, RoostBillboardCount + 2 + i);
    EXPECT_EQ(FirstTrackBillboard, RoostBillboardCount + 2 + Flaggers.count);
    EXPECT_EQ(Billboards.count, FirstTrackBillboard + Lines(DataBytes("@ravorireve/billboards")));
    EXPECT_EQ(BillboardSides.count, 2 * Billboards.count);

    // The gates: laps of real gates with at least one gate that starts no
    // section; the marshals watch real gates.
    const TimingGatesBlock& g = TimingGates;
    EXPECT_GE(g.checkpointCount, 6);
    ASSERT_GT(g.firstLapGates, 0);
    ASSERT_GT(g.normalLapGates, 0);
    std::set<int> real;
    int noSection = 0;
    for (int i = 0; i < g.firstLapCount + g.normalLapCount; ++i) {
        if (g.lapList[i] < LapNoSection)
            real.insert(g.lapList[i]);
        noSection += g.lapList[i] >= LapNoSection;
    }
    EXPECT_GE(noSection, 1);
    for (int i = 0; i < Flaggers.count; ++i) {
        const Flagger* m = FlaggerAt(i);
        EXPECT_TRUE(real.count(m->checkpoints[0])) << i;
        EXPECT_NE(m->idleTexture, 0u);
        EXPECT_NE(m->alertTexture, 0u);
    }
    for (unsigned pose : StartFlagger.poses)
        EXPECT_NE(pose, 0u);
    for (unsigned board : LapFlagger.boards)
        EXPECT_NE(board, 0u);

    // Statues: every part loads; one model and shape file serve several;
    // one faces the viewer; one texture has a normal map.
    std::set<const void*> models;
    int facing = 0, mapped = 0;
    for (int i = FirstTrackStatue; i < Statues.count; ++i) {
        const Statue* s = StatueAt(i);
        ASSERT_NE(s->model, nullptr) << s->modelName;
        ASSERT_NE(s->shape, nullptr) << s->shapeName;
        EXPECT_NE(s->texture, 0u) << s->textureName;
        models.insert(s->model);
        facing += s->faceViewer != 0;
        mapped += s->normalMap != 0;
    }
    EXPECT_LT((int)models.size(), Statues.count - FirstTrackStatue);
    EXPECT_GE(facing, 1);
    EXPECT_GE(mapped, 1);
    // The gates' and the track's statues, each at its largest level, are
    // the figure the frame's bound was reckoned from; from any view they
    // are all drawn.
    int64_t largest = 0;
    for (int i = 0; i < Statues.count; ++i) {
        int32_t most = 0;
        for (const ModelPart* level = StatueAt(i)->model; level; level = level->nextLod) {
            int32_t triangles = 0;
            for (const ModelPart* part = level; part; part = part->next)
                triangles += part->triangleCount;
            most = std::max(most, triangles);
        }
        largest += most;
    }
    EXPECT_EQ(largest, 5496);
    const StatueView everywhere{};  // no half extents: everything is in view
    std::vector<int32_t> chosen;
    StatuesChoose(everywhere, everywhere.eye, 100, StatueFrameTriangleMax, &chosen);
    EXPECT_EQ((int)chosen.size(), Statues.count);
    int tinted = 0;
    for (int i = FirstTrackBillboard; i < Billboards.count; ++i) {
        const Billboard* b = BillboardAt(i);
        EXPECT_NE(b->texture, 0u) << b->textureName;
        tinted += b->tint[0] != 255 || b->tint[1] != 255 || b->tint[2] != 255;
    }
    EXPECT_GE(tinted, 1);
    int listed = 0;
    for (auto& row : ObjectGrid)
        for (DynArray& cell : row)
            listed += cell.count;
    EXPECT_GE(listed, Statues.count);

    VoskLog(nullptr);
    const std::string log = ReadWholeFile(logs / "log.txt");
    char found[128];
    snprintf(found, sizeof found, "Found %d timing gates, first lap has %d gates, normal lap has %d",
             g.checkpointCount, g.firstLapCount, g.normalLapCount);
    EXPECT_NE(log.find(found), std::string::npos);
    EXPECT_NE(log.find("Loading '@ravorireve'"), std::string::npos);
    EXPECT_NE(log.find("bytes texture memory used after statue creation"), std::string::npos);

    TrackFree();
}

// The digest is the files that decide the race, in order, each distinct
// statue shape once.
TEST(TrackLoad, DigestCoversTheRaceFiles)
{
    Loaded track;
    ASSERT_EQ(track.Load("ravorireve"), 1);
    const std::string base = track.Hex();
    Ripemd160Context expected;
    Ripemd160Init(&expected);
    for (const char* name :
         {"terrain.hf", "terrain.png", "texturelist", "tilemap", "tileinfo", "timing_gates", "statues"}) {
        std::string bytes = DataBytes(std::string("@ravorireve/") + name);
        Ripemd160Update(&expected, bytes.data(), bytes.size());
    }
    std::vector<std::string> shapes;
    for (int i = 0; i < Statues.count; ++i)
        if (const ShapeSet* shape = StatueAt(i)->shape)
            if (std::find(shapes.begin(), shapes.end(), ShapeName(shape)) == shapes.end())
                shapes.push_back(ShapeName(shape));
    EXPECT_GE(shapes.size(), 2u);
    EXPECT_LT(shapes.size(), (size_t)Statues.count);
    for (const std::string& shape : shapes) {
        std::string bytes = DataBytes(shape);
        Ripemd160Update(&expected, bytes.data(), bytes.size());
    }
    Ripemd160Final(&expected);
    char hex[41];
    DigestToHex(expected.digest, hex);
    EXPECT_EQ(base, hex);

    const struct {
        const char* file;
        bool counts;
    } cases[] = {
        {"timing_gates", true}, {"statues", true},  {"tileinfo", true},  {"lighting", false},
        {"billboards", false},  {"flaggers", false}, {"decals", false},
    };
    for (const auto& c : cases) {
        std::string original = DataBytes(std::string("@ravorireve/") + c.file);
        ASSERT_FALSE(original.empty()) << c.file;
        track.Override(c.file, OneNumberChanged(original));
        ASSERT_EQ(track.Load("ravorireve"), 1) << c.file;
        EXPECT_EQ(track.Hex() != base, c.counts) << c.file;
        track.Restore(c.file);
    }
    ASSERT_EQ(track.Load("ravorireve"), 1);
    EXPECT_EQ(track.Hex(), base);
}

TEST(TrackLoad, NamesFailureAndFree)
{
    Loaded track;
    // The track list's display name, else the folder's.
    char folder[] = "ravorireve", name[] = "Ravo Rive";
    char* folders[] = {folder};
    char* names[] = {name};
    {
        TrackListLent list(folders, names, 1);
        ASSERT_EQ(track.Load("ravorireve"), 1);
        EXPECT_STREQ(TrackName.display, "Ravo Rive");
    }
    int places = StartingGate.count;
    EXPECT_GT(places, 0);

    TrackFree();
    EXPECT_EQ(StartingGate.count, 0);
    EXPECT_EQ(Statues.count, 0);
    EXPECT_EQ(Billboards.count, 0);
    EXPECT_EQ(TimingGates.checkpoints, nullptr);
    EXPECT_EQ(TimingGates.lines.slots, nullptr);
    EXPECT_EQ(LensFlares.count, 0);
    EXPECT_EQ(ActiveTerrain->heights, nullptr);
    EXPECT_STREQ(TrackName.folder, "ravorireve");

    // A folder without "terrain.hf" fails and clears the names.
    std::filesystem::create_directories(track.dir.path / "user/Trelmo/nowhere");
    WriteWholeFile(track.dir / "user/Trelmo/nowhere/statues", "[1 0 1] 0 @tower.kw @tower.ppm @tower.shp\n");
    EXPECT_EQ(track.Load("nowhere"), 0);
    EXPECT_EQ(std::count(TrackDigest, TrackDigest + TrackDigestBytes, 0), (std::ptrdiff_t)TrackDigestBytes) << "no stale digest";
    EXPECT_EQ(TrackName.folder, nullptr);
    EXPECT_EQ(TrackName.display, nullptr);
    EXPECT_EQ(Statues.count, 0);
    EXPECT_EQ(Billboards.count, 0);
    EXPECT_EQ(StartingGate.count, 0);
}

} // namespace
