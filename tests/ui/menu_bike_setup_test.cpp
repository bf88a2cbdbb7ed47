// The Bike Setup screens on a race started in this process on
// "ravorireve": changes reach the viewed bike when the local rider rides
// it, and only the settings otherwise.
#include "app/menu_bike_setup.h"
#include "app/menu_driver.h"
#include "bike/bike_setup.h"
#include "bike/net_connection.h"
#include "settings/skin_catalogue.h"
#include "tests/game/race_start_fixture.h"
#include "tests/ui/menu_keys.h"
#include "tests/ui/settings_fixture.h"
#include "ui/setup_config.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// These tests send key codes to the bike setup screens and check both the stored settings and the
// bike in a running race. The fixture starts a race with one robot and one local rider, so a test
// can point the view at either. Send places the menu on a screen and item and runs one code
// through the driver; the test then compares the settings with what the bike's getters report. The
// settings, the menu state and the viewed slot are globals shared by all of this, so each test
// sets its own starting values first. The read-out test at the end needs no race, just the
// settings and the model data.
constexpr VoskInputCode Left = 0x114b, Right = 0x114d, Enter = 0x101c;
BikeSetupRecords& S = SettingsStore.setup;

// Pointers to the live sliders, in a fixed order, so that two lists taken at different moments
// compare position by position.
MenuSlider* const Advanced[] = {&S.leveling,          &S.rollDamping,        &S.rollLimitAngle,
                                &S.rollLimitFactor,   &S.steeringDamping,    &S.steeringStrength,
                                &S.maxSteeringForce,  &S.directSteering,     &S.slowDampingSpeed,
                                &S.slowDampingFactor, &S.landDampingFalloff, &S.landDampingFactor,
                                &S.fullLockSpeed,     &S.restrictedLockSpeed, &S.restrictedLock};

// Returns copies, so a list taken before a key press stays as it was when the sliders move.
std::vector<double> AdvancedValues()
{
    std::vector<double> values;
    for (const MenuSlider* slider : Advanced)
        values.push_back(slider->value);
    return values;
}

// A code to the item at the cursor of a screen, as the driver hands it.
void Send(int screen, int cursor, VoskInputCode code)
{
    MenuScreen = screen;
    MenuState.cursor = cursor;
    // Cleared on each call so that nothing left by an earlier code decides whether this one is
    // handled.
    MenuState.skipInput = 0;
    MenuRun(code);
}

struct MenuBikeSetupTest : RaceStartTest {
    // A member, so it is constructed before SetUp runs and precedes the changes made there.
    StoreSnapshot kept;
    // -1 means not found; SetUp fails on it before a test can index RaceSlots with it.
    int human = -1, robot = -1;
    void SetUp() override
    {
        RaceStartTest::SetUp();
        MenuKeysForTests();
        MenuState = {};
        ASSERT_TRUE(TrackChoose("ravorireve"));
        std::fill(Lineup, Lineup + RaceSlotCount, LineupEmpty);
        Lineup[0] = LineupRobot;
        Lineup[1] = LineupHuman;
        RaceStart(Lineup, 0, 0, 0, 1, 0);
        // The slots are found by their controller and bike, not assumed to match the order of
        // Lineup.
        for (int slot = 0; slot < RaceSlotCount; ++slot) {
            if (RaceSlots[slot].bike && RaceSlots[slot].controller == SlotLocal)
                human = slot;
            if (RaceSlots[slot].bike && RaceSlots[slot].controller == SlotRobot)
                robot = slot;
        }
        ASSERT_GE(human, 0);
        ASSERT_GE(robot, 0);
        // The tests rely on starting with the view on the local rider; a failed assertion here
        // skips the test body, while TearDown still runs.
        ASSERT_EQ(ViewedSlot, human);
    }
    void TearDown() override
    {
        NetConnection.noArcade = 0;
        kept.Restore();
        RaceStartTest::TearDown();
    }
    // Looked up through the slot on each call, so no bike pointer is held between uses.
    Bike* Own() const { return RaceSlots[human].bike; }
};

} // namespace

