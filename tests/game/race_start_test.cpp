// Race start and race leave on the generated tracks, without a window:
// the start-up race, the lineup's riders on the gate, the time trial, and
// free practice on the small flat track.
#include "tests/game/race_start_fixture.h"

#include "bike/bike_collide.h"
#include "bike/bike_laps.h"
#include "bike/bike_setup.h"
#include "common/data_file.h"
#include "game/race_leave.h"
#include "game/race_outcome.h"
#include "game/robot_roster.h"
#include "game/run_options.h"
#include "media/texture.h"
#include "robots/auto_pilot_personality.h"
#include "settings/bike_names.h"
#include "track/timing_gates.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The bike stands where it first came free: a quarter foot lower it
// touches the ground (or it stands on the grid sample itself).
void ExpectFirstFreeHeight(Bike* bike, const char* what)
{
    ASSERT_EQ(BikeTerrainContacts(bike), 0) << what;
    BikeTranslate(bike, 0, -0.25f, 0);
    EXPECT_EQ(BikeTerrainContacts(bike), 1) << what;
    BikeTranslate(bike, 0, 0.25f, 0);
    dJointGroupEmpty(ContactGroup);
}

int Riders()
{
    int n = 0;
    for (const RaceSlot& slot : RaceSlots)
        n += slot.bike != nullptr;
    return n;
}

} // namespace

// The race --track starts at once: seed 0 puts roster entry 48 ("68", a
// kx250f of the old name) on the gate, drops it at 1894, and a second start
// from the same tick does the same.
TEST_F(RaceStartTest, TheStartUpRaceSeatsEntry48AndRepeatsFromTheSameTick)
{
    ASSERT_TRUE(TrackChoose("ravorireve"));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        RaceClock.tick = 0;
        ConsoleClear();
        RaceStart(Lineup, 0, 0, 0, 1000, 0);
        ASSERT_STREQ(TrackName.folder, "ravorireve");
        EXPECT_EQ(Riders(), 1);
        Bike* bike = RaceSlots[0].bike;
        ASSERT_NE(bike, nullptr);
        EXPECT_EQ(RaceSlots[0].controller, SlotRobot);
        EXPECT_STREQ(bike->number, "68");
        EXPECT_STREQ(BikeModelName(bike), "kx250f(2008)");
        EXPECT_STREQ(AutoPilotPersonality[bike->personality].name, "velmo");
        EXPECT_EQ(RaceClock.tick, 0);
        EXPECT_EQ(RaceClock.startTick, 1894);
        EXPECT_EQ(RaceClock.startSequenceTick, 640);
        EXPECT_EQ(RaceClock.laps, 1000);
        EXPECT_EQ(RaceClock.halfwayLap, 500);
        EXPECT_EQ(TimeTrial.active, 0);
        EXPECT_EQ(ViewedSlot, 0);
        EXPECT_EQ(Standings.count, 1);
        EXPECT_EQ(ResultsFinal, 0);
        ASSERT_GT(StartingGate.count, 0);
        for (int place = 0; place < StartingGate.count; ++place)
            EXPECT_EQ(StartingGate.places[place].slat, 1.0f) << place;
        ExpectFirstFreeHeight(bike, "start place 0");
        EXPECT_TRUE(ConsoleHas(" MB texture memory used")) << ConsoleText();
        // The next race draws from the tick this one ended on.
        StartingGate.places[0].slat = 0.0f;
    }
    RunOptions.practice = 1;
    RaceClock.tick = 0;
    RaceStart(Lineup, 0, 0, 0, 5, 0);
    EXPECT_STREQ(AutoPilotPersonality[RaceSlots[0].bike->personality].name, "tester");
    EXPECT_EQ(RaceClock.laps, 5);
    EXPECT_EQ(RaceClock.halfwayLap, 3);
}

