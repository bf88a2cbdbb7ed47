/*
 * Drives the bike setup records from four sides: config lines through BikeSetupKeyRead, the
 * Stability slider through StabilityApply, the writer, and BikeApplySetup, which carries the
 * values to a bike. The tests work on the one global store through S, so each takes a
 * StoreSnapshot before its first change, and some go back to it midway. The order of the lines
 * matters throughout: a stability line sets other sliders too, and a bike line relists the
 * graphics, so lines that depend on them have to come later.
 */
#include "bike/bike_setup.h"
#include "bike/net_connection.h"
#include "settings/skin_catalogue.h"
#include "tests/bike/bike_fixture.h"
#include "tests/ui/settings_fixture.h"
#include "ui/setup_config.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr BikeSetupRecords& S = SettingsStore.setup;

// The 15 Advanced Stability sliders in the knot table's row order.
std::vector<double> Advanced()
{
    // StabilityFollowsTheKnots compares by index, so this order has to match its columns: index 1
    // is roll damping, index 14 the restricted lock.
    const MenuSlider* rows[] = {&S.leveling,         &S.rollDamping,        &S.rollLimitAngle,
                                &S.rollLimitFactor,  &S.steeringDamping,    &S.steeringStrength,
                                &S.maxSteeringForce, &S.directSteering,     &S.slowDampingSpeed,
                                &S.slowDampingFactor, &S.landDampingFalloff, &S.landDampingFactor,
                                &S.fullLockSpeed,    &S.restrictedLockSpeed, &S.restrictedLock};
    std::vector<double> values;
    for (const MenuSlider* row : rows)
        values.push_back(row->value);
    return values;
}

std::string Written()
{
    TempDir folder;
    std::string path = folder / "setup";
    {
        DataFileHolder file(DataFileOpen(path.c_str(), "wb"));
        BikeSetupWrite(file.get());
    }
    return ReadWholeFile(path);
}

// Plays the part of the config reader for text from Written(). The text must end in a newline,
// because each step continues one past the newline found.
void ReadLines(const std::string& text)
{
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        std::string line = text.substr(at, end - at);
        // The first '=' splits the line, so a value may itself contain one.
        size_t equals = line.find('=');
        EXPECT_EQ(BikeSetupKeyRead(line.substr(0, equals).c_str(), line.substr(equals + 1).c_str()), 1) << line;
        at = end + 1;
    }
}

} // namespace

TEST(BikeSetup, StabilityFollowsTheKnots)
{
    // The Stability, the segment StabilityApply returns and the rows it leaves. Input outside 0 to
    // 100 gives the end values: 150 repeats the row of 100, and -10 that of 0.
    struct Case {
        int stability;
        int segment;
        std::vector<double> values;
    } cases[] = {
        {0, 0, {20, 40, 90, 0, 45, 75, 400, 1, 40, 1, 0, 1, 10, 50, 45}},
        {50, 2, {20, 65, 42.5, 21, 45, 75, 400, 1, 40, 1.75, 0.25, 2, 10, 50, 7.5}},
        {100, 4, {20, 80, 35, 32, 45, 75, 400, 0, 40, 2, 0.25, 2, 10, 50, 5}},
        {150, 4, {20, 80, 35, 32, 45, 75, 400, 0, 40, 2, 0.25, 2, 10, 50, 5}},
        {-10, 0, {20, 40, 90, 0, 45, 75, 400, 1, 40, 1, 0, 1, 10, 50, 45}},
    };
    StoreSnapshot initial;
    for (const Case& c : cases) {
        // The store isn't restored between cases, so each call has to set every row that differs.
        // After 150 left roll damping at 80, the case of -10 still expects 40.
        EXPECT_EQ(StabilityApply(c.stability), c.segment) << c.stability;
        std::vector<double> got = Advanced();
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.values[i], 1e-5) << "stability " << c.stability << " row " << i;
    }
}

