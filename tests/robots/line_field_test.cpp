// A rider on the generated track "ravorireve" stays within its field: full
// throttle with automatic shifting, straight at the nearest edge, from the
// start gate and from four other places, ends against the banks that ring
// the field, never past its edge. And a slow rider gets through the finish
// jump's gap: rolled in from a stop, up the landing's face and out.
#include "tests/game/race_start_fixture.h"

#include "bike/bike_setup.h"
#include "game/race_tick.h"
#include "tools/ravorireve_layout.h"

#include <algorithm>
#include <cmath>

namespace {

struct RavorireveField : RaceStartTest {
    Bike* bike = nullptr;
    void SetUp() override
    {
        RaceStartTest::SetUp();
        ASSERT_TRUE(TrackChoose("ravorireve"));
        // The player alone on the player's bike, the test's hands on the
        // controls.
        int32_t lineup[RaceSlotCount] = {LineupHuman};
        RaceClock.tick = 0;
        RaceStart(lineup, 0, 0, 0, 1000, 0);
        bike = RaceSlots[0].bike;
        ASSERT_NE(bike, nullptr);
        ASSERT_EQ(RaceSlots[0].controller, SlotLocal);
        BikeSetAutoShift(bike, 1);
        while (RaceClock.tick < RaceClock.startTick)
            RaceTick();
    }
    const dReal* Frame() const { return dBodyGetPosition(bike->bodies[FrameBody]); }
    // How far the frame is inside the field's nearest edge.
    float EdgeDistance() const
    {
        const dReal* at = Frame();
        return std::min({(float)at[0], RavorireveExtent - (float)at[0], (float)at[2], RavorireveExtent - (float)at[2]});
    }
    float Speed() const
    {
        const dReal* v = dBodyGetLinearVel(bike->bodies[FrameBody]);
        return (float)std::sqrt(v[0] * v[0] + v[2] * v[2]);
    }
    // As the demo script rides: clutch in, out of first once, brakes off.
    void Tick(float throttle, float steer = 0)
    {
        BikeSetClutch(bike, 1.0f);
        BikeShiftGear(bike, BikeGetGear(bike) == 0 ? 1 : 0);
        BikeSetFrontBrake(bike, 0.0f);
        BikeSetRearBrake(bike, 0.0f);
        BikeSetSitDab(bike, 0.0f);
        BikeSetThrottle(bike, throttle);
        BikeSetSteer(bike, steer);
        RaceTick();
    }
};

// The heading that faces (dx, dz): heading 0 faces -z.
float HeadingTo(float dx, float dz) { return std::atan2(-dx, -dz); }

TEST_F(RavorireveField, FullThrottleTowardTheNearestEdgeStaysWithinTheField)
{
    // The start gate, then four places off the track, each nearer one edge.
    struct Place {
        float x, z;
    };
    const Place places[] = {{RavorireveStartGate.x, RavorireveStartGate.z - 4},
                            {300, 460},
                            {640, 300},
                            {250, 640},
                            {700, 560}};
    for (const Place& place : places) {
        float edges[4] = {place.x, RavorireveExtent - place.x, place.z, RavorireveExtent - place.z};
        // Off the gate the rider goes the way it faces, north.
        int nearest = &place == &places[0] ? 2 : (int)(std::min_element(edges, edges + 4) - edges);
        const float directions[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
        float dx = directions[nearest][0], dz = directions[nearest][1];
        ASSERT_TRUE(RaceBikePlace(bike, place.x, place.z, HeadingTo(dx, dz)));
        float start = (float)(Frame()[0] * dx + Frame()[2] * dz);
        float furthest = start, fastest = 0, nearestEdge = RavorireveExtent;
        for (int t = 0; t < 40 * 128; ++t) {
            Tick(1);
            const dReal* at = Frame();
            furthest = std::max(furthest, (float)(at[0] * dx + at[2] * dz));
            fastest = std::max(fastest, Speed());
            nearestEdge = std::min(nearestEdge, EdgeDistance());
        }
        SCOPED_TRACE(testing::Message() << "from " << place.x << ", " << place.z);
        // It did ride at the edge, and fast.
        EXPECT_GT(furthest - start, edges[nearest] / 2);
        EXPECT_GT(fastest, 55.0f);
        EXPECT_GT(nearestEdge, 10.0f);
    }
}

// Off the gate at full throttle into the bank, then steered back towards
// the field's middle: the slope down from the bank is rideable, and the
// rider is well inside the field again within fifteen seconds.
TEST_F(RavorireveField, FromTheBankTheRiderTurnsAndRidesBack)
{
    ASSERT_TRUE(RaceBikePlace(bike, RavorireveStartGate.x, RavorireveStartGate.z - 4, 0));
    float nearest = RavorireveExtent;
    for (int t = 0; t < 30 * 128; ++t) {
        Tick(1);
        nearest = std::min(nearest, EdgeDistance());
    }
    EXPECT_LT(nearest, 110.0f) << "into the bank";
    const float middle = RavorireveExtent / 2;
    float closest = RavorireveExtent;
    for (int t = 0; t < 15 * 128; ++t) {
        const dReal* rotation = dBodyGetRotation(bike->bodies[FrameBody]);
        float facing = std::atan2((float)-rotation[2], (float)-rotation[10]);
        float dx = middle - (float)Frame()[0], dz = middle - (float)Frame()[2];
        float turn = std::remainder(std::atan2(dx, dz) - facing, 6.2831853f);
        Tick(1, std::clamp(-2 * turn, -1.0f, 1.0f));
        closest = std::min(closest, std::hypot(dx, dz));
    }
    EXPECT_LT(closest, 150.0f) << "back across the field";
}

// A slow rider in the finish jump's gap, stopped anywhere from its middle
// to the foot of the landing's face: throttle alone climbs the face and
// rides out down the landing's back within ten seconds.
TEST_F(RavorireveField, ASlowRiderRidesOutOfTheFinishGap)
{
    std::vector<LayoutPathPoint> lap = RavorireveLapPath(1.0f);
    int middle = LayoutNearest(lap, RavorireveFinishJump);
    const LayoutPathPoint& gap = lap[(size_t)middle];
    for (int stop : {0, 10, 18}) {
        SCOPED_TRACE(testing::Message() << stop << " ft past the gap's middle");
        const LayoutPathPoint& from = lap[(size_t)(middle + stop)];
        ASSERT_TRUE(RaceBikePlace(bike, from.x, from.z, HeadingTo(from.dirX, from.dirZ)));
        float along = 0;
        int crashed = 0;
        for (int t = 0; t < 10 * 128 && along < 70; ++t) {
            Tick(1);
            along = (float)((Frame()[0] - gap.x) * gap.dirX + (Frame()[2] - gap.z) * gap.dirZ);
            crashed |= bike->crashTimer > 0;
        }
        EXPECT_GE(along, 70.0f);
        EXPECT_FALSE(crashed);
    }
}

} // namespace
