/*
 * Feeds server messages straight to their handlers, with no socket, and looks at what they change.
 * Gate time tables act on the bikes in the race slots and through them on the standings; text
 * commands act on the connection's transfer, off-course and arcade values and on the console. All
 * of these are shared state, so the fixture starts each test from an empty connection in race 9
 * with own slot 2.
 */
#include "net/net_client.h"

#include "bike/bike_setup.h"
#include "bike/net_connection.h"
#include "common/console.h"
#include "settings/settings_store.h"
#include "tests/game/race_fixture.h"

#include "tests/net/net_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct ServerMessages : RaceFixture {
    void SetUp() override
    {
        RaceFixture::SetUp();
        ConsoleClear();
        NetConnection = {};
        NetConnection.raceId = 9;
        NetConnection.ownSlot = 2;
    }
    void TearDown() override
    {
        NetConnection = {};
        RaceFixture::TearDown();
    }
    // A server table for race 9; count as the server claims it.
    static std::vector<uint8_t> Table(uint32_t count, const std::vector<std::vector<uint32_t>>& entries,
                                      uint32_t race = 9)
    {
        // Layout: the subtype byte, race, count, then 12 bytes an entry for slot, gate and tick,
        // all little-endian. The head is 9 bytes.
        std::vector<uint8_t> m = {NetMsgGateTimes};
        auto put = [&](uint32_t v) {
            for (int i = 0; i < 4; ++i)
                m.push_back((uint8_t)(v >> (8 * i)));
        };
        put(race);
        put(count);
        for (const auto& e : entries)
            for (uint32_t v : e)
                put(v);
        return m;
    }
};

} // namespace

TEST_F(ServerMessages, GateTimesApplyToOtherRidersBikes)
{
    Bike* other = Rider(1, {100, 200, 300, 400});
    Bike* own = Rider(2, {100});
    Bike* third = Rider(3, {});

    auto apply = [](const std::vector<uint8_t>& m) { NetGateTimesApply(m.data(), m.size()); };
    // Gate 1 is the second gate, so rider 1 drops from four times to two. The entry for slot 2 is
    // the client's own, and this test puts no rider in slot 7.
    apply(Table(4, {{1, 1, 250}, {2, 5, 999}, {7, 0, 50}, {3, 0, 120}}));
    EXPECT_EQ(BikeGateCount(other), 2) << "the count is set, so it falls";
    EXPECT_EQ(BikeGateTick(other, 1), 250);
    EXPECT_EQ(BikeGateCount(own), 1) << "the own slot is skipped";
    EXPECT_EQ(BikeGateCount(third), 1);
    EXPECT_EQ(BikeGateTick(third, 0), 120);
    EXPECT_EQ(Standings.count, 3) << "the results follow";

    apply(Table(1, {{3, 4, 500}}, 8));
    EXPECT_EQ(BikeGateCount(third), 1) << "another race's table is ignored";

    apply(Table(0xffffffff, {{3, 1, 130}}));
    EXPECT_EQ(BikeGateCount(third), 2) << "a huge count reads only the entries present";

    // A gate sets the count to its index plus one. For 0x7fffffff that would overflow a signed
    // int, while 0xffffffff read as -1 gives 0 and clears the times.
    apply(Table(3, {{1, 0x7fffffff, 5}, {1, 0x00100000, 5}, {3, 0xffffffff, 0}}));
    EXPECT_EQ(BikeGateCount(other), 2) << "huge gate indices are skipped";
    EXPECT_EQ(BikeGateCount(third), 0) << "gate -1 from a reset peer";

    apply(Table(1, {{200, 0, 1}, {160, 0, 1}}));
    auto torn = Table(1, {{1, 3, 7}});
    // One byte less leaves 11 of the entry's 12, after a head that is still whole.
    torn.pop_back();
    NetGateTimesApply(torn.data(), torn.size());
    EXPECT_EQ(BikeGateCount(other), 2) << "an entry cut short is not read";
    // Five bytes end inside the count, so not even the head can be read.
    NetGateTimesApply(torn.data(), 5);
}

TEST_F(ServerMessages, CommandTable)
{
    struct Case {
        const char* text;
        int ready;        // the ready flag after the command, starting at 1
        float bias;
        std::string line;  // the console's newest line, "" none
    };
    // Leading blanks are skipped and a command must match as a whole word, so "senddeniedx" does
    // nothing. A command without its value leaves the bias at 10.
    const Case cases[] = {
        {"senddenied", 0, 10.0f, "Send file denied"},
        {" senddenied x", 0, 10.0f, "Send file denied"},
        {"\tsenddenied", 0, 10.0f, "Send file denied"},
        {"senddeniedx", 1, 10.0f, ""},
        {" sendready", 1, 10.0f, ""},
        {"off_course_bias 5", 1, 5.0f, ""},
        {"off_course_bias", 1, 10.0f, ""},
        {"off_course_biasx 5", 1, 10.0f, ""},
        {"something else", 1, 10.0f, ""},
    };
    for (const Case& c : cases) {
        ConsoleClear();
        // Set again for every row, because a denied transfer clears both the flag and the closing
        // text.
        NetConnection.transfer.ready = 1;
        snprintf(NetConnection.transfer.closingText, sizeof NetConnection.transfer.closingText, "namefile x");
        NetConnection.offCourseBias = 10.0f;
        NetServerCommand(c.text);
        EXPECT_EQ(NetConnection.transfer.ready, c.ready) << c.text;
        EXPECT_EQ(NetConnection.offCourseBias, c.bias) << c.text;
        EXPECT_EQ(LastLine(), c.line) << c.text;
        if (!c.ready) {
            EXPECT_STREQ(NetConnection.transfer.closingText, "") << c.text;
        }
    }

    // The table starts with the flag at 1, where sendready changes nothing to see, so it is tried
    // from 0 here.
    NetConnection.transfer.ready = 0;
    NetServerCommand("sendready");
    EXPECT_EQ(NetConnection.transfer.ready, 1);
    NetServerCommand("off_course_scale 2.25");
    EXPECT_EQ(NetConnection.offCourseScale, 2.25f);
}

TEST_F(ServerMessages, NoArcadeTurnsTheLocalBikesArcadeOff)
{
    Bike* local = Rider(0, {}, "1", "kx250f(2009)", SlotLocal);
    Bike* robot = Rider(1, {});
    BikeSetArcadePhysics(local, 1);
    BikeSetArcadePhysics(robot, 1);
    int saved = SettingsStore.setup.arcade.index;
    SettingsStore.setup.arcade.index = 1;
    NetServerCommand("no_arcade");
    // Put back before the checks, since the settings are shared with the other tests.
    SettingsStore.setup.arcade.index = saved;
    EXPECT_EQ(NetConnection.noArcade, 1);
    EXPECT_EQ(LastLine(), "Arcade physics disabled");
    EXPECT_EQ(BikeGetArcadePhysics(local), 0);
    // The command reaches only the bike marked as local; the other slot keeps its arcade physics.
    EXPECT_EQ(BikeGetArcadePhysics(robot), 1);
}
