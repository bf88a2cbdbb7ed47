// Robots on the generated track "ravorireve", started by race start and
// driven by the race tick as the game drives them.
#include "tests/game/race_start_fixture.h"

#include "game/race_tick.h"
#include "robots/auto_pilot.h"
#include "robots/line_memory.h"
#include "track/timing_gates.h"

#include <cmath>
#include <vector>

namespace {

using PilotRace = RaceStartTest;

float DistanceXZ(const float a[3], const dReal* b)
{
    float dx = a[0] - (float)b[0], dz = a[2] - (float)b[2];
    return std::sqrt(dx * dx + dz * dz);
}

// The start-up race's robot, given a line of its own straight down the
// start chute: it holds on the gate until the drop, then leaves it and
// rides the line to its end without needing recovery, and stops there.
TEST_F(PilotRace, TheStartUpRobotLeavesTheGateAndRides)
{
    ASSERT_TRUE(TrackChoose("ravorireve"));
    RaceStateReset(0);
    RaceClock.tick = 0;
    RaceStart(Lineup, 0, 0, 0, 1000, 0);
    Bike* bike = RaceSlots[0].bike;
    ASSERT_NE(bike, nullptr);
    ASSERT_EQ(RaceSlots[0].controller, SlotRobot);
    ASSERT_TRUE(LineMemoryExists());
    const dReal* frame = dBodyGetPosition(bike->bodies[FrameBody]);
    float start[3] = {(float)frame[0], (float)frame[1], (float)frame[2]};

    LineMemoryClear();
    std::vector<LinePoint> points;
    for (int k = 0; k < 16; k++)
        points.push_back({start[0], start[1], start[2] - 10.0f - 7.5f * (float)k, 25, 0});
    LineSlot* slots = LineSectionSlots(0);
    slots[0].points = points.data();
    slots[0].count = (int)points.size();
    slots[0].id = ++TimingGates.lines.idCounter;

    int drop = RaceClock.startTick;
    while (RaceClock.tick < drop) {
        RaceTick();
        ASSERT_LT(DistanceXZ(start, frame), 3.0f) << RaceClock.tick;
    }
    ASSERT_GT(bike->path.count, 0);
    bool recovered = false;
    while (RaceClock.tick < drop + 10 * 128) {
        RaceTick();
        recovered = recovered || bike->recovery > 0;
        ASSERT_EQ(bike->crashTimer, 0) << RaceClock.tick;
    }
    EXPECT_GT(DistanceXZ(start, frame), 80.0f);
    EXPECT_EQ(bike->path.count, 0);  // passed within 60 ft, the last point ends the path early
    EXPECT_EQ(bike->frontBrake, 1.0f);
    EXPECT_LT(std::fabs((float)frame[0] - start[0]), 10.0f);
    EXPECT_FALSE(recovered);
    slots[0].points = nullptr;  // the test's own points
    LineMemoryClear();
}

} // namespace