TEST_F(MenuBikeSetupTest, StabilityRecomputesTheAdvancedSlidersWhenItsIntegerPartChanges)
{
    ASSERT_EQ(MenuSetupBike(), Own());
    // The values for 41 are taken first as the reference, then 40 is applied. The assertion that
    // the two differ keeps the later comparison from passing without a recompute.
    StabilityApply(41);
    std::vector<double> at41 = AdvancedValues();
    StabilityApply(40);
    ASSERT_NE(AdvancedValues(), at41);
    S.stability.value = 40;

    Send(MenuBikeSetupScreen, 10, Right);
    EXPECT_EQ(S.stability.value, 41);
    EXPECT_EQ(AdvancedValues(), at41);
    EXPECT_FLOAT_EQ(BikeGetLeveling(Own()), (float)S.leveling.value);
    EXPECT_FLOAT_EQ(BikeGetRollDamping(Own()), (float)S.rollDamping.value);
    // The slider holds degrees and the bike radians, hence the conversion.
    EXPECT_NEAR(BikeGetRollLimitAngle(Own()), S.rollLimitAngle.value * M_PI / 180, 1e-6);
    EXPECT_FLOAT_EQ(BikeGetSlowDampingFactor(Own()), (float)S.slowDampingFactor.value);

    // At the top a step changes no integer part: a value set alone stays.
    S.stability.value = 100;
    // 99 is written to the slider alone, past the bike. The key press then leaves it alone but
    // still hands the settings over, which is why the bike reports 99 too.
    S.leveling.value = 99;
    Send(MenuBikeSetupScreen, 10, Right);
    EXPECT_EQ(S.leveling.value, 99);
    EXPECT_FLOAT_EQ(BikeGetLeveling(Own()), 99);

    // "*" opens Advanced Stability Setup and changes nothing.
    std::vector<double> before = AdvancedValues();
    Send(MenuBikeSetupScreen, 10, '*');
    EXPECT_EQ(MenuScreen, MenuStabilityScreen);
    EXPECT_EQ(MenuState.cursor, 0);
    EXPECT_EQ(S.stability.value, 100);
    EXPECT_EQ(AdvancedValues(), before);
}

