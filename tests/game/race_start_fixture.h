// Races started as the game starts them, without a window, over the bike
// tests' physics world with TRELMO_PHYSICS_THREADS workers: the build's
// data and track list, and everything a race start made freed again.
#pragma once

#include "bike/physics_threads.h"
#include "common/console.h"
#include "common/data_names.h"
#include "game/race_start.h"
#include "game/race_state.h"
#include "game/track_list.h"
#include "settings/settings_store.h"
#include "terrain/terrain.h"
#include "terrain/terrain_values.h"
#include "tests/bike/bike_fixture.h"
#include "tests/ui/settings_fixture.h"
#include "track/track_load.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

struct RaceStartTest : PhysicsTest {
    StoreSnapshot store;  // the track choice over this list, the lineup
    void SetUp() override
    {
        PhysicsTest::SetUp();
        PhysicsThreadsStart(PhysicsWorld, PhysicsThreadCount());
        DataNamesReset();
        ASSERT_GT(TrackListBuild(), 0);
        TrackChoiceFill();
        // The lineup as start-up leaves it: one robot.
        RaceStateReset(0);
        RaceClock = {};
        TrackName = {};
    }
    void TearDown() override
    {
        RaceSlotsFreeAll();
        TrackUnload();
        DataNamesReset();
        PhysicsThreadsStop();
        PhysicsTest::TearDown();
    }
    // The "Track" choice on a listed folder.
    static bool TrackChoose(const char* folder)
    {
        TrackChoiceSelect(folder);
        int index = SettingsStore.trackChoice.index;
        return index >= 0 && index < TrackList.count && strcmp(TrackList.folders[index], folder) == 0;
    }
    static std::string ConsoleText()
    {
        std::string text;
        for (const auto& line : ConsoleRing.lines)
            if (line[0])
                text += std::string(line) + "\n";
        return text;
    }
    static bool ConsoleHas(const char* part) { return ConsoleText().find(part) != std::string::npos; }
};
