// The speed law on the ground and in the air, and the launch law.
#include "bike/bike_setup.h"
#include "tests/robots/auto_pilot_fixture.h"

#include <numbers>

namespace {

using SpeedLaw = PilotTest;

TEST_F(SpeedLaw, OnTheGround)
{
    Bike* b = bike.get();
    // Rear wheel contact selects the ground law; the test in the air clears the contact depth
    // instead.
    Touching(b->rearWheel);
    b->gear = 2;
    struct Case {
        float speed, target, throttle, brake;
    } cases[] = {
        {5, 15, 1, 0}, {14.5f, 15, 0.5f, 0}, {15, 15, 0, 0}, {15.5f, 15, 0, 0.5f}, {40, 15, 0, 1},
    };
    // Throttle is the shortfall in speed and brake the excess, each held to 0 to 1: 14.5 against
    // 15 gives throttle 0.5, 15.5 gives brake 0.5, and 40 is cut to full brake.
    for (const Case& c : cases) {
        AutoPilotSpeedControl(b, c.speed, c.target);
        EXPECT_FLOAT_EQ(b->throttle, c.throttle) << c.speed;
        EXPECT_FLOAT_EQ(b->frontBrake, c.brake) << c.speed;
        EXPECT_FLOAT_EQ(b->rearBrake, c.brake) << c.speed;
        EXPECT_EQ(b->clutch, 1.0f);
    }
    // In first gear the clutch slips in over the 1000 rpm below the mark.
    b->gear = 0;
    float mark = b->parameters.downShiftRpm;
    struct Slip {
        float rpm, clutch;
    } slips[] = {{mark - 1500, 0}, {mark - 500, 0.5f}, {mark + 10, 1}};
    // The clutch is 1 + (rpm - mark) / 1000, held to 0 to 1, so 500 rpm below the mark gives 0.5.
    for (const Slip& s : slips) {
        // The engine speed is in radians per second; 9.549296 is 60 / (2 pi), the rpm in one of
        // them.
        b->engineSpeed = s.rpm / 9.549296f;
        AutoPilotSpeedControl(b, 5, 15);
        EXPECT_NEAR(b->clutch, s.clutch, 1e-3) << s.rpm;
    }
    // While the crash timer runs the throttle stays shut, though the bike is 10 ft/s short of its
    // target.
    b->crashTimer = 100;
    AutoPilotSpeedControl(b, 5, 15);
    EXPECT_EQ(b->throttle, 0.0f);
}

TEST_F(SpeedLaw, InTheAirTheRearWheelLevelsTheBike)
{
    Bike* b = bike.get();
    b->rearWheel.contactDepth = 0.0f;
    // Set beforehand, so the zero expected below shows that the law itself releases the front
    // brake.
    b->frontBrake = 1;
    const float pi = std::numbers::pi_v<float>;
    struct Case {
        float frontAbove, pitchRate;  // front wheel centre above the rear; frame x spin
        float throttle, clutch, rearBrake;
    } cases[] = {
        {1.5f, 0, 0, 0, 1},              // nose high: stop the wheel
        {1.5f, -pi / 8 - 0.01f, 0, 0.125f, 0},  // already pitching down
        {0.5f, 0, 0, 0.125f, 0},         // level enough
        {-0.5f, -0.1f, 1, 0.125f, 0},    // nose low and dropping: drive the wheel
        {1.5f, -pi / 4 - 0.01f, 1, 0.125f, 0},
    };
    // With the nose 1.5 ft high, the spin decides: none brakes the wheel, just past pi/8 downward
    // lets it coast, just past pi/4 drives it.
    for (const Case& c : cases) {
        const dReal* rear = dBodyGetPosition(b->bodies[RearWheelBody]);
        const dReal* front = dBodyGetPosition(b->bodies[FrontWheelBody]);
        dBodySetPosition(b->bodies[FrontWheelBody], front[0], rear[1] + c.frontAbove, front[2]);
        dBodySetAngularVel(b->bodies[FrameBody], c.pitchRate, 0, 0);
        // Speed equals target, so only the bike's attitude and spin can account for the controls.
        AutoPilotSpeedControl(b, 30, 30);
        EXPECT_EQ(b->throttle, c.throttle) << c.frontAbove << " " << c.pitchRate;
        EXPECT_EQ(b->clutch, c.clutch) << c.frontAbove << " " << c.pitchRate;
        EXPECT_EQ(b->rearBrake, c.rearBrake) << c.frontAbove << " " << c.pitchRate;
        EXPECT_EQ(b->frontBrake, 0.0f);
    }
}

TEST_F(SpeedLaw, LaunchBringsTheClutchInOverAQuarterSecond)
{
    Bike* b = bike.get();
    struct Case {
        float t, clutch, sitDab;
        int autoShift, gear;
    } cases[] = {
        {-0.1f, 0, 1, 0, 1}, {0.1f, 0.4f, 0.6f, 0, 1}, {0.1875f, 0.75f, 0.25f, 1, 3}, {0.5f, 1, 0, 1, 3},
    };
    // The clutch is 4t held to 0 to 1, and sitDab is what remains to 1: t = 0.1 gives 0.4 and 0.6.
    for (const Case& c : cases) {
        // Third gear is set again each time to show that the launch forces first until auto shift
        // comes on, then leaves the gear alone.
        b->gear = 3;
        EXPECT_FLOAT_EQ(AutoPilotLaunch(b, c.t), c.clutch) << c.t;
        EXPECT_FLOAT_EQ(b->sitDab, c.sitDab) << c.t;
        EXPECT_EQ(BikeGetAutoShift(b), c.autoShift) << c.t;
        EXPECT_EQ(b->gear, c.gear) << c.t;
        EXPECT_EQ(b->throttle, 1.0f);
        EXPECT_EQ(b->frontBrake + b->rearBrake + std::fabs(b->steer), 0.0f);
    }
}

} // namespace
