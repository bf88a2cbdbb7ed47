// Control and setup setters, gears, option bits and the
// setup menu's display values, on a bike record without bodies.
#include "bike/bike_setup.h"
#include "tests/bike/bike_fixture.h"

#include "platform/vosk_base.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Compares a fresh record with the literal defaults. The option value 13 is 1 + 4 + 8: bit 0 gives
// the 1, while a stop-wheelies value of 2 and front antilock together give the 12.
TEST(BikeSetup, DefaultsAreTheDocumentedOnes)
{
    auto bike = BikeRecordMake();
    BikeSetupDefaults(bike.get());
    EXPECT_EQ(bike->optionBits, 13);
    EXPECT_EQ(BikeGetStopWheelies(bike.get()), 2);
    EXPECT_EQ(BikeGetFrontAntilock(bike.get()), 1);
    EXPECT_EQ(BikeGetRearAntilock(bike.get()), 0);
    EXPECT_FLOAT_EQ(bike->finalDrive, 48.0f / 13.0f);
    EXPECT_FLOAT_EQ(bike->forkAirGap, 5.0f / 12.0f);
    // The default fork spring is the midpoint of two range ends, which is what a setup fraction of
    // 0.5 would select.
    EXPECT_FLOAT_EQ(bike->forkSpring, (335.984f + 873.56f) / 2);
    EXPECT_FLOAT_EQ(bike->maxDabSpeed, 30);
    EXPECT_FLOAT_EQ(bike->rollLimitAngle, 0.78539816f);
}

// Throttle, sit/dab, back up and lean read 0 while crashed; the rest
// keep what they are given.
TEST(BikeSetup, ControlSettersClampAndObeyTheCrash)
{
    // Each row pairs a setter with a pointer to the field it writes, so one loop can drive all the
    // controls. The flag marks the controls that a crash forces to 0.
    struct Case {
        const char* name;
        void (*set)(Bike*, float);
        float Bike::*field;
        float low, high;
        bool zeroWhileCrashed;
    };
    const Case cases[] = {
        {"throttle", BikeSetThrottle, &Bike::throttle, 0, 1, true},
        {"clutch", BikeSetClutch, &Bike::clutch, 0, 1, false},
        {"front brake", BikeSetFrontBrake, &Bike::frontBrake, 0, 1, false},
        {"rear brake", BikeSetRearBrake, &Bike::rearBrake, 0, 1, false},
        {"steer", BikeSetSteer, &Bike::steer, -1, 1, false},
        {"sit/dab", BikeSetSitDab, &Bike::sitDab, 0, 1, true},
        {"back up", BikeSetBackUp, &Bike::backUp, 0, 1, true},
        {"lean", BikeSetLean, &Bike::lean, -1, 1, true},
    };
    for (const Case& c : cases) {
        auto bike = BikeRecordMake();
        // 5 and -5 lie outside both kinds of range, 0 to 1 and -1 to 1, so the stored value must
        // be exactly the bound.
        c.set(bike.get(), 5);
        EXPECT_EQ((*bike).*c.field, c.high) << c.name;
        c.set(bike.get(), -5);
        EXPECT_EQ((*bike).*c.field, c.low) << c.name;
        bike->crashTimer = 1;
        // The field still holds its low bound here, so a control that ignores the crash has to
        // move to 1. Lean goes from -1 to 0, which shows that the crash writes a zero instead of
        // keeping the old value.
        c.set(bike.get(), 1);
        EXPECT_EQ((*bike).*c.field, c.zeroWhileCrashed ? 0.0f : 1.0f) << c.name;
    }
}

