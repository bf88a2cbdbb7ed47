// Engine torque, clutch, shifting and brakes on an assembled bike in the
// air, and free revving with the clutch out.
#include "bike/bike_drivetrain.h"
#include "tests/bike/riding_fixture.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

namespace {

using Drivetrain = RidingTest;

// This is 60 / (2 pi): engineSpeed is in radians per second, so 7250 rpm is stored as about 759.2.
constexpr double RpmPerRadian = 9.549296585513721;

void RpmSet(Bike* bike, double rpm) { bike->engineSpeed = (float)(rpm / RpmPerRadian); }

TEST(DrivetrainRemainder, LibmsToTheBitAtTheEdges)
{
    const float pi = std::numbers::pi_v<float>, inf = std::numeric_limits<float>::infinity();
    // The cases crowd around odd multiples of pi, where the nearest whole turn changes: pi itself
    // lies halfway and stays pi, while the next float above it wraps to nearly -pi. Signed zeros,
    // a denormal, infinities and NaN cover the special paths.
    const float cases[] = {0.0f, -0.0f, 1e-40f, 1.0f, pi, -pi, std::nextafter(pi, inf), std::nextafter(-pi, -inf),
                           std::nextafter(pi, 0.0f), 2 * pi, -2 * pi, 3 * pi, -3 * pi, 5 * pi, 7.0f, -9.5f, 1e6f,
                           inf, -inf, std::numeric_limits<float>::quiet_NaN()};
    for (float x : cases) {
        float plain = std::remainder(x, 2.0f * pi), fast = BikeTurnRemainder(x);
        // Comparing bits tells -0 from 0 and lets a NaN result match, which a comparison of floats
        // would not.
        EXPECT_EQ(std::bit_cast<uint32_t>(fast), std::bit_cast<uint32_t>(plain)) << x;
    }
}

TEST(DrivetrainClutch, EngagementTable)
{
    struct Case {
        float rpm, autoClutch, input, expected;
    } cases[] = {
        {2000, 5000, 1, 0},       // below the auto clutch rpm: out whatever the lever
        {6000, 5000, 1, 0.5f},    // half way in
        {6000, 5000, 0.25f, 0.25f},
        {7000, 5000, 1, 1},
        {9000, 5000, 0.4f, 0.4f}, // above the ramp the lever alone
        {0, 0, 1, 0},             // auto clutch 0: ramps over 0..2000 rpm
        {1000, 0, 1, 0.5f},
        {2000, 0, 0.7f, 0.7f},
        {5000, 0, 0.7f, 0.7f},
        {-500, 0, 1, 0},
    };
    // The result is the smaller of the lever and a ramp that climbs from 0 to 1 over the 2000 rpm
    // above the auto clutch speed. At 6000 rpm with 5000 set the ramp is 0.5, so a lever of 1
    // gives 0.5 and one of 0.25 gives 0.25.
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(BikeClutchEngagement(c.rpm, c.autoClutch, c.input), c.expected)
            << c.rpm << " rpm, auto " << c.autoClutch << ", input " << c.input;
}

TEST_F(Drivetrain, TorqueAt7250RpmAndOffTheCurve)
{
    RpmSet(bike.get(), 7250);
    struct Case {
        float throttle, torque;
    } cases[] = {{1, 19.26f}, {0, -6}, {0.5f, 6.63f}};
    // Torque is blended in a straight line between closed and open throttle: halfway between -6
    // and 19.26 is 6.63.
    for (const Case& c : cases) {
        bike->throttle = c.throttle;
        EXPECT_NEAR(BikeEngineTorque(bike.get()), c.torque, 1e-3f) << c.throttle;
    }
    // At and past 24500 rpm the last entries hold; full throttle slows the
    // engine there.
    bike->throttle = 1;
    const float last = bike->parameters.EngineTorqueOpen[BikeCurveEntries - 1];
    EXPECT_LT(last, 0.0f);
    // The speed has to be held to the range of the table before it picks an entry; 1e9 rpm would
    // otherwise index far past its end. Below 0 rpm the first entry holds in the same way.
    for (double rpm : {24500.0, 40000.0, 1e9}) {
        RpmSet(bike.get(), rpm);
        EXPECT_FLOAT_EQ(BikeEngineTorque(bike.get()), last) << rpm;
    }
    RpmSet(bike.get(), -3000);
    EXPECT_FLOAT_EQ(BikeEngineTorque(bike.get()), bike->parameters.EngineTorqueOpen[0]);
}

TEST_F(Drivetrain, StopWheeliesCutsDriveOnlyInAWheelie)
{
    RpmSet(bike.get(), 7250);
    bike->throttle = 1;
    Touching(bike->rearWheel);
    struct Case {
        int stopWheelies;
        bool frontTouches;
        float pitchRate;  // about the frame's x axis
        float throttle;
        float expected;
    } cases[] = {
        {3, false, 0, 1, 0},             // wheelie: cut
        {1, false, 0, 1, 0},
        {3, false, -0.1f, 1, 19.26f},    // front already coming down
        {3, true, 0, 1, 19.26f},         // both wheels down
        {2, false, 0, 1, 19.26f},        // "Front Only" leaves the engine alone
        {0, false, 0, 1, 19.26f},
        {3, false, 0, 0, -6},            // engine braking passes
    };
    // The cut needs the front wheel off the ground, not already dropping, and a setting of 1 or 3.
    // It removes only positive torque, so the -6 of a closed throttle still slows the engine.
    for (const Case& c : cases) {
        BikeSetStopWheelies(bike.get(), c.stopWheelies);
        bike->frontWheel.contactDepth = c.frontTouches ? 0.05f : 0.0f;
        dBodySetAngularVel(bike->bodies[FrameBody], c.pitchRate, 0, 0);
        bike->throttle = c.throttle;
        EXPECT_NEAR(BikeEngineTorque(bike.get()), c.expected, 1e-3f)
            << c.stopWheelies << " front " << c.frontTouches << " pitch " << c.pitchRate;
    }
}

TEST_F(Drivetrain, AutomaticShiftingTable)
{
    Bike* b = bike.get();
    BikeSetAutoShift(b, 1);
    const BikeInfo& info = b->parameters;
    // The rear axle rate that reads as rpm in gear g.
    auto rate = [&](int gear, float rpm) {
        // This inverts engine rpm = axle rate * gear ratio * primary reduction * final drive *
        // 9.549296, so the table can give rpm directly.
        return rpm / (info.gearRatios[gear] * info.primaryReduction * b->finalDrive * 9.549296f);
    };
    struct Case {
        const char* what;
        int gear;
        float swingarm;
        float rpm;
        int tick;
        float depth, slide;
        int expected;
    } cases[] = {
        {"up on a multiple of 32", 1, -0.05f, 15000, 64, 0, 0, 2},
        {"not between", 1, -0.05f, 15000, 63, 0, 0, 1},
        {"negative tick", 1, -0.05f, 15000, -32, 0, 0, 2},
        {"down", 2, -0.05f, 5000, 32, 0, 0, 1},
        {"stays in the band", 2, -0.05f, 11000, 32, 0, 0, 2},
        {"never below first", 0, -0.05f, 100, 32, 0, 0, 0},
        {"shock extended", 1, -0.005f, 15000, 32, 0, 0, 1},
        {"spinning on the ground", 1, -0.05f, 15000, 32, 0.05f, 2.5f, 1},
        {"rolling on the ground", 1, -0.05f, 15000, 32, 0.05f, 1.5f, 2},
    };
    // A shift happens only on ticks that are multiples of 32, four times a second, negative ones
    // included. The shock must be compressed: -0.05 allows a shift, -0.005 does not. A wheel on
    // the ground must not slip, as at 2.5, since spin would make the rpm read too high for the
    // bike's real speed.
    for (const Case& c : cases) {
        b->gear = c.gear;
        b->rearWheel.contactDepth = c.depth;
        b->rearWheel.contactPointVelocity[0] = c.slide;
        EXPECT_EQ(BikeAutoShiftGear(b, c.swingarm, rate(c.gear, c.rpm), c.tick), c.expected) << c.what;
    }
    BikeSetAutoShift(b, 0);
    b->gear = 1;
    b->rearWheel.contactDepth = 0;
    EXPECT_EQ(BikeAutoShiftGear(b, -0.05f, rate(1, 15000), 32), 1) << "manual gearbox";
}

TEST_F(Drivetrain, FiveSpeedStaysInItsTopGear)
{
    BikeHolder five = BikeMake("kx450f(2011)");
    // A ratio of 0 or less marks a gear the bike does not have, so index 4 is the top gear here.
    ASSERT_LE(five->parameters.gearRatios[5], 0.0f);
    BikeSetAutoShift(five.get(), 1);
    five->gear = 4;
    const BikeInfo& info = five->parameters;
    float rate = 20000 / (info.gearRatios[4] * info.primaryReduction * five->finalDrive * 9.549296f);
    EXPECT_EQ(BikeAutoShiftGear(five.get(), -0.05f, rate, 0), 4);
    // A robot writing the missing gear: the step never divides by it.
    five->gear = 5;
    five->clutch = 1;
    RpmSet(five.get(), 9000);
    BikeDrivetrainStep(five.get());
    EXPECT_TRUE(std::isfinite(five->engineSpeed));
    EXPECT_TRUE(std::isfinite(five->engineAngle));
}

TEST_F(Drivetrain, BrakesAntilockAndFrontRelease)
{
    Bike* b = bike.get();
    BikeSetFrontBrakeTorque(b, 200);
    BikeSetRearBrakeTorque(b, 150);
    struct Case {
        const char* what;
        int frontAntilock, rearAntilock, stopWheelies;
        float frontDepth, frontSlide, rearDepth, rearSlide;
        float front, rear;
    } cases[] = {
        {"plain", 0, 0, 0, 0.05f, 3, 0.05f, 3, 200, 150},
        {"front sliding at 3", 1, 0, 0, 0.05f, 3, 0.05f, 3, 0, 150},
        {"front at 1.5", 1, 0, 0, 0.05f, 1.5f, 0.05f, 3, 200, 150},
        {"front in the air", 1, 0, 0, 0, 3, 0.05f, 3, 200, 150},
        {"rear sliding at 3", 0, 1, 0, 0.05f, 3, 0.05f, 3, 200, 0},
        {"rear at 1.5", 0, 1, 0, 0.05f, 3, 0.05f, 1.5f, 200, 150},
        {"stoppie, Front Only", 0, 0, 2, 0.05f, 0, 0, 0, 0, 150},
        {"stoppie, Yes", 0, 0, 3, 0.05f, 0, 0, 0, 0, 150},
        {"stoppie, torque cut only", 0, 0, 1, 0.05f, 0, 0, 0, 200, 150},
    };
    b->frontBrake = 1;
    b->rearBrake = 1;
    // Antilock frees its own wheel only when that wheel touches and slides: 3 releases it, 1.5
    // does not, and neither does 3 in the air. Settings 2 and 3 also free the front brake when the
    // rear wheel is off the ground and the front is on it; the rear brake stays.
    for (const Case& c : cases) {
        BikeSetFrontAntilock(b, c.frontAntilock);
        BikeSetRearAntilock(b, c.rearAntilock);
        BikeSetStopWheelies(b, c.stopWheelies);
        b->frontWheel.contactDepth = c.frontDepth;
        b->frontWheel.contactPointVelocity[0] = c.frontSlide;
        b->rearWheel.contactDepth = c.rearDepth;
        b->rearWheel.contactPointVelocity[0] = c.rearSlide;
        BikeDrivetrainStep(b);
        // A brake is a hinge motor with a target speed of 0, and the lever times the brake torque
        // is the most it may use. So it can stop the wheel but not drive it, and half a lever at
        // 200 gives 100.
        EXPECT_FLOAT_EQ((float)dJointGetHingeParam(b->joints[FrontAxleJoint], dParamFMax), c.front) << c.what;
        EXPECT_FLOAT_EQ((float)dJointGetHingeParam(b->joints[RearAxleJoint], dParamFMax), c.rear) << c.what;
        EXPECT_EQ(dJointGetHingeParam(b->joints[FrontAxleJoint], dParamVel), 0) << c.what;
    }
    b->frontBrake = 0.5f;
    BikeSetFrontAntilock(b, 0);
    BikeSetStopWheelies(b, 0);
    BikeDrivetrainStep(b);
    EXPECT_FLOAT_EQ((float)dJointGetHingeParam(b->joints[FrontAxleJoint], dParamFMax), 100);
}

TEST_F(Drivetrain, EngineBrakingThroughTheClutchLeverAlone)
{
    // 1000 rpm, far below the auto clutch rpm, with the rear wheel rolling
    // fast: the wheel drives the engine as soon as the lever is in.
    Bike* b = bike.get();
    ASSERT_GT(b->autoClutchRpm, 1000.0f);
    dBodySetAngularVel(b->bodies[RearWheelBody], -40, 0, 0);  // rolling forward
    // Each call sets the engine, throttle and stored torque afresh, so the two results differ only
    // through the clutch lever.
    auto spunUp = [&](float clutch) {
        RpmSet(b, 1000);
        b->engineAngle = 0;
        b->clutch = clutch;
        b->throttle = 0;
        dBodySetTorque(b->bodies[RearWheelBody], 0, 0, 0);
        BikeDrivetrainStep(b);
        return std::make_pair(BikeEngineRpm(b), (float)dBodyGetTorque(b->bodies[RearWheelBody])[0]);
    };
    auto [leverOut, outTorque] = spunUp(0);
    auto [leverIn, inTorque] = spunUp(1);
    EXPECT_EQ(outTorque, 0.0f);
    EXPECT_GT(leverIn, leverOut + 100.0f);
    // The wheel turns about -x when it rolls forward, so a positive torque about x slows it.
    EXPECT_GT(inTorque, 0.0f);  // the wheel is held back
}

TEST_F(Drivetrain, FreeRevvingWithTheClutchOut)
{
    Bike* b = bike.get();
    b->clutch = 0;
    struct Case {
        float throttle, rpm, tolerance;
    } cases[] = {{0, 1500, 10}, {1, 14000, 20}};
    for (const Case& c : cases) {
        b->engineSpeed = 0;
        b->throttle = c.throttle;
        // 1280 ticks are 10 seconds, enough to settle from a standstill: 1500 rpm with the
        // throttle closed, 14000 with it open.
        for (int tick = 0; tick < 1280; tick++)
            BikeDrivetrainStep(b);
        EXPECT_NEAR(BikeEngineRpm(b), c.rpm, c.tolerance) << c.throttle;
    }
}

TEST_F(Drivetrain, EngineAngleStaysInAHalfTurnAtAnySpeed)
{
    Bike* b = bike.get();
    b->clutch = 1;
    // At 1e7 rpm a single tick covers about 8181 radians, some 1300 turns, so taking off one turn
    // would not bring the angle back within pi; it needs a true remainder.
    for (double rpm : {1e7, -1e7, 3e12}) {
        RpmSet(b, rpm);
        BikeDrivetrainStep(b);
        EXPECT_LE(std::fabs(b->engineAngle), 3.1415927f) << rpm;
    }
}

} // namespace
