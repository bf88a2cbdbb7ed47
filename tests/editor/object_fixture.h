// The editor fixture with the track's object lists made empty, so the
// object tools work on records a test puts there; the search folders are
// empty ones, so the names the records give load nothing. Timing gates are the
// test's own arrays, lent to the lap lists and taken back at the end.
#pragma once

#include "tests/editor/editor_fixture.h"

#include "common/data_names.h"
#include "editor/object_tools.h"
#include "tests/support/search_folders.h"
#include "tests/support/temp_dir.h"
#include "terrain/decals.h"
#include "track/object_grid.h"
#include "track/timing_gates.h"
#include "track/track_objects.h"

#include <optional>
#include <vector>

struct ObjectTest : EditorTest {
    std::vector<Checkpoint> gates;
    std::vector<int32_t> laps;
    TempDir home;
    std::optional<TestSearchFolders> search;
    void SetUp() override
    {
        search.emplace(home.path.string(), home.path.c_str());
        EditorTest::SetUp();
        TrackObjectsCreate();
        ObjectGridCreate();
        FirstTrackStatue = FirstTrackBillboard = 0;
        DecalListsCreate(t);
    }
    void TearDown() override
    {
        TimingGates = {};
        DecalNamesFree(t);
        ObjectGridFree();
        TrackObjectsFree();
        EditorTest::TearDown();
        search.reset();
    }
    void Mode(int mode) { Editor.mode = mode; }
    // Press at world (x, z), then held ticks at each further point, release.
    void Drag(std::initializer_list<std::pair<float, float>> points)
    {
        auto p = points.begin();
        MouseAtWorld(p->first, p->second);
        EditorKey((int)EditorTestLeft, 1);
        for (++p; p != points.end(); ++p) {
            MouseAtWorld(p->first, p->second);
            EditorUpdate();
        }
        EditorKey((int)EditorTestLeft, 0);
    }
    void Click(float x, float z) { Drag({{x, z}}); }
    // A key with the mouse at world (x, z).
    int KeyAt(int key, float x, float z)
    {
        MouseAtWorld(x, z);
        return EditorKey(key, 1);
    }
    // Gate A = (ax, az), direction (dx, dz), radius L.
    static Checkpoint Gate(float ax, float az, float dx, float dz, float radius)
    {
        Checkpoint c{};
        c.point[0] = ax, c.point[2] = az, c.direction[0] = dx, c.direction[2] = dz, c.radius = radius;
        return c;
    }
    void GatesLend(std::vector<Checkpoint> g, std::vector<int32_t> first = {}, std::vector<int32_t> normal = {})
    {
        gates = std::move(g);
        laps = first;
        laps.insert(laps.end(), normal.begin(), normal.end());
        TimingGates.checkpoints = gates.data();
        TimingGates.checkpointCount = (int32_t)gates.size();
        TimingGates.lapList = laps.empty() ? nullptr : laps.data();
        TimingGates.firstLapCount = (int32_t)first.size();
        TimingGates.normalLapCount = (int32_t)normal.size();
        for (int32_t e : first)
            TimingGates.firstLapGates += e < LapNoSection;
        for (int32_t e : normal)
            TimingGates.normalLapGates += e < LapNoSection;
    }
    static int Billboard(float x, float z, float size = 1, float size2 = 1, const char* name = "@tree.png")
    {
        return BillboardCreate(x, 0, z, size, size2, name);
    }
    static int Statue(float x, float z, float heading = 0, const char* texture = "@hay.png")
    {
        return StatueCreate(x, 0, z, heading, "@hay.kw", texture, nullptr);
    }
    // A decal of picture p (1, 2 ...: distinct fake images) of size 2.
    int Decal(float x, float z, float angle = 0, int p = 1)
    {
        ::Decal d{};
        d.pixels = PictureBytes + p;
        d.texture = (unsigned int)p;
        d.x = x, d.z = z, d.angle = angle, d.size = 2, d.aspect = 1;
        int i = DecalAppend(t, d, "@mud.png");
        DecalInsert(t, i);
        return i;
    }
    ::Decal& DecalRecord(int i) { return *(::Decal*)DynArrayAt(&t->decals, i); }
    int DecalCount() const { return t->decals.count; }
    static inline unsigned char PictureBytes[8];
};
