// The Playback Race screen driven by keys: its pages and the empty-row
// skip, and the race it starts for "Playback Only" and "Race Against".
#include "app/menu_driver.h"
#include "bike/net_connection.h"
#include "common/console.h"
#include "game/demo_list.h"
#include "game/run_options.h"
#include "tests/ui/menu_keys.h"
#include "tests/ui/race_calls/race_call_record.h"
#include "tests/ui/settings_fixture.h"
#include "tests/ui/test_peer.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <string>
#include <vector>

namespace {

// Builds a demo list from made-up index entries, presses keys on the Playback Race screen through
// MenuRun, and checks the cursor, the page and the race starts recorded in RaceCalls. PlayRow
// needs a list built by Demos and MenuScreen on the playback screen, which has to be set again
// after a race start because that closes the menu. RaceCallHook lets a test look at global state
// at the moment a race starts.
constexpr VoskInputCode Up = 0x1148, Down = 0x1150, Enter = 0x101c;
// The twenty demo rows take cursors 3 to 22, so Next Page is 23.
constexpr int Prev = 2, FirstRow = 3, Next = 23;

struct PlaybackTest : testing::Test {
    StoreSnapshot store;
    void SetUp() override
    {
        MenuKeysForTests();
        RaceCalls.clear();
        RaceCallHook = nullptr;
        MenuState = {};
        MenuScreen = MenuPlaybackScreen;
        PlayDemoName = nullptr;
        ConsoleClear();
    }
    void TearDown() override
    {
        // An index with only its terminator empties the list, so one test's demos do not reach the
        // next.
        const char* none[] = {nullptr};
        DemoListBuildFrom(none);
        store.Restore();
        // A hook may capture a test's locals by reference, so it must not outlive the test.
        RaceCallHook = nullptr;
    }
    // Demos "d00" ... as the data index would list them, "default" among
    // them when asked.
    void Demos(int count, bool withDefault = false)
    {
        names.clear();
        for (int i = 0; i < count; ++i) {
            char name[32];
            snprintf(name, sizeof name, "demos/d%02d.zqdemo", i);
            names.push_back(name);
        }
        if (withDefault)
            names.push_back("demos/default.zqdemo");
        // Pointers are taken only once names is complete, since a push_back can move the strings
        // and leave earlier pointers dangling.
        std::vector<const char*> list;
        for (const std::string& name : names)
            list.push_back(name.c_str());
        // An entry that is no demo: the list has to leave it out, or Demos(0) would still fill a
        // row.
        list.push_back("tracks/ravorireve/timing_gates");
        list.push_back(nullptr);
        DemoListBuildFrom(list.data());
    }
    void Press(VoskInputCode code) { MenuRun(code); }
    // Presses the row of the demo named, from the top of page 0.
    void PlayRow(int row)
    {
        MenuState.cursor = FirstRow + row;
        Press(Enter);
    }
    // Adding the ring size keeps the result from going negative after a wrap: with 1000 lines, a
    // head going from 998 to 1 gives 3.
    int ConsoleLinesSince(int head) { return (ConsoleRing.head - head + ConsoleRingLines) % ConsoleRingLines; }
    std::vector<std::string> names;
};

} // namespace

