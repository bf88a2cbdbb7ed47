// The view cycle and Previous/Next Bike as tables, and the bikes put back
// on the ground when Tab leaves the editor.
#include "game/view_cycle.h"

#include "bike/bike_collide.h"
#include "bike/bike_setup.h"
#include "bike/net_connection.h"
#include "game/race_state.h"
#include "settings/settings_store.h"
#include "tests/bike/contact_fixture.h"
#include "track/race_values.h"
#include "track/track_values.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Outside the editor the steps run 0, 3, 4 and back to 0; with the editor on, mode 2 comes in
// between 0 and 3. Mode 5 is outside both rings and steps to itself.
TEST(ViewCycle, TabSteps)
{
    struct Case {
        int mode, editor, next;
    } cases[] = {
        {0, 0, 3}, {3, 0, 4}, {4, 0, 0}, {5, 0, 5}, {0, 1, 2}, {2, 1, 3}, {3, 1, 4}, {4, 1, 0}, {5, 1, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ViewCycleNext(c.mode, c.editor), c.next) << c.mode << " editor " << c.editor;
}

// Stepping is refused in just one combination: the local rider is viewed with neither warm-up nor
// spying. The step itself goes by row of the standings, not by slot number.
TEST(ViewCycle, PreviousAndNextBikeAlongTheStandings)
{
    struct Allowed {
        int local, warmup, spy, allowed;
    } allowed[] = {
        {1, 0, 0, 0}, {0, 0, 0, 1}, {1, 1, 0, 1}, {1, 0, 1, 1}, {0, 1, 1, 1},
    };
    for (const Allowed& a : allowed)
        EXPECT_EQ(ViewStepAllowed(a.local, a.warmup, a.spy), a.allowed) << a.local << a.warmup << a.spy;

    // The rows hold slots 5, 9, 2 in that order, so from slot 9 a step of -1 gives 5 and +1 gives
    // 2. At either end the step stays put instead of wrapping. Slot 7 has no row and counts as row
    // 3, one past the end: -1 lands on row 2 and +1 is held there, so both give slot 2.
    StandingsState standings{};
    standings.count = 3;
    standings.rows[0].slot = 5;
    standings.rows[1].slot = 9;
    standings.rows[2].slot = 2;
    struct Case {
        int viewed, step, slot;
    } cases[] = {
        {9, -1, 5}, {9, 1, 2}, {5, -1, 5}, {2, 1, 2}, {5, 1, 9},
        {7, -1, 2}, {7, 1, 2},  // not in the standings: after the last row
    };
    for (const Case& c : cases)
        EXPECT_EQ(ViewStepSlot(&standings, c.viewed, c.step), c.slot) << c.viewed << " by " << c.step;
    // With no rows there is nothing to step to, and the viewed slot comes back unchanged.
    standings.count = 0;
    EXPECT_EQ(ViewStepSlot(&standings, 7, 1), 7) << "no rows";
}

TEST(ViewCycle, BikeKeysStepOnlyWhenAllowed)
{
    // Every slot starts as remote so that slot 4, set below, is the one local rider.
    for (RaceSlot& s : RaceSlots)
        s.controller = SlotRemote;
    Standings = {};
    Standings.count = 2;
    Standings.rows[0].slot = 4;
    Standings.rows[1].slot = 8;
    NetConnection.socket = -1;
    RaceSlots[4].controller = SlotLocal;
    struct Case {
        int socket, place, spy, viewed, step, slot;
    } cases[] = {
        {-1, 0, 0, 4, 1, 4},  // offline over the local rider: nothing
        {-1, 0, 1, 4, 1, 8},  // spying
        {3, 160, 0, 4, 1, 8}, // online warm-up
        {3, 2, 0, 4, 1, 4},   // online, racing
        {-1, 0, 0, 8, -1, 4}, // a robot viewed: back to the local rider
    };
    // Each row sets all the globals that ViewBikeStep depends on, so the rows do not rely on one
    // another.
    for (const Case& c : cases) {
        NetConnection.socket = c.socket;
        NetConnection.ownRacePlace = c.place;
        SettingsStore.spy = c.spy;
        ViewedSlot = c.viewed;
        ViewBikeStep(c.step);
        EXPECT_EQ(ViewedSlot, c.slot) << c.socket << " " << c.place << " " << c.spy << " " << c.viewed;
    }
    // These globals are shared with the other tests, so they go back to offline, not spying and no
    // standings.
    NetConnection.socket = -1;
    SettingsStore.spy = 0;
    RaceSlots[4].controller = SlotRemote;
    Standings = {};
}

TEST(ViewCycle, TheViewKeys)
{
    // The bindings are global settings; the whole table is saved here and copied back at the end.
    KeyBinding saved[KeyBindingCount];
    std::copy(SettingsStore.bindings, SettingsStore.bindings + KeyBindingCount, saved);
    SettingsStore.bindings[BindPreviousBike] = {"Previous Bike", "[", 0x101a, nullptr, nullptr, 0, 1, {}};
    SettingsStore.bindings[BindNextBike] = {"Next Bike", "]", 0x101b, nullptr, nullptr, 0, 1, {}};
    SettingsStore.bindings[BindScreenshot] = {"Screenshot", "s", 0x101f, nullptr, nullptr, 0, 1, {}};
    // With no local rider the bike keys are allowed even offline, so the table below tests the
    // keys and not the permission.
    for (RaceSlot& s : RaceSlots)
        s.controller = SlotRemote;
    Standings = {};
    Standings.count = 2;
    Standings.rows[0].slot = 4;
    Standings.rows[1].slot = 8;
    ViewedSlot = 4;
    ViewMode = 0;
    EditorEnabled = 0;
    struct Case {
        uint32_t code;
        int used, mode, viewed;
    } cases[] = {
        {9, 1, 3, 4}, {0x101b, 1, 3, 8}, {0x101a, 1, 3, 4}, {9, 1, 4, 4}, {9, 1, 0, 4},
        {0x101f, 1, 0, 4},  // asks for a screenshot
        {0x1020, 0, 0, 4},  // not a key of the views
    };
    // The rows are one sequence: each starts from the mode and slot the previous one left. Tab
    // takes mode 0 to 3, the bike keys go to slot 8 and back to 4, then two Tabs go through 4 to
    // 0.
    for (const Case& c : cases) {
        EXPECT_EQ(ViewKeyPress(c.code), c.used) << c.code;
        EXPECT_EQ(ViewMode, c.mode) << c.code;
        EXPECT_EQ(ViewedSlot, c.viewed) << c.code;
    }
    ViewMode = 2;
    EXPECT_EQ(ViewKeyPress(0x101f), 0) << "no screenshot in the editor";
    ViewMode = 0;
    Standings = {};
    std::copy(saved, saved + KeyBindingCount, SettingsStore.bindings);
}

struct EditorLift : ContactTest {
    std::vector<BikeHolder> bikes;
    void TearDown() override
    {
        // The slots hold plain pointers to bikes owned by the holders, so they are cleared before
        // the holders go.
        for (RaceSlot& s : RaceSlots)
            s.bike = nullptr;
        bikes.clear();
        ContactTest::TearDown();
    }
    // A bike standing just clear of the flat field at (x, z).
    Bike* Clear(float x, float z)
    {
        bikes.push_back(BikeMake());
        Bike* b = bikes.back().get();
        BikeResetPose(b);
        BikeTranslate(b, x, 0, z);
        // Raises the bike 0.25 at a time until it has no contact. The contact group is emptied on
        // each round so that contacts from one probe do not pile up into the next.
        while (BikeTerrainContacts(b)) {
            dJointGroupEmpty(ContactGroup);
            BikeTranslate(b, 0, 0.25f, 0);
        }
        dJointGroupEmpty(ContactGroup);
        return b;
    }
    static double Height(Bike* b) { return dBodyGetPosition(BikeFrameBody(b))[1]; }
    bool Touches(Bike* b)
    {
        int touching = BikeTerrainContacts(b);
        dJointGroupEmpty(ContactGroup);
        return touching != 0;
    }
};

TEST_F(EditorLift, ClearBikesStayAndBuriedOnesRiseUntilClear)
{
    Bike* clear = Clear(20, 20);
    Bike* buried = Clear(44, 44);
    RaceSlots[7].bike = clear;
    RaceSlots[12].bike = buried;
    double clearHeight = Height(clear), buriedHeight = Height(buried);
    // The editor raised the ground under the second bike by a foot.
    for (int j = 18; j <= 26; j++)
        for (int i = 18; i <= 26; i++)
            terrain->heights[j * terrain->samplesPerSide + i] = 1.0f;
    // The samples were written directly, so the terrain's recorded maximum is raised by hand to
    // agree with them.
    terrain->maxHeight = 1.0f;
    ASSERT_TRUE(Touches(buried));

    // With the editor on, the step from mode 2 goes to 3, and leaving the editor this way is what
    // lifts the buried bikes.
    EditorEnabled = 1;
    ViewMode = 2;
    ViewCycle();
    EditorEnabled = 0;
    EXPECT_EQ(ViewMode, 3);
    EXPECT_NEAR(Height(clear), clearHeight, 1e-9) << "up 0.125 and down again";
    // Clear at the lift's margin, lowered back by it.
    BikeTranslate(buried, 0, 0.125f, 0);
    EXPECT_FALSE(Touches(buried));
    BikeTranslate(buried, 0, -0.125f, 0);
    // Measured after the 0.125 probe above has been undone. The ground rose by 1, less whatever
    // clearance the bike already had, so in 0.25 steps the rise falls between 0.75 and 1.25.
    double rise = Height(buried) - buriedHeight;
    EXPECT_GE(rise, 0.75);
    EXPECT_LE(rise, 1.25);
    EXPECT_NEAR(rise / 0.25, std::round(rise / 0.25), 1e-6) << "in 0.25 ft steps";
}

TEST_F(EditorLift, NoHigherThanTheCeiling)
{
    Bike* b = Clear(30, 30);
    double before = Height(b);
    for (int i = 0; i < terrain->samplesPerSide * terrain->samplesPerSide; i++)
        terrain->heights[i] = 500.0f;
    // The ground at 500 is far out of reach, so only the ceiling can end the lift. It may
    // overshoot by one 0.25 step, and the lower bound shows that the bike did climb.
    ViewBikeLift(b, (float)before + 3);
    EXPECT_LE(Height(b), before + 3 + 0.25);
    EXPECT_GE(Height(b), before + 2.5);
}

} // namespace
