// Race tests without a window: bike records whose gate logs the tests
// write, in rider slots of their own, on a lap list of F = 3 and L = 4
// entries, with the per-user folder in a temporary folder.
#pragma once

#include "bike/bike.h"
#include "bike/bike_info.h"
#include "bike/bike_laps.h"
#include "common/data_names.h"
#include "game/race_outcome.h"
#include "game/race_results.h"
#include "terrain/terrain_values.h"
#include "tests/support/search_folders.h"
#include "tests/support/temp_dir.h"
#include "track/timing_gates.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

struct RaceFixture : ::testing::Test {
    TempDir user, home;
    std::optional<TestSearchFolders> search;
    std::vector<std::unique_ptr<Bike>> bikes;

    void SetUp() override
    {
        search.emplace(user.path.string(), home.path.c_str());
        TimingGates.checkpointCount = 5;
        TimingGates.firstLapCount = 3;
        TimingGates.normalLapCount = 4;
        RaceClock = {};
        RaceClock.laps = 100;
        RaceLength = {};
        Standings = {};
        FinalStandings = {};
        ResultsFinal = 0;
        for (RaceSlot& slot : RaceSlots)
            slot = {nullptr, SlotRemote};
    }
    void TearDown() override
    {
        for (RaceSlot& slot : RaceSlots)
            slot.bike = nullptr;
        for (auto& bike : bikes)
            DynArrayFree(&bike->gateLog);
        search.reset();
    }
    // A bike in the slot that crossed gates at these ticks (-1 missed).
    Bike* Rider(int slot, const std::vector<int32_t>& ticks, const char* number = "1",
                const char* model = "kx250f(2009)", int controller = SlotRobot)
    {
        auto bike = std::make_unique<Bike>();
        bike->parameters = *BikeInfoFind(model);
        DynArrayCreate(&bike->gateLog, sizeof(int32_t));
        strncpy(bike->number, number, BikeNumberLength);
        for (size_t i = 0; i < ticks.size(); ++i)
            BikeLogGateTime(bike.get(), (int)i, ticks[i]);
        BikeSetGateCount(bike.get(), (int)ticks.size());
        RaceSlots[slot] = {bike.get(), controller};
        bikes.push_back(std::move(bike));
        return bikes.back().get();
    }
};