// A stability line overwrites roll damping, while a roll_damping line sets its own slider. The
// same two lines therefore end at 10 in one order and at 73.25 in the other.
TEST(BikeSetup, TheLaterLineWins)
{
    StoreSnapshot initial;
    BikeSetupKeyRead("stability", "73");
    BikeSetupKeyRead("roll_damping", "10");
    EXPECT_DOUBLE_EQ(S.rollDamping.value, 10);

    initial.Restore();
    BikeSetupKeyRead("roll_damping", "10");
    BikeSetupKeyRead("stability", "73");
    EXPECT_NEAR(S.rollDamping.value, 73.25, 1e-5);

    // No number still applies the Stability the slider holds.
    S.rollDamping.value = 10;
    EXPECT_EQ(BikeSetupKeyRead("stability", "lots"), 1);
    EXPECT_DOUBLE_EQ(S.stability.value, 73);
    EXPECT_NEAR(S.rollDamping.value, 73.25, 1e-5);

    // Keys match by exact case, and 0 reports a key that is not one of the setup's, such as xres.
    EXPECT_EQ(BikeSetupKeyRead("Stability", "10"), 0);
    EXPECT_EQ(BikeSetupKeyRead("xres", "10"), 0);
}

TEST(BikeSetup, AnOldBikeNameListsItsOwnGraphics)
{
    StoreSnapshot initial;
    DataFolders folders;
    folders.Put(1, "crf250-red.png", "p");
    folders.Put(1, "skins/crf250-blue.png", "p");
    folders.Put(1, "450sxf-white.png", "p");
    SkinCatalogueListAll();
    // The count is one more than the matching files, as entry 0 comes before them: one 450sxf file
    // gives 2, two crf250 files give 3.
    ASSERT_EQ(S.bikeTexture.count, 2);
    EXPECT_STREQ(S.bikeTexture.options[1], "white");
    S.bikeTexture.index = 1;

    // The name without its year selects crf250(2008). Index 1 meant "white" in the old list and
    // would mean "red" in the new one, hence the reset to 0.
    BikeSetupKeyRead("bike", "crf250");
    EXPECT_STREQ(MenuChoiceText(&S.bike), "crf250(2008)");
    EXPECT_EQ(S.bikeTexture.index, 0);
    ASSERT_EQ(S.bikeTexture.count, 3);
    EXPECT_STREQ(S.bikeTexture.options[1], "red");
    EXPECT_STREQ(S.bikeTexture.options[2], "blue");

    // A name that matches no bike still relists and resets the graphics.
    S.bikeTexture.index = 2;
    BikeSetupKeyRead("bike", "bmx");
    EXPECT_STREQ(MenuChoiceText(&S.bike), "crf250(2008)");
    EXPECT_EQ(S.bikeTexture.index, 0);
    ASSERT_EQ(S.bikeTexture.count, 3);

    // Back and forth, each bike keeps its own list.
    for (const char* bike : {"450sxf(2011)", "crf250", "450sxf(2011)"}) {
        // The bike line has to come first: it swaps the list and resets the index, and "white" can
        // be found only in the 450sxf list.
        BikeSetupKeyRead("bike", bike);
        BikeSetupKeyRead("bike_texture", bike[0] == '4' ? "white" : "blue");
    }
    ASSERT_EQ(S.bikeTexture.count, 2);
    EXPECT_STREQ(MenuChoiceText(&S.bikeTexture), "white");
}

TEST(BikeSetup, FiftyTwoLinesReadBackTheSame)
{
    StoreSnapshot initial;
    S.bike.index = 24;
    MenuTextFieldSetString(&S.name, "Fast Rider");
    MenuTextFieldSetString(&S.number, "7");
    // Set directly, without StabilityApply, so the other sliders keep their own values. Reading
    // back applies Stability 40 first, and the restricted lock must still end at 12.125.
    S.stability.value = 40;
    S.restrictedLock.value = 12.125;
    S.arcade.index = 0;
    S.stopWheelies.index = 2;
    S.frontSprocket.value = -2;
    S.maxDabSpeed.value = 11;
    S.riderMassDistribution.value = 0.41;
    std::string written = Written();
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 52);
    const std::string head = "bike=125sx\nname=Fast Rider\nnumber=7\nrider_texture=default\n"
                             "head_texture=default\nbike_texture=default\nwheel_texture=default\n";
    EXPECT_EQ(written.substr(0, head.size()), head);
    EXPECT_NE(written.find("\nstability=40.000000\nleveling=20.000000\n"), std::string::npos);
    EXPECT_NE(written.find("\nstop_wheelies=Front Only\n"), std::string::npos);
    EXPECT_NE(written.find("\nrider_mass_distribution=0.410000\n"), std::string::npos);

    // Without this the second text would match even if reading did nothing.
    initial.Restore();
    ReadLines(written);
    EXPECT_EQ(Written(), written);
}

