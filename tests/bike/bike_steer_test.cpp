// Steering pieces, assists and the foot-down balance on an assembled bike
// in the air, the wheels' contact blocks set by hand.
#include "bike/bike_steer.h"
#include "tests/bike/riding_fixture.h"

#include <numbers>

namespace {

constexpr float Pi = std::numbers::pi_v<float>;

using Steering = RidingTest;

// The torque about the steering axis on the front wheel.
float SteerTorque(const Bike* bike)
{
    const BikeInfo& info = bike->parameters;
    float u[3], length = 0;
    for (int k = 0; k < 3; k++) {
        u[k] = info.steeringHead[k] - info.forkLowerPosition[k];
        length += u[k] * u[k];
    }
    const dReal* t = dBodyGetTorque(bike->bodies[FrontWheelBody]);
    return (float)((t[0] * u[0] + t[1] * u[1] + t[2] * u[2]) / std::sqrt(length));
}

void TorquesClear(Bike* bike)
{
    for (dBodyID body : bike->bodies) {
        dBodySetForce(body, 0, 0, 0);
        dBodySetTorque(body, 0, 0, 0);
    }
}

TEST_F(Steering, LockAngleBySpeed)
{
    Bike* b = bike.get();
    BikeSetFullLockSpeed(b, 10);
    BikeSetRestrictedLockSpeed(b, 50);
    BikeSetRestrictedLockAngle(b, 5 * Pi / 180);
    struct Case {
        float speed, degrees;
    } cases[] = {{20, 20}, {10, 45}, {0, 45}, {-30, 45}, {50, 5}, {200, 5}};
    for (const Case& c : cases)
        EXPECT_NEAR(BikeLockAngle(b, c.speed) * 180 / Pi, c.degrees, 1e-3f) << c.speed;
}

TEST_F(Steering, SteerRateAndSlipAngle)
{
    Bike* b = bike.get();
    struct Rate {
        float target, drive;
    } rates[] = {{0.5f, 2.0f / 3}, {-0.5f, -2.0f / 3}, {0.02f, 0}, {0.1f, (8 * (0.1f - 1.0f / 32) - 1.0f / 2400) / 2}};
    for (const Rate& r : rates)
        EXPECT_NEAR(BikeSteerRate(b, r.target), r.drive, 1e-5f) << r.target;

    struct Slip {
        float vx, vz, angle;
    } slips[] = {{0, -0.9f, 0}, {0, -10, 0}, {0.5f, 0.5f, 0}};
    for (const Slip& s : slips) {
        dBodySetLinearVel(b->bodies[FrontWheelBody], s.vx, 0, s.vz);
        EXPECT_NEAR(BikeFrontSlipAngle(b), s.angle, 1e-5f) << s.vx << " " << s.vz;
    }
    // Sliding sideways: the sign follows the slide, the size its angle.
    dBodySetLinearVel(b->bodies[FrontWheelBody], 3, 0, -10);
    float right = BikeFrontSlipAngle(b);
    dBodySetLinearVel(b->bodies[FrontWheelBody], -3, 0, -10);
    EXPECT_NEAR(BikeFrontSlipAngle(b), -right, 1e-6f);
    EXPECT_GT(std::fabs(right), 0.2f);
    EXPECT_LT(std::fabs(right), 0.35f);
}

TEST_F(Steering, CollisionTimerFadesThenTurnsTheAssist)
{
    // Front wheel rolling on the ground, upright, a roll rate of 3 rad/s
    // and roll damping 100: an assist of 300, torque 1.5 x 300.
    Bike* b = bike.get();
    BikeSetRollDamping(b, 100);
    BikeSetSlowDampingSpeed(b, 0);
    BikeSetDirectSteering(b, 1);
    BikeSetMaxSteeringForce(b, 1000);
    Touching(b->frontWheel);
    b->steer = 0;
    struct Case {
        float timer, torque;
    } cases[] = {{0, 450}, {192, 0}, {96, 150}, {256, -450}, {224, -225}, {-10, 450}};
    for (const Case& c : cases) {
        dBodySetAngularVel(b->bodies[FrameBody], 0, 0, 3);
        dBodySetAngularVel(b->bodies[FrontWheelBody], -10, 0, 3);
        dBodySetAngularVel(b->bodies[ForkLowerBody], 0, 0, 3);
        TorquesClear(b);
        b->collisionTimer = c.timer;
        BikeNormalSteer(b);
        EXPECT_NEAR(SteerTorque(b), c.torque, 0.5f) << c.timer;
    }
}

TEST_F(Steering, DirectSteeringAndTheAirborneFront)
{
    Bike* b = bike.get();
    BikeSetSteeringStrength(b, 100);
    BikeSetMaxSteeringForce(b, 1000);
    b->steer = 0.5f;
    // Front wheel up: the assist only centres the fork, and the input acts
    // only with option bit 0.
    struct Case {
        int bit0;
        float direct, torque;
    } cases[] = {{1, 1, 75}, {1, 0.5f, 37.5f}, {0, 1, 0}};
    for (const Case& c : cases) {
        BikeSetOptionBit0(b, c.bit0);
        BikeSetDirectSteering(b, c.direct);
        TorquesClear(b);
        BikeNormalSteer(b);
        EXPECT_NEAR(SteerTorque(b), c.torque, 0.05f) << c.bit0 << " " << c.direct;
        EXPECT_FLOAT_EQ(b->landingDampingNow, b->landingDampingFactor);
    }
}

TEST_F(Steering, LandingDampingDecaysOverTheFalloff)
{
    Bike* b = bike.get();
    BikeSetLandingDampingFactor(b, 3);
    BikeSetLandingDampingFalloff(b, 0.5f);
    BikeNormalSteer(b);  // airborne: the boost is set
    EXPECT_FLOAT_EQ(b->landingDampingNow, 3);
    Touching(b->frontWheel);
    int ticks = 0;
    while (b->landingDampingNow > 1 && ticks < 1000) {
        dBodySetAngularVel(b->bodies[FrontWheelBody], -10, 0, 0);
        BikeNormalSteer(b);
        ticks++;
    }
    EXPECT_NEAR(ticks, 64, 1);
}

// A bike leaning by angle on both wheels, standing still.
void LeanSet(Bike* bike, float angle)
{
    BikeResetPose(bike);
    BikeRotate(bike, 0, 0, 1, angle);
    bike->frontWheel.contactDepth = bike->rearWheel.contactDepth = 0.05f;
    bike->sitDab = 1;
}

TEST_F(Steering, DabBalanceForce)
{
    Bike* b = bike.get();
    struct Case {
        float lean, steer;
        int arcade;
        float force;
    } cases[] = {
        {0, 1, 0, 0},
        {Pi / 64, 1, 0, 200},  // halved by the pi/32 rule, steering into it
        {-Pi / 64, -1, 0, 200},
        {Pi / 64, 0, 0, 200 * (Pi / 64) / 0.25f},  // only the lean factor of a stopped bike
        {Pi / 64, 1, 1, 0},    // arcade: blend only
    };
    for (const Case& c : cases) {
        LeanSet(b, c.lean);
        b->steer = c.steer;
        BikeSetArcadePhysics(b, c.arcade);
        b->footDown = 0;
        TorquesClear(b);
        BikeDabStep(b);
        EXPECT_FLOAT_EQ(b->footDown, 8.0f / 128) << c.lean;
        const dReal* f = dBodyGetForce(b->bodies[FrameBody]);
        float up = std::fabs(c.force) / 8;
        float side = (float)std::sqrt(f[0] * f[0] + (f[1] - up) * (f[1] - up) + f[2] * f[2]);
        EXPECT_NEAR(side, c.force, 0.01f) << c.lean << " steer " << c.steer;
    }
}

TEST_F(Steering, DabNeedsTheSitDabInputAndSlowSpeed)
{
    Bike* b = bike.get();
    LeanSet(b, 0.2f);
    b->sitDab = 0;
    BikeDabStep(b);
    EXPECT_EQ(b->footDown, 0.0f);
    b->sitDab = 1;
    Move(0, 0, -40);  // above the max dab speed
    BikeDabStep(b);
    EXPECT_EQ(b->footDown, 0.0f);
    b->crashTimer = 100;  // a crashed rider's foot comes down regardless
    BikeDabStep(b);
    EXPECT_FLOAT_EQ(b->footDown, 8.0f / 128);
}

struct TurnAround : Steering {
    Checkpoint gates[2] = {};
    int32_t lapList[2] = {0, 1};
    void SetUp() override
    {
        Steering::SetUp();
        gates[0] = {{0, 0, -100}, {1, 0, 0}, 10, 0};
        gates[1] = {{100, 0, 0}, {0, 0, 1}, 10, 0};
        TimingGates.checkpoints = gates;
        TimingGates.checkpointCount = 2;
        TimingGates.lapList = lapList;
        TimingGates.firstLapCount = TimingGates.normalLapCount = 1;
        TimingGates.firstLapGates = TimingGates.normalLapGates = 1;
        BikeSetDabWhenStopped(bike.get(), 1);
    }
    void TearDown() override
    {
        TimingGates = {};
        Steering::TearDown();
    }
    // One dab step leaning 30 degrees after the first gate; the frame's
    // motor, if any.
    dJointID StoppedDab()
    {
        LeanSet(bike.get(), Pi / 6);
        bike->gateCount = 1;
        TorquesClear(bike.get());
        BikeDabStep(bike.get());
        return MotorOn(bike->bodies[FrameBody]);
    }
};

TEST_F(TurnAround, StoppedBikePivotsTowardsItsNextGate)
{
    // Leaning 30 degrees after the first gate; the next gate lies to the
    // right (+x): a pivot at pi/2 rad/s, both wheels lifted by the weight.
    Bike* b = bike.get();
    dJointID motor = StoppedDab();
    ASSERT_NE(motor, nullptr);
    EXPECT_NEAR(std::fabs(dJointGetAMotorParam(motor, dParamVel)), Pi / 2, 1e-5);
    EXPECT_NEAR(dJointGetAMotorParam(motor, dParamFMax), 320 * b->totalMass, 1e-3);
    for (int wheel : {FrontWheelBody, RearWheelBody})
        EXPECT_NEAR(dBodyGetForce(b->bodies[wheel])[1], 32 * b->totalMass, 1e-3) << wheel;
    EXPECT_EQ(dBodyGetForce(b->bodies[FrameBody])[1], 0) << "no balance force this tick";
}

TEST_F(TurnAround, NoneBeforeTheFirstGateOrWithoutGatesOrAfterTheFinish)
{
    Bike* b = bike.get();
    struct Case {
        const char* what;
        int gateCount, checkpoints, finished;
    } cases[] = {{"before the first gate", 0, 2, 0}, {"free practice", 1, 0, 0}, {"finished", 1, 2, 1}};
    for (const Case& c : cases) {
        LeanSet(b, Pi / 6);
        b->gateCount = c.gateCount;
        TimingGates.checkpointCount = c.checkpoints;
        b->finished = c.finished;
        dJointGroupEmpty(ContactGroup);
        TorquesClear(b);
        BikeDabStep(b);
        EXPECT_EQ(MotorsOn(b->bodies[FrameBody]), 0) << c.what;
        EXPECT_EQ(dBodyGetForce(b->bodies[FrontWheelBody])[1], 0) << c.what;
    }
}

TEST_F(TurnAround, NearlyFacingTheAimPointTurnsGently)
{
    // The next gate almost straight ahead (-z): only the motor, limited by
    // the remaining angle, and the balance force still runs.
    Bike* b = bike.get();
    gates[1].point[0] = 5;
    gates[1].point[2] = -100;
    dJointID motor = StoppedDab();
    ASSERT_NE(motor, nullptr);
    EXPECT_LT(dJointGetAMotorParam(motor, dParamFMax), 320 * b->totalMass);
    EXPECT_EQ(dBodyGetForce(b->bodies[FrontWheelBody])[1], 0);
}

} // namespace
