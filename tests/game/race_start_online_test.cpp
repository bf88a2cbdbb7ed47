// Race start for the server's lineup: its track, gate drop and riders as
// the connection holds them, the own rider at his race place, the
// server's riders in a row, and the terrain locked.
#include "tests/game/race_start_fixture.h"

#include "bike/net_connection.h"
#include "game/race_lineup.h"
#include "track/timing_gates.h"

#include <cstring>

namespace {

struct RaceStartOnline : RaceStartTest {
    void SetUp() override
    {
        RaceStartTest::SetUp();
        NetConnection = {};
        NetConnectionState& c = NetConnection;
        c.trackName = "ravorireve";
        c.dropTick = 2000;
        c.ownSlot = 3;
        c.lineup[3] = LineupHuman;
        c.lineup[0] = c.lineup[7] = LineupNetwork;
        c.riders[3] = {"kx250f(2009)", "33", "Me", nullptr, nullptr, nullptr, nullptr};
        c.riders[0] = {"rm125(2008)", "10", "Zero", nullptr, nullptr, nullptr, nullptr};
        // Slot 7 was never described.
    }
    void TearDown() override
    {
        NetConnection = {};
        RaceStartTest::TearDown();
    }
    struct Spot {
        double x, z;
    };
    static Spot FrameOf(int slot)
    {
        if (!RaceSlots[slot].bike)
            return {-1, -1};
        const dReal* frame = dBodyGetPosition(RaceSlots[slot].bike->bodies[FrameBody]);
        return {frame[0], frame[2]};
    }
    // Where an offline race start stands a local rider at start place p.
    static Spot OfflinePlace(int place)
    {
        int32_t lineup[RaceSlotCount] = {};
        lineup[place] = LineupHuman;
        TrackChoose("ravorireve");
        RaceStart(lineup, 0, 0, 0, 3, 0);
        return FrameOf(place);
    }
};

void ExpectNear(RaceStartOnline::Spot a, RaceStartOnline::Spot b, const char* what)
{
    EXPECT_NEAR(a.x, b.x, 1e-3) << what;
    EXPECT_NEAR(a.z, b.z, 1e-3) << what;
}

} // namespace

TEST_F(RaceStartOnline, TheServersTrackDropAndRiders)
{
    Spot second = OfflinePlace(2);
    // The "Track" choice names another track: the server's wins.
    ASSERT_TRUE(TrackList.count > 1);
    SettingsStore.trackChoice.index = strcmp(TrackList.folders[0], "ravorireve") == 0 ? 1 : 0;
    NetConnection.ownRacePlace = 2;
    RaceStart(NetConnection.lineup, 0, 0, 0, 3, 0);
    ASSERT_STREQ(TrackName.folder, "ravorireve");
    EXPECT_EQ(RaceClock.startTick, 2000);
    EXPECT_EQ(ActiveTerrain->locked, 1);
    EXPECT_EQ(ViewedSlot, 3);

    ASSERT_NE(RaceSlots[3].bike, nullptr);
    EXPECT_EQ(RaceSlots[3].controller, SlotLocal);
    EXPECT_STREQ(RaceSlots[3].bike->number, "33");
    EXPECT_STREQ(RaceSlots[0].bike->number, "10");
    EXPECT_EQ(RaceSlots[0].controller, SlotRemote);
    EXPECT_FALSE(dBodyIsEnabled(RaceSlots[0].bike->bodies[FrameBody]));
    EXPECT_NE(RaceSlots[7].bike, nullptr) << "an undescribed server rider still rides";
    EXPECT_EQ(RaceSlots[1].bike, nullptr);

    ExpectNear(FrameOf(3), second, "the own rider at his race place");
    // The server's riders 25 ft apart, heading 0, from (25, 25).
    Spot zero = FrameOf(0), seven = FrameOf(7);
    EXPECT_NEAR(seven.x - zero.x, 175.0, 1e-3);
    EXPECT_NEAR(seven.z, zero.z, 1e-3);
    // The frame sits a few feet ahead of the bike's origin.
    EXPECT_NEAR(zero.x, 25.0, 0.5);
    EXPECT_NEAR(zero.z, 25.0, 5.0);
}

TEST_F(RaceStartOnline, WarmUpAtTheFirstPlaceAndAChangedTrackLoadsAgain)
{
    Spot first = OfflinePlace(0);
    NetConnection.ownRacePlace = NetWarmUpPlace;
    RaceStart(NetConnection.lineup, 0, 0, 0, 3, 0);
    ASSERT_STREQ(TrackName.folder, "ravorireve");
    ExpectNear(FrameOf(3), first, "warm-up at the first place");

    // Heights changed since loading: the server's race needs its own.
    ActiveTerrain->modified = 1;
    RaceStart(NetConnection.lineup, 0, 0, 0, 3, 0);
    EXPECT_EQ(ActiveTerrain->modified, 0);
    EXPECT_EQ(ActiveTerrain->locked, 1);

    // Offline the changed track stays as it is.
    ActiveTerrain->modified = 1;
    ASSERT_TRUE(TrackChoose("ravorireve"));
    int32_t lineup[RaceSlotCount] = {LineupHuman};
    RaceStart(lineup, 0, 0, 0, 3, 0);
    EXPECT_EQ(ActiveTerrain->modified, 1);
}