using BikeApplySetupTest = PhysicsTest;

// The menu's values reach a real bike in the units and factors its
// setters take.
TEST_F(BikeApplySetupTest, ValuesReachTheBikeConverted)
{
    StoreSnapshot initial;
    ScopedValue noArcade(NetConnection.noArcade);
    BikeHolder bike = BikeMake("kx250f(2009)");
    ASSERT_TRUE(bike);
    const BikeInfo& info = bike->parameters;
    // Speed is scaled by 22/15, as from miles per hour to feet per second: 10 becomes 14.666667.
    // The angles of 45 degrees become 0.785398 radians, and the rider's 30 and 70 become 0.3 and
    // 0.7.
    S.maxDabSpeed.value = 10;
    S.rollLimitAngle.value = 45;
    S.restrictedLock.value = 45;
    S.rollDamping.value = 33;
    S.frontSprocket.value = 1;
    S.rearSprocket.value = -2;
    S.riderYSpring.value = 30;
    S.riderZDamping.value = 70;
    BikeApplySetup(bike.get());
    EXPECT_NEAR(bike->maxDabSpeed, 14.666667f, 1e-5);
    EXPECT_NEAR(bike->rollLimitAngle, 0.785398f, 1e-6);
    EXPECT_NEAR(bike->restrictedLockAngle, 0.785398f, 1e-6);
    EXPECT_FLOAT_EQ(bike->rollDamping, 33);
    // The sprocket settings are offsets to the bike's own tooth counts, here two fewer at the rear
    // and one more in front.
    EXPECT_FLOAT_EQ(bike->finalDrive, (info.rearSprocket - 2) / (info.countershaftSprocket + 1));
    EXPECT_FLOAT_EQ(bike->riderVerticalSpring, 0.3f);
    EXPECT_FLOAT_EQ(bike->riderForwardDamping, 0.7f);

    struct Damping {
        double setting;
        float factor;
    } dampings[] = {{0, 0.5f}, {50, 1}, {100, 2}};
    for (const Damping& d : dampings) {
        S.forkCompression.value = d.setting;
        S.shockRebound.value = d.setting;
        BikeApplySetup(bike.get());
        // The factor applies to the base in the bike's parameters, not to the last result: after
        // 0.5, setting 50 gives exactly the base again.
        EXPECT_FLOAT_EQ(bike->forkCompressionDamping, d.factor * info.forkCompressionDampingBase) << d.setting;
        EXPECT_FLOAT_EQ(bike->shockReboundDamping, d.factor * info.shockReboundDampingBase) << d.setting;
    }

    // The menu index is not the bit value: index 1 sets both bits, and index 2, "Front Only", sets
    // just bit 2.
    struct Wheelies {
        int index, bits;
    } wheelies[] = {{0, 0}, {1, 3}, {2, 2}};
    for (const Wheelies& w : wheelies) {
        S.stopWheelies.index = w.index;
        BikeApplySetup(bike.get());
        EXPECT_EQ(BikeGetStopWheelies(bike.get()), w.bits) << w.index;
    }

    // The server's no_arcade wins over the setting.
    S.arcade.index = 1;
    BikeApplySetup(bike.get());
    EXPECT_EQ(BikeGetArcadePhysics(bike.get()), 1);
    NetConnection.noArcade = 1;
    BikeApplySetup(bike.get());
    EXPECT_EQ(BikeGetArcadePhysics(bike.get()), 0);
    // The override stops at the bike, so the player's own choice stays in the store.
    EXPECT_EQ(S.arcade.index, 1);
}
