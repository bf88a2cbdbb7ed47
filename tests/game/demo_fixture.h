// Demo tests: a physics world over a flat field, the build's game data,
// the per-user folder in a temporary folder, the track list holding
// "ravorireve", no race, no demo open, offline.
#pragma once

#include "bike/net_connection.h"
#include "common/data_names.h"
#include "game/demo.h"
#include "game/race_outcome.h"
#include "game/race_state.h"
#include "game/rider_history.h"
#include "game/run_options.h"
#include "terrain/terrain_values.h"
#include "tests/bike/contact_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/track_list_lent.h"
#include "track/track_values.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

struct DemoTest : ContactTest {
    std::string playName;
    char trackFolder[16] = "ravorireve";
    char* trackFolders[1] = {trackFolder};
    std::optional<TrackListLent> list;

    void SetUp() override
    {
        ContactTest::SetUp();
        DataNamesReset();
        list.emplace(trackFolders, trackFolders, 1);
        TrackName.folder = trackFolder;
        for (RaceSlot& slot : RaceSlots)
            slot = {nullptr, SlotRemote};
        RaceClock = {};
        RaceLength = {};
        TimeTrial = {};
        NetConnection.socket = -1;
        PlayDemoName = nullptr;
    }
    void TearDown() override
    {
        DemoRecordClose();
        DemoPlaybackClose();
        DemoState = {};  // a name a test left pending with nothing recording
        NetConnection = {};  // offline, without a test's descriptions
        RiderHistoryClear();
        for (RaceSlot& slot : RaceSlots)
            slot.bike = nullptr;
        TrackName.folder = nullptr;
        list.reset();
        PlayDemoName = nullptr;
        DataNamesReset();
        ContactTest::TearDown();
    }
    // Writes bytes to a file of the test's and opens it for playback.
    int Play(const std::string& bytes)
    {
        playName = user / "play.zqdemo";
        WriteWholeFile(playName, bytes);
        PlayDemoName = playName.c_str();
        return DemoPlaybackOpen();
    }
    std::string UserFile(const std::string& name) { return ReadWholeFile(user / ("Trelmo/" + name)); }
};
