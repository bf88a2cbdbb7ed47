// A robot's tick before and after the gate drop: standing without lines,
// the throttle blips, the rev against the brakes and the launch at its
// reaction time; and controls that stay finite where the laws divide.
#include "bike/bike_setup.h"
#include "common/random.h"
#include "tests/robots/auto_pilot_fixture.h"

namespace {

using Gate = PilotTest;

TEST_F(Gate, WithoutLinesTheRobotStandsOnItsBrakes)
{
    Bike* b = bike.get();
    PlaceRobot(b, 100, 100);
    for (float t : {0.0f, 6.0f, 13.5f, 20.0f, 60.0f}) {
        At(t);
        AutoPilotDrive(b);
        EXPECT_EQ(b->path.count, 0) << t;
        EXPECT_EQ(b->frontBrake, 1.0f) << t;
        EXPECT_EQ(b->rearBrake, 1.0f) << t;
        EXPECT_EQ(b->clutch, 0.0f) << t;
        EXPECT_EQ(b->throttle, 0.0f) << t;
        EXPECT_EQ(b->sitDab, 1.0f) << t;
    }
    // A robot still sets its riding assists; a human is left alone.
    EXPECT_EQ(BikeGetStopWheelies(b), 3);
    EXPECT_EQ(BikeGetAutoShift(b) + BikeGetFrontAntilock(b) + BikeGetRearAntilock(b), 3);
    b->personality = 0;
    b->optionBits = 0;
    AutoPilotDrive(b);
    EXPECT_EQ(b->optionBits, 0);
}

TEST_F(Gate, BlipsThenRevsThenLaunchesAtItsReactionTime)
{
    Bike* b = bike.get();
    PlaceRobot(b, 100, 100);
    Learn(0, 0, 100, 90, 20);
    RandomSeed(7);
    b->personality = 1;  // "dovan": reacts 0.2 to 0.4 s after the drop
    float drop = 1700 * (float)TickSeconds, ready = 5.0f;
    float firstBlip = -1, blipStart = 0, pauseStart = 0, clutchStart = -1, clutchFull = -1, autoShift = -1;
    bool blipping = false;
    std::vector<float> blips, pauses;
    for (int tick = 0; tick < 1700 + 640; tick++) {
        RaceClock.tick = tick;
        float now = (float)(tick * TickSeconds);
        AutoPilotDrive(b);
        ASSERT_GT(b->path.count, 0);
        if (now < drop + 0.19f) {
            ASSERT_EQ(b->frontBrake, 1.0f) << now;
            ASSERT_EQ(b->rearBrake, 1.0f) << now;
            ASSERT_EQ(b->clutch, 0.0f) << now;
            ASSERT_EQ(b->gear, 1) << now;
        }
        if (now < ready) {
            bool on = b->throttle == 1.0f;
            if (on && !blipping) {
                if (firstBlip < 0)
                    firstBlip = now;
                else
                    pauses.push_back(now - pauseStart);
                blipStart = now;
            }
            if (!on && blipping) {
                blips.push_back(now - blipStart);
                pauseStart = now;
            }
            blipping = on;
        }
        if (now > drop && now < drop + 2.0f) {
            if (clutchStart < 0 && b->clutch > 0.0f)
                clutchStart = now - drop;
            if (clutchFull < 0 && b->clutch == 1.0f)
                clutchFull = now - drop;
            if (autoShift < 0 && BikeGetAutoShift(b))
                autoShift = now - drop;
        }
    }
    EXPECT_GE(firstBlip, 0.0f);
    EXPECT_LT(firstBlip, 2.0f);
    ASSERT_GE(blips.size(), 1u);
    for (float d : blips) {
        EXPECT_GE(d, 0.25f - 0.01f);
        EXPECT_LE(d, 0.75f + 0.01f);
    }
    for (size_t k = 0; k + 1 < pauses.size(); k++) {  // the last may end at the ready time
        EXPECT_GE(pauses[k], 2.0f - 0.01f);
        EXPECT_LE(pauses[k], 2.5f + 0.02f);
    }
    EXPECT_GE(clutchStart, 0.2f);
    EXPECT_LE(clutchStart, 0.4f + 0.01f);
    EXPECT_NEAR(clutchFull - clutchStart, 0.25f, 0.02f);
    EXPECT_NEAR(autoShift - clutchStart, 0.1875f, 0.02f);
}

TEST_F(Gate, ControlsStayFiniteStillAndUpright)
{
    Bike* b = bike.get();
    Learn(0, 0, 100, 90, 20);
    PlaceRobot(b, 100, 100);
    At(0);
    AutoPilotDrive(b);  // the first line
    ASSERT_GT(b->path.count, 0);
    // Normal driving after the start, at speed 0 and lean 0, with a
    // gate behind it so the goal comes from the straight count too.
    Pose(b, 100, 2, 100);
    At(1700 * TickSeconds + 6.0);
    b->progressTick = RaceClock.tick;
    for (int gateCount : {0, 1}) {
        b->gateCount = gateCount;
        b->throttle = b->steer = NAN;
        AutoPilotDrive(b);
        EXPECT_EQ(b->recovery, 0);
        EXPECT_TRUE(ControlsFinite(b)) << gateCount;
        AutoPilotSteer(b);
        EXPECT_TRUE(ControlsFinite(b)) << gateCount;
    }
    // Recovery with its target point right at the frame: the point
    // passed this tick has a copy behind it.
    PathOf(b, {{50, 2, 50, 30, 0}, {50, 2, 50, 30, 0}, {50, 2, 50, 30, 0}, {50, 2, 40, 30, 0}});
    b->pathIndex = 1;
    Pose(b, 50, 2, 50);
    b->recovery = 2;
    AutoPilotDrive(b);
    EXPECT_EQ(b->pathIndex, 2);
    EXPECT_TRUE(ControlsFinite(b));
    EXPECT_EQ(b->steer, 0.0f);  // upright, and asked to stay upright
    // And the drag, 19 s without progress, far from the path.
    Pose(b, 150, 2, 150);
    b->progressTick = RaceClock.tick - 20 * 128;
    AutoPilotDrive(b);
    EXPECT_TRUE(ControlsFinite(b));
    EXPECT_EQ(b->throttle + b->clutch + b->frontBrake + b->rearBrake, 0.0f);
}

} // namespace
