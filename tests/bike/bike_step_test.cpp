// The bike step's pieces on an assembled bike in the air: suspension
// forces, tethers, the crash tests, the timers, backing up and the
// inactive bike.
#include "tests/bike/riding_fixture.h"

#include "bike/bike_tick.h"

namespace {

using Step = RidingTest;

// Tethers and ground touches both show up as contact joints on a body, so the tests count that
// type and pass over the mount and the motors.
int ContactJoints(dBodyID body)
{
    int count = 0;
    for (int i = 0; i < dBodyGetNumJoints(body); i++)
        count += dJointGetType(dBodyGetJoint(body, i)) == dJointTypeContact;
    return count;
}

TEST(BikeTick, ModuliAreNeverNegative)
{
    struct Case {
        // The C++ remainder takes the sign of the dividend, so -1 % 4 is -1 where slot 3 is
        // wanted, and -129 over 128 must give 127. The last row is the smallest int, written as a
        // subtraction because 2147483648 does not fit an int.
        int tick, modulus, expected;
    } cases[] = {{5, 4, 1}, {-1, 4, 3}, {-4, 4, 0}, {-129, 128, 127}, {-2147483647 - 1, 32, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(BikeTickMod(c.tick, c.modulus), c.expected) << c.tick;
}

TEST_F(Step, ForkFadesOutAtFullExtension)
{
    Bike* b = bike.get();
    float travel = b->parameters.forkTravel;
    for (float preload : {0.0f, 0.1f})
        for (float rate : {0.0f, 2.0f, -2.0f}) {
            // The spring term alone would be 0.1 * forkSpring at the second preload, so the zero
            // comes from the fade. The loop leaves the preload at 0.1, and the checks below run
            // with it.
            b->forkPreload = preload;
            EXPECT_EQ(BikeForkForce(b, 0, rate), 0.0f) << preload << " " << rate;
        }
    // 1/64 of travel in: half the spring and air force of that position.
    float x = -travel / 64;
    // Compression is negative x: volume + x is the squeezed volume and the ratio exceeds 1. At x =
    // 0 the ratio is 1 and the air force 0.
    float volume = travel + b->forkAirGap;
    float air = 82.4616928100586f * (std::pow(volume / (volume + x), 1.4f) - 1);
    float whole = air + (b->forkPreload - x) * b->forkSpring;
    EXPECT_NEAR(BikeForkForce(b, x, 0), 0.5f * whole, 1e-3f * whole);
    // Deeper in, damping against the motion.
    x = -travel / 2;
    // A negative rate is the fork going in, so damping adds to the force; a positive rate takes
    // from it.
    EXPECT_GT(BikeForkForce(b, x, -1), BikeForkForce(b, x, 0));
    EXPECT_LT(BikeForkForce(b, x, 1), BikeForkForce(b, x, 0));
    EXPECT_EQ(BikeShockForce(b, 0, 0), 0.0f);
    EXPECT_GT(BikeShockForce(b, -b->parameters.swingarmTravel / 2, 0), 0.0f);
}

TEST_F(Step, BodyTetherPullsOnlyBeyondItsDistance)
{
    dBodyID a = bike->bodies[FrameBody], r = bike->bodies[RiderBody];
    // With null on both sides the library puts the joint in limbo, so the mount no longer holds
    // the rider to the frame.
    dJointAttach(bike->joints[RiderMountJoint], nullptr, nullptr);
    const float origin[3] = {0, 0, 0};
    const dReal* pa = dBodyGetPosition(a);
    const dReal* pr = dBodyGetPosition(r);
    float apart = (float)std::sqrt((pa[0] - pr[0]) * (pa[0] - pr[0]) + (pa[1] - pr[1]) * (pa[1] - pr[1]) +
                                   (pa[2] - pr[2]) * (pa[2] - pr[2]));
    // A limit 0.1 ft beyond the real distance is slack and makes no joint; one 0.5 ft short of it
    // is taut and adds a single contact joint.
    BodyTether(a, origin, r, origin, apart + 0.1f);
    EXPECT_EQ(ContactJoints(r), 0);
    BodyTether(a, origin, r, origin, apart - 0.5f);
    EXPECT_EQ(ContactJoints(r), 1);
}

TEST_F(Step, PointTetherAndPlaneLimitOnABodyAtRest)
{
    dBodyID body = bike->bodies[FrameBody];
    const dReal* c = dBodyGetPosition(body);
    const float anchor[3] = {(float)c[0], (float)c[1], (float)c[2]};
    float p[3] = {anchor[0] + 3, anchor[1], anchor[2]};
    float v[3] = {5, 0, 2};
    // The point is 3 ft out along +x with a limit of 2, so it comes back to 2 ft. Of its velocity
    // the outward 5 becomes the resting body's 0, and the 2 across the tether is kept.
    PointTether(body, anchor, 2, p, v);
    EXPECT_NEAR(p[0] - anchor[0], 2, 1e-5f);
    EXPECT_NEAR(v[0], 0, 1e-5f);  // the body's own speed along the tether
    EXPECT_NEAR(v[2], 2, 1e-5f);
    PointTether(body, anchor, 3, p, v);  // slack: untouched
    EXPECT_NEAR(p[0] - anchor[0], 2, 1e-5f);

    const float normal[3] = {0, 1, 0};
    float q[3] = {anchor[0], anchor[1] - 0.5f, anchor[2]};
    float w[3] = {1, -4, 0};
    // The point lies 0.5 ft under the plane through the anchor and moves into it at 4 ft/s. It is
    // lifted onto the plane and loses that speed, while the 1 ft/s along the plane stays exactly
    // as it was.
    PointPlaneLimit(body, anchor, normal, q, w);
    EXPECT_NEAR(q[1], anchor[1], 1e-5f);
    EXPECT_NEAR(w[1], 0, 1e-5f);
    EXPECT_EQ(w[0], 1);
}

TEST_F(Step, CrashTestsTable)
{
    // Rider speed against the frame, and the rider's acceleration over the
    // last four ticks (history slot zero, the whole bike moving).
    struct Case {
        const char* what;
        // At 128 ticks a second, four ticks are 1/32 s: gaining 43 ft/s in them is 1376 ft/s per
        // second, 41 is 1312, and the limit lies between. A rider speed of 32 gives just 1024, so
        // that row is thrown by the speed against the frame alone.
        float riderX, riderY, frameX, frameY;
        float collisionTimer;
        bool thrown;
    } cases[] = {
        {"44 g", 0, 43, 0, 43, 0, true},
        {"42 g", 0, 41, 0, 41, 0, false},
        {"faster than the frame by 32", 32, 0, 0, 0, 0, true},
        {"by 30", 30, 0, 0, 0, 0, false},
        {"timer -10", 0, 43, 0, 43, -10, false},
        {"timer -10, fast", 32, 0, 0, 0, -10, false},
        {"timer 0", 0, 43, 0, 43, 0, true},
    };
    for (const Case& c : cases) {
        // A throw leaves the mount detached and crashTimer at 512, and later rows expect a seated
        // rider, so each row starts from a fresh pose.
        BikeResetPose(bike.get());
        for (dBodyID body : bike->bodies)
            dBodySetLinearVel(body, c.frameX, c.frameY, 0);
        dBodySetLinearVel(bike->bodies[RiderBody], c.riderX, c.riderY, 0);
        // A negative timer holds off both crash tests; zero holds off neither.
        bike->collisionTimer = c.collisionTimer;
        BikeCrashCheck(bike.get());
        EXPECT_EQ(bike->crashTimer == 512, c.thrown) << c.what;
        EXPECT_EQ(dJointGetBody(bike->joints[RiderMountJoint], 0) == nullptr, c.thrown) << c.what;
    }
}

TEST_F(Step, CollisionTimerMovesTowardZero)
{
    struct Case {
        // One step moves the timer by 1 and stops at zero: 0.5 ends at 0, not at -0.5.
        float from, to;
    } cases[] = {{1, 0}, {-1, 0}, {0.5f, 0}, {5, 4}, {-5, -4}, {-640, -639}};
    for (const Case& c : cases) {
        bike->collisionTimer = c.from;
        BikeStep(bike.get(), 1);
        EXPECT_EQ(bike->collisionTimer, c.to) << c.from;
        // Joints made by this step would otherwise still hang on the bodies in the next case.
        dJointGroupEmpty(ContactGroup);
    }
}

TEST_F(Step, DownLatchTwoSecondsAfterTheStart)
{
    RaceClock.startTick = 100;
    struct Case {
        // With the start at 100, tick 356 is exactly 256 ticks or two seconds later and does not
        // latch yet; 357 does, active or not. At 6 ft/s the latch stays off, at 4.9 it is set.
        int tick;
        int active;
        float speed;
        int latch;
    } cases[] = {{356, 1, 0, 0}, {357, 1, 0, 1}, {357, 0, 0, 1}, {357, 1, 6, 0}, {5000, 1, 4.9f, 1}};
    for (const Case& c : cases) {
        bike->downLatch = 0;
        RaceClock.tick = c.tick;
        Move(0, 0, -c.speed);
        BikeStep(bike.get(), c.active);
        EXPECT_EQ(bike->downLatch, c.latch) << c.tick << " " << c.speed;
        dJointGroupEmpty(ContactGroup);
    }
}

TEST_F(Step, InactiveBikeCarriesNoForces)
{
    Move(3, 0, -20);
    bike->throttle = 1;
    bike->steer = 1;
    // Forces are put on the bodies beforehand, so the zeros below show that the inactive step
    // clears what had gathered, not merely that it adds nothing.
    for (dBodyID body : bike->bodies)
        dBodyAddForce(body, 100, 100, 100);
    BikeStep(bike.get(), 0);
    for (dBodyID body : bike->bodies) {
        const dReal* f = dBodyGetForce(body);
        const dReal* t = dBodyGetTorque(body);
        EXPECT_EQ(f[0] * f[0] + f[1] * f[1] + f[2] * f[2] + t[0] * t[0] + t[1] * t[1] + t[2] * t[2], 0);
        EXPECT_EQ(dBodyGetLinearVel(body)[2], -20);
    }
    EXPECT_EQ(ContactJoints(bike->bodies[RiderBody]), 0);
}

TEST_F(Step, BackingUpOnlyBelowFiveFeetASecond)
{
    RaceClock.startTick = 0;
    RaceClock.tick = 192;  // mid-stroke
    bike->backUp = 1;
    bike->steer = 1;
    struct Case {
        float speed;
        int motors;
    } cases[] = {{4, 1}, {6, 0}};
    for (const Case& c : cases) {
        Move(0, 0, -c.speed);
        BikeStep(bike.get(), 1);
        dJointID motor = MotorOn(bike->bodies[FrameBody]);
        EXPECT_EQ(MotorsOn(bike->bodies[FrameBody]), c.motors) << c.speed;
        if (motor) {
            EXPECT_EQ(dJointGetAMotorParam(motor, dParamFMax), 2000);
            EXPECT_LT(dJointGetAMotorParam(motor, dParamVel), -1.0);
        }
        EXPECT_EQ(bike->sitDab, 0) << "the override lasts one step";
        dJointGroupEmpty(ContactGroup);
    }
    // No strokes in the odd second before the first multiple of 128.
    RaceClock.startTick = 300;
    // Tick 320 is 64 past a multiple of 128, the same phase as 192 above, but the first multiple
    // after the start at 300 is 384. The motor is still made, with a target velocity of 0.
    RaceClock.tick = 0x100 + 64;
    Move(0, 0, -4);
    BikeStep(bike.get(), 1);
    dJointID motor = MotorOn(bike->bodies[FrameBody]);
    ASSERT_NE(motor, nullptr);
    EXPECT_EQ(dJointGetAMotorParam(motor, dParamVel), 0);
}

TEST_F(Step, VelocityHistorySlotFollowsTheTick)
{
    // Tick -1 belongs in slot 3 and tick 6 in slot 2. The rider's speed equals the tick, so the
    // slot's content tells which step wrote it.
    for (int tick : {-1, 6}) {
        RaceClock.tick = tick;
        dBodySetLinearVel(bike->bodies[RiderBody], (float)tick, 0, 0);
        BikeStep(bike.get(), 1);
        EXPECT_EQ(bike->riderVelocityHistory[BikeTickMod(tick, 4)][0], (float)tick);
        dJointGroupEmpty(ContactGroup);
    }
}

TEST_F(Step, ThrownRiderHeldWhileMovingThenCountsDownAndRemounts)
{
    Bike* b = bike.get();
    BikeThrowRider(b);
    ASSERT_EQ(b->crashTimer, 512);
    // Thrown 4 ft to the side: both arms and the hip are taut.
    const dReal* p = dBodyGetPosition(b->bodies[RiderBody]);
    dBodySetPosition(b->bodies[RiderBody], p[0] + 4, p[1], p[2]);
    dBodySetLinearVel(b->bodies[RiderBody], 10, 0, 0);
    BikeStep(b, 1);
    EXPECT_EQ(b->crashTimer, 512);
    EXPECT_GE(ContactJoints(b->bodies[RiderBody]), 3) << "two arm tethers and the hip";
    dJointGroupEmpty(ContactGroup);
    for (int i = 0; i < 512; i++) {
        // A moving rider holds the timer, so the bodies are stopped before each step. The 511th
        // step (i = 510) leaves 1; the 512th reaches 0 and puts the rider back on the mount.
        for (dBodyID body : b->bodies)
            dBodySetLinearVel(body, 0, 0, 0);
        BikeStep(b, 1);
        dJointGroupEmpty(ContactGroup);
        if (i == 510) {
            EXPECT_EQ(b->crashTimer, 1);
        }
    }
    EXPECT_EQ(b->crashTimer, 0);
    EXPECT_EQ(dJointGetBody(b->joints[RiderMountJoint], 0), b->bodies[RiderBody]);
    const dReal* rotation = dBodyGetRotation(b->bodies[RiderBody]);
    const dReal* frame = dBodyGetRotation(b->bodies[FrameBody]);
    // Twelve values because the library stores a rotation as three rows of four.
    for (int k = 0; k < 12; k++)
        EXPECT_EQ(rotation[k], frame[k]);
}

} // namespace
