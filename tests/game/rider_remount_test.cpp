// The local rider thrown at the hay bales of "ravorireve" with Throttle and
// Right held all the while: once he has come to rest he is back on the bike
// within the crash time, whatever the keys say.
#include "tests/game/race_start_fixture.h"

#include "bike/bike.h"
#include "bike/bike_collide.h"
#include "bike/bike_setup.h"
#include "game/race_tick.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float HeldThrottle = 0.8f;

// Steer as a rider would towards (x, z): the frame looks along its -z axis.
float SteerTowards(const Bike* bike, float x, float z)
{
    const dReal* p = dBodyGetPosition(bike->bodies[FrameBody]);
    const dReal* r = dBodyGetRotation(bike->bodies[FrameBody]);
    float dx = x - (float)p[0], dz = z - (float)p[2];
    float fx = -(float)r[2], fz = -(float)r[10];
    return std::clamp(-2.0f * std::atan2(fz * dx - fx * dz, fx * dx + fz * dz), -1.0f, 1.0f);
}

// The keys as the local controls set them each tick: Right is steer -1.
void KeysHeld(Bike* bike, float steer)
{
    BikeSetSteer(bike, steer);
    BikeSetThrottle(bike, HeldThrottle);
    BikeSetClutch(bike, 1.0f);
    BikeSetFrontBrake(bike, 0.0f);
    BikeSetRearBrake(bike, 0.0f);
    BikeSetSitDab(bike, 0.0f);
    BikeSetBackUp(bike, 0.0f);
    BikeSetLean(bike, 0.0f);
    // Up to 4th as the speed comes, each shift a press of its own.
    bool shift = BikeGetGear(bike) < 4 && BikeSpeedMph(bike) > 8.0f * (float)BikeGetGear(bike);
    BikeShiftGear(bike, shift && bike->shiftRequest != 1 ? 1 : 0);
}

bool Mounted(const Bike* bike)
{
    dJointID mount = bike->joints[RiderMountJoint];
    return dJointGetBody(mount, 0) == bike->bodies[RiderBody] && dJointGetBody(mount, 1) == bike->bodies[FrameBody];
}

} // namespace

// Down the straight into the left turn at checkpoint 2, Right held from
// 35 ft before it, straight into the bales.
TEST_F(RaceStartTest, ARiderThrownAtTheBalesRemountsWithTheKeysHeld)
{
    ASSERT_TRUE(TrackChoose("ravorireve"));
    int32_t lineup[RaceSlotCount] = {LineupHuman};
    RaceClock.tick = 0;
    RaceStart(lineup, 0, 0, 0, 3, 0);
    RaceClock.startTick = RaceClock.tick;
    Bike* bike = RaceSlots[0].bike;
    ASSERT_NE(bike, nullptr);
    const float straight[2] = {299.2f, 500.0f}, turn[2] = {329.8f, 371.9f};
    ASSERT_EQ(RaceBikePlace(bike, 310.0f, 600.0f, std::atan2(310.0f - straight[0], 600.0f - straight[1])), 1);
    BikeEnable(bike);
    BikeSetAutoShift(bike, 0);

    bool pastStraight = false, right = false;
    int thrownAt = -1, restAt = -1, remountAt = -1;
    for (int t = 0; t < 128 * 20 && remountAt < 0; ++t) {
        const dReal* p = dBodyGetPosition(bike->bodies[FrameBody]);
        pastStraight = pastStraight || std::hypot(p[0] - straight[0], p[2] - straight[1]) < 20.0;
        right = right || (pastStraight && std::hypot(p[0] - turn[0], p[2] - turn[1]) < 35.0);
        KeysHeld(bike, right ? -1.0f : SteerTowards(bike, pastStraight ? turn[0] : straight[0],
                                                     pastStraight ? turn[1] : straight[1]));
        // Should the bales ever stop throwing him, the crash starts here.
        if (right && thrownAt < 0 && t > 128 * 12)
            BikeThrowRider(bike);
        // The setters keep the held throttle out while he is off.
        if (bike->crashTimer > 0) {
            EXPECT_EQ(BikeGetThrottle(bike), 0.0f) << t;
        }
        RaceTick();
        if (thrownAt < 0 && bike->crashTimer > 0)
            thrownAt = t;
        if (restAt < 0 && bike->crashTimer > 0 && bike->crashTimer < BikeCrashTicks)
            restAt = t;
        if (thrownAt >= 0 && bike->crashTimer == 0)
            remountAt = t;
        if (bike->crashTimer > 0) {
            EXPECT_FALSE(Mounted(bike)) << t;
        }
    }
    ASSERT_GE(thrownAt, 0) << "never thrown";
    ASSERT_GE(restAt, 0) << "never came to rest";
    ASSERT_GE(remountAt, 0) << "still off the bike at tick " << RaceClock.tick << ", crash timer " << bike->crashTimer;
    // The crash time, and a second's grace for the rider stirring as the
    // tethers pull him back (the count waits while he moves).
    EXPECT_LE(remountAt - restAt, BikeCrashTicks + 128);
    EXPECT_TRUE(Mounted(bike));
    // Back on, the held throttle counts again.
    KeysHeld(bike, -1.0f);
    EXPECT_EQ(BikeGetThrottle(bike), HeldThrottle);
}
