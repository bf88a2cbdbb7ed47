// What the track tests share: empty search folders in a temporary folder,
// a small sloping ground as the active terrain, and fresh object lists.
#pragma once

#include "track/object_grid.h"
#include "track/timing_gates.h"
#include "track/track_objects.h"

#include "common/console.h"
#include "common/data_names.h"
#include "media/shapes.h"
#include "terrain/terrain.h"
#include "tests/support/search_folders.h"
#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

struct TrackFixture {
    TempDir dir;
    TestSearchFolders search{dir / "user", (dir / "data").c_str()};
    TrackFixture()
    {
        std::filesystem::create_directories(dir.path / "data");
        // 9 x 9 samples 8 ft apart (extent 64), rising 0.5 ft per foot towards +x.
        TerrainAllocate(ActiveTerrain, 2, 8.0f);
        int s = ActiveTerrain->samplesPerSide;
        for (int j = 0; j < s; ++j)
            for (int i = 0; i < s; ++i)
                ActiveTerrain->heights[j * s + i] = 4.0f * (float)i;
        TrackObjectsCreate();
        ObjectGridCreate();
        FirstTrackStatue = FirstTrackBillboard = 0;
        ConsoleClear();
    }
    ~TrackFixture()
    {
        TimingGatesFree();
        ObjectGridFree();
        TrackObjectsFree();
        TerrainRelease(ActiveTerrain);
    }
    // A file in the program's data folder; its data name is "@" + name.
    std::string Data(const std::string& name, const std::string& text)
    {
        std::filesystem::create_directories((dir.path / "data" / name).parent_path());
        WriteWholeFile(dir / ("data/" + name), text);
        return "@" + name;
    }
    // What a writer left in the per-user folder.
    std::string Written(const std::string& name) { return ReadWholeFile(dir / ("user/Trelmo/" + name)); }
};

inline int ConsoleLinesWith(const char* text)
{
    int found = 0;
    for (const auto& line : ConsoleRing.lines)
        found += strstr(line, text) != nullptr;
    return found;
}

// A shape of one sphere of radius r at the origin.
inline std::string ShapeOfRadius(float r) { return "1\n0 0 0 " + std::to_string(r) + " 0.5 20000 2000\n"; }
