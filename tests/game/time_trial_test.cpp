// The time trial's lap change on "ravorireve" with real demo files in a
// temporary per-user folder. The gate logs are moved by the tests: with
// gate count F - 1 after a lap change, the lap line's crossing F - 1 is
// logged again as the rider's gate update of that tick would.
#include "game/time_trial.h"

#include "bike/bike_laps.h"
#include "bike/bike_setup.h"
#include "game/demo.h"
#include "game/race_state.h"
#include "game/run_options.h"
#include "tests/bike/track_fixture.h"
#include "track/timing_gates.h"
#include "track/track_values.h"
#include "tests/support/console_watch.h"
#include "tests/support/gzip_padded.h"
#include "tests/support/process_state.h"
#include "tests/support/save_temporaries.h"
#include "tests/support/track_list_lent.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <optional>
#include <cstdlib>
#include <string>

namespace {

struct TimeTrialTest : RavorireveTest {
    char trackFolder[16] = "ravorireve";
    char* trackFolders[1] = {trackFolder};
    std::optional<TrackListLent> list;
    int f = 0, l = 0;
    int32_t tick = 40000;

    void SetUp() override
    {
        // The physics fixture's per-user folder.
        RavorireveTest::SetUp();
        std::filesystem::create_directories(user / "Trelmo/ravorireve");
        list.emplace(trackFolders, trackFolders, 1);
        for (RaceSlot& slot : RaceSlots)
            slot = {nullptr, SlotRemote};
        Standings = {};
        TimeTrial = {1, 0, 0};
        PlayDemoName = nullptr;
        f = TimingGates.firstLapCount;
        l = TimingGates.normalLapCount;
        ASSERT_GE(f, 2);
        ASSERT_GE(l, 2);
        RaceSlots[0] = {BikeCreate("kx250f(2009)", 0, "7", nullptr, nullptr, nullptr, nullptr), SlotLocal};
        BikeSetGateCount(Rider(), f - 2);
        RaceClock.tick = tick;
    }
    void TearDown() override
    {
        DemoRecordClose();
        DemoPlaybackClose();
        RaceSlotsFreeAll();
        list.reset();
        TimeTrial = {};
        RavorireveTest::TearDown();
    }
    Bike* Rider() { return RaceSlots[0].bike; }
    std::string Ghost() { return ReadWholeFile(user / "Trelmo/ravorireve/fastlap.zqdemo"); }
    std::string Lap() { return ReadWholeFile(user / "Trelmo/ravorireve/lastlap.zqdemo"); }
    void WriteGhost(const std::string& bytes) { WriteWholeFile(user / "Trelmo/ravorireve/fastlap.zqdemo", bytes); }
    void WriteLap(const std::string& bytes) { WriteWholeFile(user / "Trelmo/ravorireve/lastlap.zqdemo", bytes); }
    // The bike completes a lap: its crossings F - 1 (the lap line, unless
    // missed) and on to F + L - 1, the last one ticks after the first.
    void RideLap(Bike* bike, int32_t ticks, bool missGate = false)
    {
        int noted = BikeCurrentLap(bike);
        if (BikeGateCount(bike) < f) {
            BikeSetGateCount(bike, f - 1);
            BikeLogGateTime(bike, f - 1, tick);
        }
        for (int i = f; i <= f + l - 1; ++i)
            BikeLogGateTime(bike, i, missGate && i == f ? -1 : tick + ticks * (i - f + 1) / l);
        BikeSetGateCount(bike, f + l);
        ASSERT_NE(BikeCurrentLap(bike), noted);
        tick += ticks;
        RaceClock.tick = tick;
    }
    // One lap change of the race tick around a lap ridden by the rider
    // (and the ghost, when given).
    void LapChange(int32_t riderTicks, bool missGate = false, int32_t ghostTicks = 0)
    {
        TimeTrialNotedLaps noted = TimeTrialNoteLaps();
        if (ghostTicks && RaceSlots[1].bike) {
            int32_t start = tick;
            RideLap(RaceSlots[1].bike, ghostTicks);
            tick = start;
        }
        if (riderTicks >= 0)
            RideLap(Rider(), riderTicks, missGate);
        TimeTrialLapChange(noted);
    }
    // A ghost in slot 1 at these gates, as the lap change would leave one.
    Bike* GhostRider(int gates)
    {
        RaceSlots[1] = {BikeCreate("kx250f(2009)", 1, "7", nullptr, nullptr, nullptr, nullptr), SlotRemote};
        BikeSetGateCount(RaceSlots[1].bike, gates);
        return RaceSlots[1].bike;
    }
};

TEST_F(TimeTrialTest, LapChanges)
{
    // The first lap change from the start with no ghost copies whatever
    // the lap file holds, even with no lap time.
    WriteLap("whatever the last lap was");
    LapChange(0);
    EXPECT_EQ(Ghost(), "whatever the last lap was");
    EXPECT_EQ(TimeTrial.lastLap, 0);
    EXPECT_EQ(TimeTrial.bestLap, 0);
    EXPECT_EQ(BikeGateCount(Rider()), f - 1) << "back before the lap line";
    EXPECT_NE(DemoState.recording, nullptr) << "the next lap is recorded";
    EXPECT_EQ(RaceSlots[1].bike, nullptr) << "an unreadable ghost rides nowhere";

    // A lap of 20 s with no ghost riding beats the ghost and is kept.
    LapChange(2560);
    EXPECT_EQ(TimeTrial.lastLap, 2560);
    EXPECT_EQ(TimeTrial.bestLap, 2560);
    std::string kept = Ghost();
    EXPECT_EQ(kept.substr(0, 5), "ZQ05 ") << "the recorded lap";
    ASSERT_NE(RaceSlots[1].bike, nullptr) << "the ghost rides";

    // A faster lap ending while the ghost has as many gates is not kept,
    // but is the best; a slower one does not lower the best.
    Bike* ghost = RaceSlots[1].bike;
    BikeSetGateCount(ghost, f + l);
    LapChange(2000);
    EXPECT_EQ(TimeTrial.lastLap, 2000);
    EXPECT_EQ(TimeTrial.bestLap, 2000);
    EXPECT_EQ(Ghost(), kept) << "the ghost was level";

    // A lap with a missed gate has no time and never replaces the ghost.
    LapChange(1500, true);
    EXPECT_EQ(TimeTrial.lastLap, 0);
    EXPECT_EQ(TimeTrial.bestLap, 2000);
    EXPECT_EQ(Ghost(), kept);

    // A slower lap ahead of a slower ghost is kept as the ghost; the best stays.
    ASSERT_NE(RaceSlots[1].bike, nullptr);
    BikeSetGateCount(RaceSlots[1].bike, f);
    DemoRecordTick();
    LapChange(2400);
    EXPECT_EQ(TimeTrial.lastLap, 2400);
    EXPECT_EQ(TimeTrial.bestLap, 2000) << "only a shorter lap is the best";
    EXPECT_NE(Ghost(), kept);
}

TEST_F(TimeTrialTest, TheGhostsLapsLowerTheBest)
{
    TimeTrial.bestLap = 3000;
    GhostRider(f - 1);
    LapChange(-1, false, 2800);
    EXPECT_EQ(TimeTrial.bestLap, 2800);
    ASSERT_NE(RaceSlots[1].bike, nullptr) << "no lap change of the rider";
    BikeSetGateCount(RaceSlots[1].bike, f - 1);
    LapChange(-1, false, 2900);
    EXPECT_EQ(TimeTrial.bestLap, 2800);
}

TEST_F(TimeTrialTest, WithoutCheckpointsOnlyTheSlotsEmpty)
{
    WriteLap("a lap");
    GhostRider(f - 1);
    RaceSlots[5] = {BikeCreate("kx250f(2009)", 5, "9", nullptr, nullptr, nullptr, nullptr), SlotRobot};
    // Without checkpoints no lap is counted: a lap other than the noted one.
    int32_t checkpoints = TimingGates.checkpointCount;
    TimingGates.checkpointCount = 0;
    TimeTrialLapChange({1, 1});
    TimingGates.checkpointCount = checkpoints;
    EXPECT_EQ(RaceSlots[1].bike, nullptr);
    EXPECT_EQ(RaceSlots[5].bike, nullptr);
    EXPECT_EQ(RaceSlots[5].controller, SlotRemote);
    EXPECT_NE(RaceSlots[0].bike, nullptr);
    EXPECT_EQ(TimeTrial.lastLap, 0);
    EXPECT_FALSE(std::filesystem::exists(user / "Trelmo/ravorireve/fastlap.zqdemo"));
    EXPECT_EQ(Lap(), "a lap") << "nothing recorded";
}

TEST_F(TimeTrialTest, TheGhostRidesFromTheLapLine)
{
    LapChange(0);  // from the start: no lap file, no ghost
    EXPECT_FALSE(std::filesystem::exists(user / "Trelmo/ravorireve/fastlap.zqdemo"));
    ASSERT_NE(DemoState.recording, nullptr);
    // The lap recorded from the lap line on, the rider moving along x.
    // Clear of the ground, which a posed bike would be lifted above.
    const dReal* p = dBodyGetPosition(BikeFrameBody(Rider()));
    BikeTranslate(Rider(), 100, (float)(TerrainHeightAt(terrain, (float)p[0] + 100, (float)p[2] + 50) + 6 - p[1]), 50);
    const double start[3] = {p[0], p[1], p[2]};
    for (int t = 0; t < 64; ++t) {
        DemoRecordTick();
        BikeTranslate(Rider(), 0.25f, 0, 0);
    }
    LapChange(2560);
    ASSERT_NE(RaceSlots[1].bike, nullptr);
    EXPECT_EQ(RaceSlots[1].controller, SlotRemote);
    EXPECT_STREQ(BikeNumber(RaceSlots[1].bike), "7");
    EXPECT_EQ(BikeGateCount(RaceSlots[1].bike), f - 1);
    EXPECT_EQ(BikeGateCount(Rider()), f - 1);
    EXPECT_EQ(DemoState.riderCount, 1);
    DemoPlaybackTick();
    const dReal* g = dBodyGetPosition(BikeFrameBody(RaceSlots[1].bike));
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(g[i], start[i], 0.05) << "the ghost starts where the lap did, axis " << i;
    EXPECT_EQ(Standings.count, 2);
}

TEST_F(TimeTrialTest, AFailedCopyLeavesTheOldGhostWhole)
{
    WriteGhost(std::string(100, 'g'));
    WriteLap(std::string(8000, 'l'));
    {
        FileSizeLimit full(4096);
        ASSERT_TRUE(full.set);
        EXPECT_EQ(TimeTrialCopyLap("@ravorireve/lastlap.zqdemo", "@ravorireve/fastlap.zqdemo"), 0);
    }
    EXPECT_EQ(Ghost(), std::string(100, 'g'));
    EXPECT_EQ(SaveLeftoversIn(user / "Trelmo/ravorireve"), 0);
    EXPECT_EQ(TimeTrialCopyLap("@ravorireve/lastlap.zqdemo", "@ravorireve/fastlap.zqdemo"), 1);
    EXPECT_EQ(Ghost(), std::string(8000, 'l'));
    EXPECT_EQ(TimeTrialCopyLap("@ravorireve/nolap.zqdemo", "@ravorireve/fastlap.zqdemo"), 0);
    EXPECT_EQ(Ghost(), std::string(8000, 'l')) << "a missing lap file copies nothing";
}

// Lap and ghost files as short gzip members past their bound: a ghost
// counts as none, so whatever lap there is replaces it; a lap is not copied.
TEST_F(TimeTrialTest, LapFilesPastTheirBound)
{
    struct Case {
        const char* packed;  // the file given only as a gzip member past the bound
        std::string ghost;   // the ghost file after the lap change
    };
    const Case cases[] = {
        {"fastlap.zqdemo", "a lap"},
        {"lastlap.zqdemo", "<none>"},
    };
    std::string folder = user / "Trelmo/ravorireve/";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.packed);
        for (const char* file : {"fastlap.zqdemo", "lastlap.zqdemo", "fastlap.zqdemo.gz", "lastlap.zqdemo.gz"})
            std::filesystem::remove(folder + file);
        if (strcmp(c.packed, "fastlap.zqdemo") == 0)
            WriteLap("a lap");
        WriteWholeFile(folder + c.packed + ".gz", GzipPadded("ZQ05 1 0 0 1792\nravorireve\n", DemoLapFileBytesMax + 1));
        ConsoleWatch console;
        LapChange(0);
        EXPECT_TRUE(console.Printed("'@ravorireve/" + std::string(c.packed) + "' is larger than 67108864 bytes"));
        EXPECT_EQ(std::filesystem::exists(folder + "fastlap.zqdemo") ? Ghost().substr(0, 16) : "<none>", c.ghost);
        DemoRecordClose();
    }
}

}  // namespace
