// A robot rides on its own: on the flat field with lines of the test's
// own it waits at the gate, launches and follows its path without
// needing recovery.
#include "tests/robots/auto_pilot_fixture.h"

#include <cmath>

namespace {

using Ride = PilotTest;

TEST_F(Ride, LaunchesAndFollowsItsLines)
{
    Bike* b = bike.get();
    RaceClock.startTick = 700;
    PlaceRobot(b, 1000, 1800, 2);
    // Section 0 straight ahead, section 1 bending gently to the right.
    Learn(0, 0, 1000, 1790, 40);
    {
        std::vector<LinePoint>& points = lines.emplace_back();
        float x = 1000, z = 1790 - 7.5f * 40, heading = 0;
        for (int i = 0; i < 40; i++) {
            points.push_back({x, 0, z, 30, 0});
            heading -= 0.02f;
            x -= 7.5f * std::sin(heading);
            z -= 7.5f * std::cos(heading);
        }
        LineSlot& slot = slots[LineSlotsPerSection];
        slot.points = points.data();
        slot.count = 40;
        slot.id = ++TimingGates.lines.idCounter;
    }
    const dReal* frame = dBodyGetPosition(b->bodies[FrameBody]);
    float startZ = (float)frame[2];
    int dropTick = RaceClock.startTick;
    int lastIndexTick = 0, lastIndex = -1;
    for (int tick = 0; tick < dropTick + 15 * 128; tick++) {
        AutoPilotDrive(b);
        ASSERT_TRUE(ControlsFinite(b)) << tick;
        if (tick < dropTick) {
            ASSERT_EQ(b->frontBrake, 1.0f) << tick;
            ASSERT_LT(std::fabs((float)frame[2] - startZ), 3.0f) << tick;
        }
        ASSERT_EQ(b->recovery, 0) << tick;
        ASSERT_EQ(b->crashTimer, 0) << tick;
        ASSERT_LE(std::fabs(b->steer), 1.0f);
        if (b->pathIndex != lastIndex) {
            lastIndex = b->pathIndex;
            lastIndexTick = tick;
        }
        Tick(b);
    }
    EXPECT_GT(lastIndexTick, dropTick + 14 * 128);
    EXPECT_GE(b->sectionCursor, 2);
    // 15 s of riding at up to 30 ft/s: well down the lines and close to
    // the path.
    EXPECT_LT((float)frame[2], startZ - 200.0f);
    float nearest = 1e9f;
    for (int k = 0; k < b->path.count; k++) {
        float dx = PathPoint(b, k).x - (float)frame[0], dz = PathPoint(b, k).z - (float)frame[2];
        nearest = std::fmin(nearest, dx * dx + dz * dz);
    }
    EXPECT_LT(nearest, 100.0f);
}

} // namespace