// The lineup's values become riders: the first Human is the local rider
// and the viewed slot, a later one is dropped, robots by stroke or by
// number, and no more robots than the roster holds.
TEST_F(RaceStartTest, TheLineupBecomesTheField)
{
    ASSERT_TRUE(TrackChoose("ravorireve"));
    SettingsStore.setup.bike.index = 0;
    static char number[RiderNumberMax + 1] = "7";
    SettingsStore.setup.number.buffer = number;

    int32_t lineup[RaceSlotCount] = {};
    lineup[3] = lineup[7] = LineupHuman;
    lineup[5] = LineupRobotNumbered + 42;
    RaceClock.tick = 0;
    RaceStart(lineup, 0, 0, 0, 3, 0);
    EXPECT_EQ(Riders(), 2);
    EXPECT_EQ(ViewedSlot, 3);
    ASSERT_NE(RaceSlots[3].bike, nullptr);
    EXPECT_EQ(RaceSlots[3].controller, SlotLocal);
    EXPECT_STREQ(RaceSlots[3].bike->number, "7");
    EXPECT_STREQ(BikeModelName(RaceSlots[3].bike), BikeModelOptions[0]);
    EXPECT_EQ(RaceSlots[7].bike, nullptr);
    EXPECT_EQ(RaceSlots[7].controller, SlotRemote);
    ASSERT_NE(RaceSlots[5].bike, nullptr);
    EXPECT_STREQ(RaceSlots[5].bike->number, "42");
    // The local rider's start spot is his frame where race start stood him.
    const dReal* frame = dBodyGetPosition(RaceSlots[3].bike->bodies[FrameBody]);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(StartSpot[k], (float)frame[k]);
    EXPECT_EQ(FalseStartPenalty, 0);
    EXPECT_TRUE(dBodyIsEnabled(RaceSlots[3].bike->bodies[FrameBody]));
    ExpectFirstFreeHeight(RaceSlots[3].bike, "slot 3");

    // Every gate asks for a two-stroke robot: the twenty 125s come first,
    // and the field stops at the roster's 80.
    for (int32_t& value : lineup)
        value = LineupRobotTwoStroke;
    RaceStart(lineup, 0, 0, 0, 3, 0);
    EXPECT_EQ(Riders(), RobotRosterCount);
    for (int slot = 0; slot < RobotRosterCount; ++slot) {
        ASSERT_NE(RaceSlots[slot].bike, nullptr) << slot;
        EXPECT_EQ(std::strstr(BikeModelName(RaceSlots[slot].bike), "125") != nullptr, slot < 20) << slot;
    }
    for (int slot = RobotRosterCount; slot < RaceSlotCount; ++slot)
        EXPECT_EQ(RaceSlots[slot].controller, SlotRemote) << slot;
    // No Human: the first taken gate is viewed.
    EXPECT_EQ(ViewedSlot, 0);
}

// A time trial: the local rider alone, the clock long past the drop, and
// the bike stood before the lap line as race leave stands it.
TEST_F(RaceStartTest, ATimeTrialStartsBeforeTheLapLine)
{
    ASSERT_TRUE(TrackChoose("ravorireve"));
    RaceStart(nullptr, 0, 0, 0, 1000, 0);
    EXPECT_EQ(TimeTrial.active, 1);
    EXPECT_EQ(RaceClock.tick, 38400);
    EXPECT_EQ(Riders(), 1);
    ASSERT_NE(RaceSlots[0].bike, nullptr);
    EXPECT_EQ(RaceSlots[0].controller, SlotLocal);
    EXPECT_EQ(ViewedSlot, 0);
    int first = TimingGates.firstLapCount;
    ASSERT_GT(first, 0);
    EXPECT_EQ(BikeGateCount(RaceSlots[0].bike), first >= 2 ? first - 2 : 0);
    ExpectFirstFreeHeight(RaceSlots[0].bike, "lap line");
}

// Race leave on the small flat track whose first lap has one entry: the
// others go, and the bike stands at entry 0's checkpoint facing through
// it, with no gate counted.
TEST_F(RaceStartTest, RaceLeaveStandsTheBikeAtTheOnlyFirstLapEntry)
{
    std::filesystem::create_directories(user / "Trelmo/testflat");
    WriteWholeFile(user / "Trelmo/testflat/timing_gates",
                   "checkpoints:\n16 [300 5 200] [1 0 0]\n16 [200 5 300] [0 0 1]\n"
                   "firstlap:\n0\nnormallap:\n1 0\n");
    ASSERT_TRUE(TrackChoose("testflat"));
    int32_t lineup[RaceSlotCount] = {LineupHuman, LineupRobot, LineupRobot};
    RaceStart(lineup, 0, 0, 0, 3, 0);
    ASSERT_EQ(TimingGates.firstLapCount, 1);
    ASSERT_EQ(Riders(), 3);
    Bike* bike = RaceSlots[0].bike;
    BikeSetGateCount(bike, 4);
    TimeTrial.lastLap = 900;

    RaceLeave();
    EXPECT_EQ(Riders(), 1);
    EXPECT_EQ(RaceSlots[1].controller, SlotRemote);
    EXPECT_EQ(RaceSlots[0].bike, bike);
    EXPECT_EQ(BikeGateCount(bike), 0);
    EXPECT_EQ(TimeTrial.lastLap, 0);
    // Facing along the checkpoint's direction (+x): turned by -pi/2.
    const dReal* r = dBodyGetRotation(bike->bodies[FrameBody]);
    EXPECT_NEAR(r[2], std::sin(-M_PI / 2), 1e-6);
    const dReal* p = dBodyGetPosition(bike->bodies[FrameBody]);
    EXPECT_LT(std::hypot(p[0] - 300, p[2] - 200), 4.0);
    EXPECT_GT(p[1], 5.0);
    ExpectFirstFreeHeight(bike, "checkpoint 0");
    EXPECT_EQ(Standings.count, 1);
}