TEST_F(PlaybackTest, TheCursorSkipsEmptyRowsAndPagesHoldTwentyDemos)
{
    struct Case {
        int demos;
        int page;
        int from;
        VoskInputCode key;
        int to;
        const char* why;
    };
    // With 3 demos the last one is at cursor 5, and Down from there passes over 17 empty rows to
    // 23. On a full page the last demo is at 22, so reaching 23 is a plain step.
    const Case cases[] = {
        {0, 0, Prev, Down, Next, "no demos: down from Prev Page reaches Next Page"},
        {0, 0, Next, Up, Prev, "and up from Next Page reaches Prev Page"},
        {3, 0, FirstRow + 2, Down, Next, "down past the last demo"},
        {3, 0, Next, Up, FirstRow + 2, "up from Next Page lands on the last demo"},
        {21, 0, FirstRow + 19, Down, Next, "a full page skips nothing"},
        {21, 1, FirstRow, Down, Next, "the second page of 21 holds one row"},
        {21, 1, Next, Down, Next, "nothing below Next Page"},
        {0, 0, 0, Up, 0, "nothing above Back"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Demos(c.demos);
        // Set after Demos, which rebuilds the list for the case.
        DemoList.page = c.page;
        MenuState.cursor = c.from;
        Press(c.key);
        EXPECT_EQ(MenuState.cursor, c.to);
    }
}

TEST_F(PlaybackTest, NextAndPrevPageRefillTheRows)
{
    // 21 demos put d00 to d19 on page 0 and leave d20 alone on page 1.
    Demos(21);
    MenuState.cursor = Next;
    Press(Enter);
    EXPECT_EQ(DemoList.page, 1);
    EXPECT_EQ(MenuState.cursor, Next);
    EXPECT_STREQ(DemoList.rows[0].label, "d20");
    for (int row = 1; row < DemoRowCount; ++row)
        EXPECT_EQ(DemoList.rows[row].label, nullptr) << row;
    Press(Enter);
    EXPECT_EQ(DemoList.page, 1) << "the last page stays";
    // A press on the empty row below the page's one demo goes to Next Page
    // and starts nothing.
    PlayRow(1);
    EXPECT_TRUE(RaceCalls.empty());
    EXPECT_EQ(MenuState.cursor, Next);
    MenuState.cursor = Prev;
    Press(Enter);
    EXPECT_EQ(DemoList.page, 0);
    EXPECT_STREQ(DemoList.rows[19].label, "d19");
    Press(Enter);
    EXPECT_EQ(DemoList.page, 0) << "the first page stays";
}

TEST_F(PlaybackTest, PlaybackOnlyReplaysTheDemoAloneAndNeverRecords)
{
    Demos(2, true);
    SettingsStore.recordDemo.index = 1;
    SettingsStore.robotSkill.index = 2;
    int head = ConsoleRing.head;
    // Row 2 is "default", after d00 and d01. Recording is on in the settings, yet the race has to
    // start with it off and without a message.
    PlayRow(2);
    ASSERT_EQ(RaceCalls.size(), 1u);
    const RaceCall& call = RaceCalls[0];
    EXPECT_EQ(call.playName, "@demos/default.zqdemo");
    EXPECT_TRUE(LineupTaken(call.lineup).empty());
    EXPECT_EQ(call.playDemo, 1);
    EXPECT_EQ(call.recordDemo, 0);
    EXPECT_EQ(call.timeLimitTicks, 0);
    EXPECT_EQ(call.laps, 10);
    EXPECT_EQ(call.skill, 2);
    EXPECT_EQ(call.screen, MenuNone);
    EXPECT_EQ(ConsoleLinesSince(head), 0);
    EXPECT_EQ(PlayDemoName, nullptr) << "set only around the race start";
    EXPECT_EQ(MenuScreen, MenuNone);
}

TEST_F(PlaybackTest, RaceAgainstPutsTheRiderAtTheFirstHumanGate)
{
    struct Case {
        int humanGate;  // -1 none
        int slot;
    };
    for (Case c : {Case{19, 19}, Case{-1, 0}, Case{0, 0}, Case{39, 39}}) {
        SCOPED_TRACE(c.humanGate);
        RaceCalls.clear();
        store.Restore();
        for (MenuChoice& gate : SettingsStore.gates)
            gate.index = 2;  // "Robot": robots come from the demo only
        // With the other gates set to 2, this is the one human gate; when the case has none, the
        // rider takes slot 0.
        if (c.humanGate >= 0)
            SettingsStore.gates[c.humanGate].index = 1;
        SettingsStore.playbackMode.index = 1;
        Demos(1);
        MenuScreen = MenuPlaybackScreen;
        PlayRow(0);
        ASSERT_EQ(RaceCalls.size(), 1u);
        auto taken = LineupTaken(RaceCalls[0].lineup);
        ASSERT_EQ(taken.size(), 1u);
        EXPECT_EQ(taken[0].first, c.slot);
        EXPECT_EQ(taken[0].second, 1);
        EXPECT_EQ(RaceCalls[0].playName, "@demos/d00.zqdemo");
    }
}

TEST_F(PlaybackTest, RaceAgainstRecordsAsNewRaceSaysButNeverIntoTheDemoPlayed)
{
    struct Case {
        int row;  // of d00, d01, default
        int recordSetting;
        int recorded;
        int printed;
    };
    // Row 2 is "default", the file a recording would go to. Playing it turns recording off, and
    // the message is printed even when the setting was off already, as in the last case.
    const Case cases[] = {{0, 1, 1, 0}, {0, 0, 0, 0}, {2, 1, 0, 1}, {2, 0, 0, 1}};
    for (const Case& c : cases) {
        // Row times ten plus the setting: 21 is the default demo with recording on.
        SCOPED_TRACE(c.row * 10 + c.recordSetting);
        RaceCalls.clear();
        Demos(2, true);
        SettingsStore.playbackMode.index = 1;
        SettingsStore.recordDemo.index = c.recordSetting;
        MenuScreen = MenuPlaybackScreen;
        int head = ConsoleRing.head;
        PlayRow(c.row);
        ASSERT_EQ(RaceCalls.size(), 1u);
        EXPECT_EQ(RaceCalls[0].recordDemo, c.recorded);
        ASSERT_EQ(ConsoleLinesSince(head), c.printed);
        if (c.printed) {
            EXPECT_STREQ(ConsoleRing.lines[head], "Can't record and play from same file - recording disabled");
        }
    }
}

TEST_F(PlaybackTest, AServerIsLeftBeforeThePlaybackStarts)
{
    TestPeer peer;
    ASSERT_TRUE(peer.Connect());
    ConnectAddress = "127.0.0.1";
    // Both start with values that fail the checks below, so a hook that did not run cannot pass.
    int arrived = -1, socketThen = 0;
    // Looks from inside the race start: a datagram found waiting for the peer and a socket already
    // at -1 show that leaving came first.
    RaceCallHook = [&] {
        pollfd wait = {peer.socket, POLLIN, 0};
        arrived = poll(&wait, 1, 2000);
        socketThen = NetConnection.socket;
    };
    Demos(1);
    int head = ConsoleRing.head;
    PlayRow(0);
    ASSERT_EQ(RaceCalls.size(), 1u);
    EXPECT_EQ(arrived, 1) << "the disconnect datagram went out first";
    EXPECT_EQ(socketThen, -1);
    EXPECT_EQ(ConnectAddress, nullptr);
    EXPECT_STREQ(ConsoleRing.lines[head], "Disconnecting\n");
}
