// A batch of robot races on ravorireve, one per skill, as the game runs
// them: the generated lines carry the robots fast enough on the straights
// that the automatic shifting leaves first gear, without more crashes.
// The counts go to the test's output for comparing tunings.
#include "tests/game/race_start_fixture.h"

#include "game/race_tick.h"
#include "track/timing_gates.h"

#include <cstdio>

namespace {

using RobotBatch = RaceStartTest;

struct BatchCount {
    long ticks = 0, aboveFirst = 0;
    int crashes = 0, finished = 0;
};

BatchCount BatchRace(int skill, int robots)
{
    int32_t lineup[RaceSlotCount] = {};
    for (int s = 0; s < robots; ++s)
        lineup[s] = LineupRobotNumbered + 20 + s;
    RaceClock.tick = 0;
    RaceStart(lineup, 0, 0, 0, 1, skill);
    BatchCount count;
    std::vector<int> wasCrashed((size_t)robots, 0);
    bool all = false;
    for (int t = 0; t < 128 * 600 && !all; ++t) {
        RaceTick();
        all = true;
        for (int s = 0; s < robots; ++s) {
            const Bike* bike = RaceSlots[s].bike;
            if (!bike)
                continue;
            all = all && bike->finished;
            if (bike->finished || RaceClock.tick < RaceClock.startTick)
                continue;
            int crashed = bike->crashTimer > 0;
            count.crashes += crashed && !wasCrashed[(size_t)s];
            wasCrashed[(size_t)s] = crashed;
            if (!crashed) {
                count.ticks++;
                count.aboveFirst += bike->gear > 0;
            }
        }
    }
    for (int s = 0; s < robots; ++s)
        count.finished += RaceSlots[s].bike && RaceSlots[s].bike->finished;
    return count;
}

// One skill a test, so the three batches run side by side.
struct RobotBatchSkill : RobotBatch, testing::WithParamInterface<int> {};

TEST_P(RobotBatchSkill, RobotsLeaveFirstGearOnTheStraightsWithoutCrashingMore)
{
    ASSERT_TRUE(TrackChoose("ravorireve"));
    constexpr int Robots = 6;
    const char* names[] = {"novice", "amateur", "expert"};
    int skill = GetParam();
    BatchCount count = BatchRace(skill, Robots);
    double share = count.ticks ? (double)count.aboveFirst / (double)count.ticks : 0;
    printf("%s: %d of %d finished, %d crashes, %.1f %% of riding above first gear\n", names[skill], count.finished,
           Robots, count.crashes, 100 * share);
    EXPECT_EQ(count.finished, Robots) << names[skill];
    EXPECT_GT(share, 0.15) << names[skill];
    // The lines' last tuning rode this batch without a crash.
    EXPECT_LE(count.crashes, 1) << names[skill];
}

INSTANTIATE_TEST_SUITE_P(Skills, RobotBatchSkill, testing::Values(RaceNovice, RaceAmateur, RaceExpert));

} // namespace