// A shift happens on a change of input and not on its level, so a held lever counts once and needs
// a 0 in between to count again. Gears are indices from 0, so the six upward pulses in the last
// case stop at 4 on a five-speed.
TEST(BikeSetup, ShiftsActOnceEachTimeTheInputChanges)
{
    struct Case {
        const char* name;
        std::vector<int> inputs;
        int gear;
    };
    const Case cases[] = {
        {"held up", {1, 1}, 1},
        {"up, release, up", {1, 0, 1}, 2},
        {"out of range", {2}, 0},
        {"down from first", {-1}, 0},
        {"up past fifth of a 5-speed", {1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1}, 4},
    };
    for (const Case& c : cases) {
        // A new record for each case is needed because the gear and the last input carry over
        // between calls.
        auto bike = BikeRecordMake();
        for (int input : c.inputs)
            BikeShiftGear(bike.get(), input);
        EXPECT_EQ(BikeGetGear(bike.get()), c.gear) << c.name;
    }
    auto crashed = BikeRecordMake();
    crashed->crashTimer = 512;
    // During a crash the call must leave the stored request at 0 as well as the gear.
    BikeShiftGear(crashed.get(), 1);
    EXPECT_EQ(crashed->gear, 0);
    EXPECT_EQ(crashed->shiftRequest, 0);
    // A six-speed model reaches its sixth gear (index 5).
    auto sixSpeed = BikeRecordMake("kx125");
    BikeSetGear(sixSpeed.get(), 9);
    EXPECT_EQ(sixSpeed->gear, 5);
    // Setting the gear directly is not blocked by the crash timer, which is still 512 here; only
    // the top gear index limits it, so 5 becomes 4.
    BikeSetGear(crashed.get(), 5);
    EXPECT_EQ(crashed->gear, 4);
}

// Each row probes one bound with a value beyond it, except the restricted lock angle, where a
// negative value must pass through unchanged.
TEST(BikeSetup, SetupSettersClamp)
{
    struct Case {
        const char* name;
        void (*set)(Bike*, float);
        float Bike::*field;
        float given, stored;
    };
    const Case cases[] = {
        {"max dab speed high", BikeSetMaxDabSpeed, &Bike::maxDabSpeed, 100, 30},
        {"max dab speed low", BikeSetMaxDabSpeed, &Bike::maxDabSpeed, 2, 7},
        {"leveling", BikeSetLeveling, &Bike::leveling, 250, 200},
        {"roll limit angle", BikeSetRollLimitAngle, &Bike::rollLimitAngle, 4, 3.1415927f},
        {"slow damping factor", BikeSetSlowDampingFactor, &Bike::slowDampingFactor, 0, 1},
        {"landing damping factor", BikeSetLandingDampingFactor, &Bike::landingDampingFactor, 5, 3},
        {"full lock speed", BikeSetFullLockSpeed, &Bike::fullLockSpeed, 0.5f, 1},
        {"restricted lock angle", BikeSetRestrictedLockAngle, &Bike::restrictedLockAngle, -7, -7},
        {"auto clutch rpm", BikeSetAutoClutchRpm, &Bike::autoClutchRpm, 9000, 5000},
        {"rear brake torque", BikeSetRearBrakeTorque, &Bike::rearBrakeTorque, -1, 0},
    };
    for (const Case& c : cases) {
        auto bike = BikeRecordMake();
        c.set(bike.get(), c.given);
        EXPECT_EQ((*bike).*c.field, c.stored) << c.name;
    }
}

TEST(BikeSetup, SprocketsKeepThreeTeeth)
{
    auto bike = BikeRecordMake();
    // The arguments are offsets from the stock 13 and 48 teeth. 13 - 20 would be negative and is
    // raised to 3; the second call gives 14 and 46, counted from the stock teeth again and not
    // from the previous call.
    BikeSetSprockets(bike.get(), -20, 0);
    EXPECT_FLOAT_EQ(bike->finalDrive, 48.0f / 3.0f);
    BikeSetSprockets(bike.get(), 1, -2);
    EXPECT_FLOAT_EQ(bike->finalDrive, 46.0f / 14.0f);
}

