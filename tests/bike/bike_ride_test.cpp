// Whole bikes riding on a flat field through the race tick's order:
// contacts, world step, bike step.
#include "bike/bike_drivetrain.h"
#include "bike/body_lean.h"
#include "tests/bike/riding_fixture.h"

#include <cstring>
#include <vector>

namespace {

using Ride = GroundRide;

// Gravity acts along -y, so component 1 of each contact force is the vertical load the ground
// returns to that wheel.
float WheelLoad(const Bike* bike)
{
    return (float)(bike->frontWheel.contactFeedback.f1[1] + bike->rearWheel.contactFeedback.f1[1]);
}

float Speed(dBodyID body)
{
    const dReal* v = dBodyGetLinearVel(body);
    return (float)std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

TEST_F(Ride, SettlesUprightOnFlatGroundWithDabWhenStopped)
{
    Bike* b = bike.get();
    BikeSetDabWhenStopped(b, 1);
    Place(b, 1024, 1024);
    const BikeInfo& info = b->parameters;
    float worstLean = 0;
    for (int t = 0; t < 1280; t++) {
        Tick(b);
        // The worst lean is kept over the whole run, so a bike that sways and then recovers still
        // fails.
        worstLean = std::fmax(worstLean, std::fabs(BodyLeanAngle(b->bodies[FrameBody])));
        ASSERT_EQ(b->crashTimer, 0) << t;
    }
    EXPECT_LT(worstLean, 0.05f);
    float weight = b->totalMass * 32;
    EXPECT_NEAR(weight, 405.96f, 0.01f);
    // At rest the ground must carry the whole bike and rider: 12.68625 * 32 = 405.96, with 2
    // percent (about 8) left for remaining suspension movement.
    EXPECT_NEAR(WheelLoad(b), weight, 0.02f * weight);
    float fork = (float)dJointGetSliderPosition(b->joints[ForkJoint]);
    float arm = (float)dJointGetHingeAngle(b->joints[SwingarmPivotJoint]);
    // Both suspension positions are negative under load. They must lie strictly between 0 and full
    // travel, so the springs carry the weight and not the end stops.
    EXPECT_LT(fork, 0.0f);
    EXPECT_GT(fork, -info.forkTravel);
    EXPECT_LT(arm, 0.0f);
    EXPECT_GT(arm, -info.swingarmTravel);
    EXPECT_LT(Speed(b->bodies[FrameBody]), 0.1f);
}

TEST_F(Ride, FirstGearFlatOutWithStopWheelies)
{
    Bike* b = bike.get();
    BikeSetStopWheelies(b, 3);
    Place(b, 1024, 2000);
    float top = 0, highestRpm = 0;
    for (int t = 0; t < 128 * 8; t++) {
        BikeSetThrottle(b, 1);
        BikeSetClutch(b, 1);
        Tick(b);
        top = std::fmax(top, BikeSpeedMph(b));
        highestRpm = std::fmax(highestRpm, BikeEngineRpm(b));
        ASSERT_EQ(b->crashTimer, 0) << t;
    }
    // Automatic shifting is not switched on here, so the bike must still be in its first gear,
    // numbered 0.
    EXPECT_EQ(b->gear, 0);
    EXPECT_GE(top, 34.0f);
    EXPECT_LE(top, 41.0f);
    // Full-throttle torque of the kx250f(2009) reaches 0 at 14000 rpm; the bound leaves 50 rpm for
    // overshoot.
    EXPECT_LE(highestRpm, 14050.0f);
}

TEST_F(Ride, AutomaticShiftingClimbsOnMultiplesOf32)
{
    Bike* b = bike.get();
    BikeSetAutoShift(b, 1);
    Place(b, 1024, 2000);
    std::vector<int> changes;
    int gear = b->gear;
    for (int t = 0; t < 128 * 12; t++) {
        BikeSetThrottle(b, 1);
        BikeSetClutch(b, 1);
        Tick(b);
        if (b->gear != gear) {
            // The clock has already moved on when Tick returns, so the tick that changed the gear
            // is one less.
            changes.push_back(RaceClock.tick - 1);
            gear = b->gear;
        }
        ASSERT_EQ(b->crashTimer, 0) << t;
    }
    // Up to the top of the five gears.
    EXPECT_EQ(gear, 4);
    // Going from gear 0 to 4 one at a time takes four changes. More are accepted, as a shift down
    // and up again also counts.
    ASSERT_GE(changes.size(), 4u);
    for (int tick : changes)
        EXPECT_EQ(tick % 32, 0) << tick;
}

TEST_F(Ride, DroppedUpsideDownThrownHeldWhileSlidingRemountedAfterRest)
{
    Bike* b = bike.get();
    BikeResetPose(b);
    BikeRotate(b, 0, 0, 1, 3.14159265f);
    BikeTranslate(b, 1024, 9, 1024);
    // Every body gets the same velocity, so the bike flies as one piece and the joints are not
    // jerked apart at the start.
    for (dBodyID body : b->bodies)
        dBodySetLinearVel(body, 0, 0, -30);
    int thrown = -1, rest = -1, back = -1;
    for (int t = 0; t < 128 * 20 && back < 0; t++) {
        int before = b->crashTimer;
        Tick(b);
        if (thrown < 0 && b->crashTimer == 512)
            thrown = t;
        // A timer that stays at 512 across a tick means the countdown is being held, which is only
        // right while the rider still moves at 2 or more. The tick of the throw itself is left
        // out.
        if (thrown >= 0 && before == 512 && b->crashTimer == 512 && t > thrown) {
            EXPECT_GE(Speed(b->bodies[RiderBody]), 2.0f) << t;
        }
        if (rest < 0 && b->crashTimer == 511)
            rest = t;
        // The timer is also 0 before the crash, so 0 counts as remounted only once a throw has
        // been seen.
        if (thrown >= 0 && b->crashTimer == 0)
            back = t;
    }
    ASSERT_GT(thrown, 0) << "thrown on landing";
    ASSERT_GT(rest, thrown);
    ASSERT_GT(back, rest);
    // Counting from 511 down to 0 by one per tick takes 511 ticks; a smaller gap would mean a
    // remount before the countdown ran out.
    EXPECT_GE(back - rest, 511);
    EXPECT_EQ(dJointGetBody(b->joints[RiderMountJoint], 0), b->bodies[RiderBody]);
}

// Throttle, steering, braking and a crash on a fixed script; the state of
// every body after it.
std::vector<double> ScriptedRun(Bike* b, void (*tick)(Bike*))
{
    for (int t = 0; t < 1280; t++) {
        BikeSetThrottle(b, t < 600 ? 0.8f : 0.0f);
        BikeSetClutch(b, 1);
        BikeSetSteer(b, 0.3f * (float)std::sin(t * 0.02));
        BikeSetFrontBrake(b, t >= 600 && t < 800 ? 1.0f : 0.0f);
        BikeSetRearBrake(b, t >= 600 && t < 800 ? 0.5f : 0.0f);
        // Tick 850 leaves 430 ticks of the run, fewer than the crash countdown needs, so the state
        // compared at the end includes a rider who is off the bike.
        if (t == 850)
            BikeThrowRider(b);
        tick(b);
    }
    std::vector<double> state;
    for (dBodyID body : b->bodies) {
        // Vectors in ODE carry a fourth, padding element, so only three are copied; a quaternion
        // uses all four. That makes 13 values per body.
        for (const dReal* v : {dBodyGetPosition(body), dBodyGetLinearVel(body), dBodyGetAngularVel(body)})
            state.insert(state.end(), v, v + 3);
        const dReal* q = dBodyGetQuaternion(body);
        state.insert(state.end(), q, q + 4);
    }
    state.push_back(b->engineSpeed);
    state.push_back(b->crashTimer);
    return state;
}

TEST_F(Ride, ScriptedRunsAreBitIdentical)
{
    // ScriptedRun takes a plain function pointer, which a lambda that captures cannot become. The
    // static pointer gives the lambda its way to the fixture.
    static Ride* self;
    self = this;
    Place(bike.get(), 1024, 2000);
    std::vector<double> first = ScriptedRun(bike.get(), [](Bike* b) { self->Tick(b); });
    EXPECT_NE(bike->crashTimer, 0);
    RunAgain();
    Place(bike.get(), 1024, 2000);
    std::vector<double> second = ScriptedRun(bike.get(), [](Bike* b) { self->Tick(b); });
    // The sizes must agree first, because memcmp reads the length of the first run from both.
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(memcmp(first.data(), second.data(), first.size() * sizeof(double)), 0);
}

} // namespace