// Names from a demo header or a server pass only as one of the listed
// folders.
TEST_F(RaceStartTest, OnlyListedTracksAreAccepted)
{
    struct Case {
        const char* name;
        bool accepted;
    };
    const Case cases[] = {{"ravorireve", true}, {"testflat", true}, {"Ravorireve", false},
                          {"../ravorireve", false}, {"ravorireve/", false}, {"", false}, {nullptr, false}};
    for (const Case& c : cases) {
        const char* folder = RaceTrackAccept(c.name);
        EXPECT_EQ(folder != nullptr, c.accepted) << (c.name ? c.name : "null");
        if (folder) {
            EXPECT_STREQ(folder, c.name);
        }
    }
}

// A track that does not load ends race start with no track and no riders.
TEST_F(RaceStartTest, ATrackThatDoesNotLoadLeavesTheTitle)
{
    ASSERT_TRUE(TrackChoose("ravorireve"));
    RaceStart(Lineup, 0, 0, 0, 3, 0);
    ASSERT_EQ(Riders(), 1);
    static char missing[] = "nosuchtrack";
    char* listed = TrackList.folders[SettingsStore.trackChoice.index];
    TrackList.folders[SettingsStore.trackChoice.index] = missing;
    RaceStart(Lineup, 0, 0, 0, 3, 0);
    TrackList.folders[SettingsStore.trackChoice.index] = listed;
    EXPECT_EQ(TrackName.folder, nullptr);
    EXPECT_EQ(Riders(), 0);
}

// Stuck in the ground for good (the highest sample no longer what the
// ground holds), a bike is lifted no further than 20 ft over it.
TEST_F(RaceStartTest, TheLiftStopsOverTheHighestSample)
{
    ASSERT_TRUE(TrackChoose("testflat"));
    RaceStart(Lineup, 0, 0, 0, 3, 0);
    Bike* bike = RaceSlots[0].bike;
    ASSERT_NE(bike, nullptr);
    EXPECT_EQ(RaceBikePlace(bike, 256, 256, 0), 1);
    // A wall of ground around the one sample the bike starts from.
    Terrain* terrain = ActiveTerrain;
    int s = terrain->samplesPerSide;
    std::vector<float> kept(terrain->heights, terrain->heights + (size_t)s * (size_t)s);
    for (int i = 0; i < s * s; ++i)
        terrain->heights[i] = 1000.0f;
    int at = (int)(256 / terrain->spacing);
    terrain->heights[at * s + at] = 5.0f;
    ASSERT_EQ(terrain->maxHeight, 5.0f);
    EXPECT_EQ(RaceBikePlace(bike, 256, 256, 0), 0);
    float lifted = (float)dBodyGetPosition(bike->bodies[FrameBody])[1];
    std::copy(kept.begin(), kept.end(), terrain->heights);
    BikeResetPose(bike);
    BikeTranslate(bike, 256, 5.0f + 20.0f, 256);
    EXPECT_FLOAT_EQ(lifted, (float)dBodyGetPosition(bike->bodies[FrameBody])[1]);
    dJointGroupEmpty(ContactGroup);
}

// A start sample far below the rest of the ground, where a quarter-foot
// step no longer moves a float: the lift still ends, at the top.
TEST_F(RaceStartTest, TheLiftEndsFromFarBelow)
{
    ASSERT_TRUE(TrackChoose("testflat"));
    RaceStart(Lineup, 0, 0, 0, 3, 0);
    Bike* bike = RaceSlots[0].bike;
    ASSERT_NE(bike, nullptr);
    Terrain* terrain = ActiveTerrain;
    int s = terrain->samplesPerSide;
    std::vector<float> kept(terrain->heights, terrain->heights + (size_t)s * (size_t)s);
    float keptMax = terrain->maxHeight;
    for (int i = 0; i < s * s; ++i)
        terrain->heights[i] = 1000.0f;
    int at = (int)(256 / terrain->spacing);
    terrain->heights[at * s + at] = -2147483648.0f;
    terrain->maxHeight = 1000.0f;
    RaceBikePlace(bike, 256, 256, 0);
    float lifted = (float)dBodyGetPosition(bike->bodies[FrameBody])[1];
    std::copy(kept.begin(), kept.end(), terrain->heights);
    terrain->maxHeight = keptMax;
    BikeResetPose(bike);
    BikeTranslate(bike, 256, 1000.0f + 20.0f, 256);
    EXPECT_FLOAT_EQ(lifted, (float)dBodyGetPosition(bike->bodies[FrameBody])[1]);
    dJointGroupEmpty(ContactGroup);
}