TEST(BikeSetup, SuspensionSetupsScaleTheModelsRanges)
{
    auto bike = BikeRecordMake();
    const BikeInfo& info = bike->parameters;
    // Damping arguments multiply the model's base and stop at 2, so 3 acts as 2. The spring,
    // preload and air gap arguments are fractions of a range held to 0 to 1: -1 picks the low end,
    // 2 the high end and 0.5 the middle.
    BikeSetForkSetup(bike.get(), 3, 0.5f, -1, 2, 0.5f);
    EXPECT_FLOAT_EQ(bike->forkCompressionDamping, 2 * info.forkCompressionDampingBase);
    EXPECT_FLOAT_EQ(bike->forkReboundDamping, 0.5f * info.forkReboundDampingBase);
    EXPECT_FLOAT_EQ(bike->forkSpring, info.forkSpringRange[0]);
    EXPECT_FLOAT_EQ(bike->forkPreload, info.forkPreloadRange[1]);
    EXPECT_FLOAT_EQ(bike->forkAirGap, (info.forkAirGapRange[0] + info.forkAirGapRange[1]) / 2);
    BikeSetShockSetup(bike.get(), -1, 1, 1, 0);
    EXPECT_EQ(bike->shockCompressionDamping, 0);
    EXPECT_FLOAT_EQ(bike->shockReboundDamping, info.shockReboundDampingBase);
    EXPECT_FLOAT_EQ(bike->shockSpring, info.shockSpringRange[1]);
    EXPECT_FLOAT_EQ(bike->shockPreload, info.shockPreloadRange[0]);
    BikeSetRiderSprings(bike.get(), 2, -1);
    BikeSetRiderDamping(bike.get(), 0.25f, 1);
    EXPECT_EQ(bike->riderVerticalSpring, 1);
    EXPECT_EQ(bike->riderForwardSpring, 0);
    EXPECT_EQ(bike->riderVerticalDamping, 0.25f);
}

// Each bit setter stores bit 0 of its value and keeps the other bits.
TEST(BikeSetup, OptionBitsKeepEachOther)
{
    auto bike = BikeRecordMake();
    BikeSetupDefaults(bike.get());
    BikeSetArcadePhysics(bike.get(), 1);
    // 3 has bit 0 set and turns its option on; the 2 on the next line has bit 0 clear and leaves
    // rear antilock off.
    BikeSetAutoShift(bike.get(), 3);
    BikeSetRearAntilock(bike.get(), 2);
    EXPECT_EQ(bike->optionBits, 13 | 128 | 32);
    // Stop wheelies holds a number from 0 to 3, unlike the single-bit options, so 7 reads back as
    // 3.
    BikeSetStopWheelies(bike.get(), 7);
    EXPECT_EQ(BikeGetStopWheelies(bike.get()), 3);
    BikeSetStopWheelies(bike.get(), 0);
    BikeSetFrontAntilock(bike.get(), 0);
    BikeSetDabWhenStopped(bike.get(), 1);
    // Clearing stop wheelies and front antilock removes the 12 from 13 and leaves bit 0. The 32
    // and 128 set earlier survive, and dab when stopped adds 64.
    EXPECT_EQ(bike->optionBits, 1 | 32 | 64 | 128);
    EXPECT_EQ(BikeGetDabWhenStopped(bike.get()), 1);
    EXPECT_EQ(BikeGetOptionBit0(bike.get()), 1);
    EXPECT_EQ(BikeGetArcadePhysics(bike.get()), 1);
}

TEST(BikeSetup, DisplayValuesOfTheMenu)
{
    const BikeInfo* info = BikeInfoFind("kx250f(2009)");
    char text[32];
    // Formatting to three decimals checks the number as it would be read and hides float rounding.
    snprintf(text, sizeof text, "%.3f kg/mm", ForkSpringDisplay(info, 0.5f));
    EXPECT_STREQ(text, "0.450 kg/mm");
    snprintf(text, sizeof text, "%.3f kg/mm", ShockSpringDisplay(info, 0.5f));
    EXPECT_STREQ(text, "5.300 kg/mm");
    EXPECT_FLOAT_EQ(ForkPreloadDisplay(info, 1), 25.4f);
    // Fractions outside 0 to 1 take the nearer end here too: -3 gives the low end, 127 mm or 5
    // inches, and 2 on the next line gives the high end of 0.0275 ft, turned into millimetres by
    // 304.8.
    EXPECT_FLOAT_EQ(ForkOilLevelDisplay(info, -3), 127.0f);
    EXPECT_FLOAT_EQ(ShockPreloadDisplay(info, 2), 0.0275f * 304.8f);
    EXPECT_EQ(BikeCountershaftTeeth(info), 13);
    EXPECT_EQ(BikeRearSprocketTeeth(info), 48);
}

} // namespace
