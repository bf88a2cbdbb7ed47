// The Multiplayer screen by its keys: connecting with the address history,
// the history keys of the "Server" field, leaving, the restart request
// against the scripted server, and the rider table.
#include "app/menu_driver.h"
#include "app/menu_multiplayer.h"
#include "app/menu_screens.h"
#include "bike/bike_scene_reads.h"
#include "tests/ui/console_printed.h"
#include "tests/ui/menu_keys.h"
#include "tests/ui/online_fixture.h"
#include "tests/ui/settings_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Presses keys on the Multiplayer screen by setting its cursor and calling its key handler
// directly, then checks the globals it changes, the console text and the datagrams a scripted
// server received. Tests that need a connection first call Open with a client state, and Drain has
// to run before the received list is read. The address history, the position in it and the field
// are shared state, so presses within a test build on one another.
constexpr int ItemConnect = 1, ItemRestart = 2, ItemServer = 3;

struct Multiplayer : ::testing::Test, OnlineClient {
    StoreSnapshot kept;  // the server field and its history
    void SetUp() override
    {
        MenuKeysForTests();
        NetConnection = {};
        ConnectAddress = nullptr;
        ConsoleClear();
        memset(SettingsStore.serverHistory, 0, sizeof SettingsStore.serverHistory);
        ServerHistoryPos = -1;
        MenuOpen(MenuMultiplayerScreen);
    }
    // Also runs after a test that has already closed its connection, so Close has to stand being
    // called twice.
    void TearDown() override { Close(); }
    void Press(int item, VoskInputCode code)
    {
        // Screen and cursor are set anew because connecting leaves MenuNone and cursor 0 behind.
        MenuScreen = MenuMultiplayerScreen;
        MenuState.cursor = item;
        MenuMultiplayer(code);
    }
    void FieldSet(const char* text, int cursor)
    {
        MenuTextFieldSetString(&SettingsStore.serverName, text);
        SettingsStore.serverName.cursor = cursor;
    }
    void ConnectTo(const char* text)
    {
        FieldSet(text, 0);
        Press(ItemConnect, MenuKeys.enter);
    }
    std::string History(int i) const { return SettingsStore.serverHistory[i]; }
};

} // namespace

TEST_F(Multiplayer, ConnectHandsTheFieldOnAndKeepsSixteenAddresses)
{
    ConnectTo("alpha:19800");
    // Compares pointers: the address handed on has to be ConnectBuffer, not the field the player
    // can go on editing.
    EXPECT_EQ(ConnectAddress, ConnectBuffer);
    EXPECT_STREQ(ConnectBuffer, "alpha:19800");
    EXPECT_EQ(MenuScreen, MenuNone);
    EXPECT_EQ(MenuState.cursor, 0);
    ConnectTo("alpha:19800");
    // Connecting to the same address a second time adds no second entry.
    EXPECT_EQ(History(0), "alpha:19800");
    EXPECT_EQ(History(1), "");

    for (int i = 1; i <= 16; ++i)
        ConnectTo(("host" + std::to_string(i)).c_str());
    EXPECT_EQ(History(0), "host16");
    EXPECT_EQ(History(15), "host1");  // the 17th address pushed "alpha" out

    // An empty field is handed on as an empty address and kept nowhere.
    ConnectTo("");
    EXPECT_EQ(ConnectAddress, ConnectBuffer);
    EXPECT_STREQ(ConnectAddress, "");
    EXPECT_EQ(History(0), "host16");
    ConnectAddress = nullptr;
}

TEST_F(Multiplayer, PageKeysWalkTheHistoryFromTheField)
{
    ConnectTo("far");
    ConnectTo("near");
    ConnectTo("here");  // history: here, near, far
    FieldSet("here", 4);
    struct KeyCase {
        VoskInputCode code;
        int position;
        const char* field;
        int cursor;
    };
    // Position -1 is the player's own text and 0 the newest entry; the position carries over from
    // row to row. The cursor is cut to the length of the text and does not grow back: 4 becomes 3
    // at "far" and stays 3 at "near".
    const KeyCase cases[] = {
        {MenuKeys.pageUp, 1, "near", 4},    // entry 0 equals the field: skipped
        {MenuKeys.pageUp, 2, "far", 3},
        {MenuKeys.pageUp, 2, "far", 3},     // entry 3 is empty: the field stays
        {MenuKeys.pageDown, 1, "near", 3},
        {MenuKeys.pageDown, 0, "here", 3},
        {MenuKeys.pageDown, -1, "here", 3}, // back to the player's own text
        {MenuKeys.pageDown, -1, "here", 3},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.field);
        Press(ItemServer, c.code);
        EXPECT_EQ(ServerHistoryPos, c.position);
        EXPECT_STREQ(SettingsStore.serverName.buffer, c.field);
        EXPECT_EQ(SettingsStore.serverName.cursor, c.cursor);
    }
    // Other keys edit the field.
    Press(ItemServer, 'x');
    // The character goes in at cursor 3, between "her" and "e".
    EXPECT_STREQ(SettingsStore.serverName.buffer, "herxe");
    ConnectAddress = nullptr;
}