TEST_F(MenuBikeSetupTest, AChangeReachesOnlyTheLocalRidersBike)
{
    struct Case {
        int screen, cursor;
        VoskInputCode code;
        bool viewRobot;
        int noArcade;
        const char* why;
    };
    const Case cases[] = {
        {MenuBikeSetupScreen, 16, Left, false, 0, "Front Brake on the own bike"},
        {MenuBikeSetupScreen, 16, Left, true, 0, "Front Brake while watching a robot"},
        {MenuBikeSetupScreen, 15, Left, false, 1, "Arcade Physics under no_arcade"},
        {MenuBikeSetupScreen, 12, Right, false, 0, "Braking Torque (Front)"},
        {MenuBikeSetupScreen, 12, Right, true, 0, "Braking Torque (Front), a robot viewed"},
        {MenuStabilityScreen, 3, Right, false, 0, "Roll Limit Angle"},
        {MenuStabilityScreen, 3, Right, true, 0, "Roll Limit Angle, a robot viewed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Bike* own = Own();
        Bike* robotBike = RaceSlots[robot].bike;
        ViewedSlot = c.viewRobot ? robot : human;
        Bike* viewed = RaceSlots[ViewedSlot].bike;
        NetConnection.noArcade = c.noArcade;
        // Known starting values, one step from the expected results: torque goes from 250 to 260,
        // the angle from 44 to 45, and Left takes the brake from 1 to 0.
        S.frontBrake.index = 1;
        S.arcade.index = 0;
        S.brakeTorque.value = 250;
        S.rollLimitAngle.value = 44;
        // The own bike is brought level with the settings before the readings below, so a later
        // difference comes from the key press.
        BikeApplySetup(own);
        BikeSetArcadePhysics(own, 0);
        int antilock = BikeGetFrontAntilock(viewed), arcade = BikeGetArcadePhysics(viewed);
        float torque = viewed->frontBrakeTorque, roll = BikeGetRollLimitAngle(viewed);
        float robotRoll = BikeGetRollLimitAngle(robotBike);

        Send(c.screen, c.cursor, c.code);
        // With a robot viewed, the setting still changes but the viewed bike must keep its earlier
        // reading.
        bool pushed = !c.viewRobot;
        if (c.cursor == 16 && c.screen == MenuBikeSetupScreen) {
            EXPECT_EQ(S.frontBrake.index, 0);
            EXPECT_EQ(BikeGetFrontAntilock(viewed), pushed ? 0 : antilock);
        } else if (c.cursor == 15) {
            // Left from index 0 gives "Yes" in the settings, while the bike stays at 0.
            EXPECT_STREQ(MenuChoiceText(&S.arcade), "Yes");
            EXPECT_EQ(BikeGetArcadePhysics(viewed), 0) << "the server's switch holds";
            EXPECT_EQ(arcade, 0);
        } else if (c.cursor == 12) {
            EXPECT_EQ(S.brakeTorque.value, 260);
            EXPECT_FLOAT_EQ(viewed->frontBrakeTorque, pushed ? 260 : torque);
        } else {
            EXPECT_EQ(S.rollLimitAngle.value, 45);
            // 45 degrees is 0.785398 radians.
            EXPECT_NEAR(BikeGetRollLimitAngle(viewed), pushed ? 0.785398 : roll, 1e-6);
            EXPECT_FLOAT_EQ(BikeGetRollLimitAngle(robotBike), robotRoll) << "a robot's bike is never set";
        }
        EXPECT_EQ(MenuScreen, c.screen);
    }
}

TEST_F(MenuBikeSetupTest, TheRidersNumberIsOverwrittenAndTheBikeRelistsItsGraphics)
{
    MenuTextFieldSetString(&S.number, "999");
    // Typing starts on the first character and replaces what is there: "999" becomes "199", then
    // "129".
    S.number.cursor = 0;
    RiderDescriptionChanged = 0;
    Send(MenuBikeSetupScreen, 5, '1');
    Send(MenuBikeSetupScreen, 5, '2');
    EXPECT_STREQ(S.number.buffer, "129");
    EXPECT_EQ(RiderDescriptionChanged, 1);
    Send(MenuBikeSetupScreen, 5, '3');
    Send(MenuBikeSetupScreen, 5, '4');
    EXPECT_STREQ(S.number.buffer, "123") << "three characters at most";

    // "right" on "Bike" steps to the next model: its graphics relisted.
    SkinCatalogueListAll();
    // A non-zero index, so that the reset to 0 after the model change can be seen.
    S.bikeTexture.index = 1;
    RiderDescriptionChanged = 0;
    int bike = S.bike.index;
    Send(MenuBikeSetupScreen, 3, Right);
    EXPECT_EQ(S.bike.index, (bike + 1) % BikeModelCount);
    EXPECT_EQ(S.bikeTexture.index, 0);
    // Compares pointers: the choice must refer to the catalogue's own array of names.
    EXPECT_EQ(S.bikeTexture.options, SkinCatalogue.bikeGraphics.names.data());
    EXPECT_EQ(RiderDescriptionChanged, 1);
    // Activated, it opens "Choose Bike" instead.
    Send(MenuBikeSetupScreen, 3, Enter);
    EXPECT_EQ(MenuScreen, MenuChooserScreen);
    EXPECT_EQ(S.bike.index, (bike + 1) % BikeModelCount);
    SkinCatalogueListAll();
}

TEST(SuspensionReadout, TheModelsOwnUnitsBesideTheSliders)
{
    StoreSnapshot kept;
    // A local array that the settings point to, so Restore must run before the test returns.
    const char* models[] = {"kx250f(2009)", "no model"};
    S.bike.options = models;
    S.bike.count = 2;
    S.bike.index = 0;
    const BikeInfo* info = BikeInfoFind("kx250f(2009)");
    ASSERT_NE(info, nullptr);
    struct Case {
        int cursor;
        std::string shown;
    };
    char teeth[32], rear[32];
    snprintf(teeth, sizeof teeth, "%.2f teeth", BikeCountershaftTeeth(info));
    // The slider is an offset in teeth from the model's own sprocket: at -2, a 50-tooth one would
    // read "48.00 teeth".
    snprintf(rear, sizeof rear, "%.2f teeth", BikeRearSprocketTeeth(info) - 2);
    S.rearSprocket.value = -2;
    // Items 1 and 16 have no read-out, 0 is outside the sliders and 17 is past the last item;
    // these four must give 0 and an empty text.
    const Case cases[] = {
        {3, "0.450 kg/mm"}, {8, "5.30 kg/mm"}, {10, teeth}, {11, rear}, {1, ""}, {16, ""}, {0, ""}, {17, ""},
    };
    // Reused between calls, so an empty result shows that the text is cleared even when 0 is
    // returned.
    char text[64];
    for (const Case& c : cases) {
        EXPECT_EQ(SuspensionReadout(c.cursor, text, sizeof text), c.shown.empty() ? 0 : 1) << c.cursor;
        EXPECT_EQ(text, c.shown) << c.cursor;
    }
    S.bike.index = 1;
    for (int cursor = 1; cursor <= 16; ++cursor) {
        EXPECT_EQ(SuspensionReadout(cursor, text, sizeof text), 0) << cursor;
        EXPECT_STREQ(text, "");
    }
    kept.Restore();
}