TEST_F(Multiplayer, DisconnectBeforeTheWelcomeDropsTheConnectionSilently)
{
    // In this state the press drops the connection on the spot, and no datagram reaches the
    // server.
    Open(NetTypeHello);
    int head = ConsoleRing.head;
    Press(ItemConnect, MenuKeys.enter);
    EXPECT_EQ(PrintedSince(head), "Disconnected\n");
    EXPECT_EQ(NetConnection.socket, -1);
    EXPECT_EQ(ConnectAddress, nullptr);
    EXPECT_EQ(MenuScreen, MenuMultiplayerScreen);
    server.Drain();
    EXPECT_TRUE(server.received.empty());
}

TEST_F(Multiplayer, DisconnectWhileRacingLeavesItToTheClient)
{
    Open(NetTypeState);
    Press(ItemConnect, MenuKeys.enter);
    // The press changes the client state and leaves the socket open for the client's own updates,
    // none of which run here.
    EXPECT_EQ(NetConnection.clientState, NetTypeDisconnect);
    EXPECT_NE(NetConnection.socket, -1);
    EXPECT_EQ(MenuScreen, MenuMultiplayerScreen);
}

// A rider warming up is not in the race he would restart.
TEST_F(Multiplayer, RestartIsRequestedOnlyWhileRacing)
{
    struct RestartCase {
        int socket;
        int state;
        int place;  // the own race place
        const char* printed;
        size_t sent;
    };
    // The first row meets the conditions for a restart; the others each break one: the place, the
    // state or the socket.
    const RestartCase cases[] = {
        {1, NetTypeState, 0, "Requesting restart\n", 1},
        {1, NetTypeState, NetWarmUpPlace, "", 0},
        {1, NetTypeRaceStartAck, 0, "", 0},
        {1, NetTypeHello, 0, "", 0},
        {0, NetTypeState, 0, "", 0},
    };
    for (const RestartCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.state << " at place " << c.place);
        Open(c.state);
        NetConnection.ownRacePlace = c.place;
        if (!c.socket) {
            UdpClose(NetConnection.socket);
            NetConnection.socket = -1;
        }
        // The list lasts across cases, so an earlier restart would be counted again.
        server.received.clear();
        int head = ConsoleRing.head;
        Press(ItemRestart, MenuKeys.enter);
        EXPECT_EQ(PrintedSince(head), c.printed);
        // The menu closes even when no restart was requested.
        EXPECT_EQ(MenuScreen, MenuNone);
        server.Drain();
        ASSERT_EQ(server.received.size(), c.sent);
        if (c.sent) {
            // 13, then slot 3 and connection 0x11223344 with the lowest byte first, then 1 in four
            // bytes.
            EXPECT_EQ(server.received[0].bytes, Join({{13}, OnlineIds, {1, 0, 0, 0}}));
        }
        // Open overwrites NetConnection, so the socket has to be closed before the next case or
        // its descriptor is lost.
        Close();
    }
}

TEST_F(Multiplayer, TheRiderTableListsTheLocalRiderAmongTheServers)
{
    NetConnection.lineup[3] = 1;
    NetConnection.lineup[5] = 5;
    // A lineup value of 0 keeps slot 7 out of the table even though its rider strings are filled.
    NetConnection.lineup[7] = 0;
    NetConnection.riders[3] = {"450f", "12", "Me", nullptr, nullptr, nullptr, nullptr};
    NetConnection.riders[5] = {"125", "7", "Other", nullptr, nullptr, nullptr, nullptr};
    NetConnection.riders[7] = {"250", "9", "Gone", nullptr, nullptr, nullptr, nullptr};
    RiderHistory[3].ping = 0;
    RiderHistory[5].ping = 9;
    std::vector<MultiplayerRiderRow> rows = MultiplayerRiderRows();
    ASSERT_EQ(rows.size(), 2u);
    // A ping of 9 ticks of 1/128 s is 70.3 ms, shown as "70".
    const MultiplayerRiderRow expected[] = {{"3", "0", "12", "450f", "Me"}, {"5", "70", "7", "125", "Other"}};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(rows[(size_t)i].slot, expected[i].slot);
        EXPECT_EQ(rows[(size_t)i].ping, expected[i].ping);
        EXPECT_EQ(rows[(size_t)i].number, expected[i].number);
        EXPECT_EQ(rows[(size_t)i].bike, expected[i].bike);
        EXPECT_EQ(rows[(size_t)i].name, expected[i].name);
    }
}
