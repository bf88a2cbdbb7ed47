// The menu driver as the loops drive it, one table of events; and leaving
// a server, with and without a socket.
#include "app/console_screen.h"
#include "app/menu_driver.h"
#include "app/menu_leave.h"
#include "app/menu_screens.h"
#include "bike/net_connection.h"
#include "common/console.h"
#include "common/udp.h"
#include "tests/support/process_state.h"
#include "tests/ui/menu_keys.h"
#include "tests/ui/test_peer.h"
#include "ui/widget_input.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace {

// Feeds key codes and mouse frames to the menu driver and checks which screen is open, where the
// cursor stands and whether quitting was asked for. These are globals that carry over between
// table rows, so a row only makes sense after those above it. The tests of leaving a server fill
// NetConnection with the values of a connection, call MenuLeaveServer and compare the outcome with
// the offline values.
enum class Do { Press, Frame, Hover };

// Pairs one input with the state expected after it. A press uses only code and a frame only x, y
// and held, so a row leaves its other inputs at 0.
struct Step {
    Do what;
    VoskInputCode code;  // Press
    int x, y, held;      // Frame: the mouse and its button
    int screen, cursor, quit;
    const char* field;   // the console line, null: not looked at
    const char* why;
};

constexpr VoskInputCode Up = 0x1148, Down = 0x1150, Enter = 0x101c, Esc = 0x1001, Chat = 0x1014;

// The main menu's rectangles as a drawn frame leaves them: item i at rows
// 20 pixels apart, item 2 cleared (hidden this frame).
void MainMenuDrawnAt()
{
    // The table ends at a null pointer. Item 3 covers y from 60 to 78, so the mouse at 65 is over
    // it, and 165 falls in item 8, from 160 to 178.
    for (int i = 0; MainMenuHits[i]; ++i)
        *const_cast<WidgetRect*>(MainMenuHits[i]) = {0, 20 * i, 100, 20 * i + 18};
    // Cleared after the loop, which gives item 2 a rectangle too; the mouse at y 45 would
    // otherwise hit it.
    RectClear(const_cast<WidgetRect*>(MainMenuHits[2]));
}

} // namespace

TEST(MenuDriver, KeysMouseAndScreensAsTheLoopsDeliverThem)
{
    ScopedValue quit(QuitRequested);
    MenuKeysForTests();
    MainMenuDrawnAt();
    MenuScreen = MenuNone;
    MenuState = {};
    MouseX = MouseY = 0;
    int seen = MenuNone;
    // Screen 0 is the main menu, not MenuNone. Opening a screen drops the later keys of that
    // frame, so a Frame row has to come before a key that should count: Down straight after the
    // first Esc leaves the cursor at 0, and once a Frame has passed Down moves it to 1.
    const Step steps[] = {
        {Do::Press, Esc, 0, 0, 0, 0, 0, 0, nullptr, "esc opens the main menu at 0"},
        {Do::Press, Down, 0, 0, 0, 0, 0, 0, nullptr, "the rest of the frame is dropped"},
        {Do::Frame, 0, 0, 0, 0, 0, 0, 0, nullptr, ""},
        {Do::Press, Up, 0, 0, 0, 0, 0, 0, nullptr, "up at 0 stays"},
        {Do::Press, Down, 0, 0, 0, 0, 1, 0, nullptr, "the next frame's keys reach it"},
        {Do::Press, Down, 0, 0, 0, 0, 2, 0, nullptr, ""},
        {Do::Press, Down, 0, 0, 0, 0, 3, 0, nullptr, ""},
        {Do::Press, Down, 0, 0, 0, 0, 4, 0, nullptr, ""},
        {Do::Press, Down, 0, 0, 0, 0, 5, 0, nullptr, ""},
        {Do::Press, Down, 0, 0, 0, 0, 6, 0, nullptr, ""},
        {Do::Press, Down, 0, 0, 0, 0, 7, 0, nullptr, ""},
        {Do::Press, Down, 0, 0, 0, 0, 8, 0, nullptr, ""},
        {Do::Press, Down, 0, 0, 0, 0, 8, 0, nullptr, "down at the last item stays"},
        {Do::Press, Esc, 0, 0, 0, MenuNone, 0, 0, nullptr, "esc closes with the cursor at 0"},
        {Do::Frame, 0, 0, 0, 0, MenuNone, 0, 0, nullptr, ""},
        {Do::Press, Esc, 0, 0, 0, 0, 0, 0, nullptr, ""},
        {Do::Frame, 0, 50, 45, 0, 0, 0, 0, nullptr, "over a cleared rectangle the cursor stays"},
        {Do::Frame, 0, 50, 65, 0, 0, 3, 0, nullptr, "over item 3 it moves there"},
        {Do::Frame, 0, 500, 500, 0, 0, 3, 0, nullptr, "off every item it stays"},
        {Do::Frame, 0, 50, 165, 0, 0, 8, 0, nullptr, "over Quit"},
        {Do::Press, Enter, 0, 0, 0, MenuExitScreen, 0, 0, nullptr, "Quit shows the exit screen"},
        {Do::Press, 'a', 0, 0, 0, MenuExitScreen, 0, 0, nullptr, "a key in the same frame does nothing"},
        {Do::Frame, 0, 50, 165, 1, MenuExitScreen, 0, 0, nullptr, ""},
        {Do::Frame, 0, 50, 165, 1, MenuExitScreen, 0, 0, nullptr, "a held button that stays sends nothing"},
        {Do::Press, Esc, 0, 0, 0, MenuNone, 0, 0, nullptr, "esc leaves the exit screen for the game"},
        {Do::Frame, 0, 60, 165, 1, MenuNone, 0, 0, nullptr, "no menu: a drag goes nowhere"},
        {Do::Press, Chat, 0, 0, 0, MenuConsoleScreen, 0, 0, nullptr, "the Chat key opens the console"},
        {Do::Press, 't', 0, 0, 0, MenuConsoleScreen, 0, 0, "", "its typed character is dropped"},
        {Do::Frame, 0, 60, 165, 0, MenuConsoleScreen, 0, 0, nullptr, ""},
        {Do::Press, 'x', 0, 0, 0, MenuConsoleScreen, 0, 0, "x", "the next frame's reach the line"},
        {Do::Press, Esc, 0, 0, 0, MenuNone, 0, 0, nullptr, ""},
        {Do::Frame, 0, 60, 165, 0, MenuNone, 0, 0, nullptr, ""},
        {Do::Press, Esc, 0, 0, 0, 0, 0, 0, nullptr, ""},
        {Do::Frame, 0, 50, 165, 0, 0, 8, 0, nullptr, ""},
        {Do::Press, Enter, 0, 0, 0, MenuExitScreen, 0, 0, nullptr, ""},
        {Do::Frame, 0, 50, 165, 1, MenuExitScreen, 0, 0, nullptr, ""},
        {Do::Frame, 0, 51, 165, 1, MenuExitScreen, 0, 1, nullptr, "a held button that moved sends 16"},
    };
    for (const Step& s : steps) {
        // s must stay a reference into steps: its address minus the start of the array is the row
        // number.
        SCOPED_TRACE(std::string(s.why) + " (step " + std::to_string(&s - steps) + ")");
        if (s.what == Do::Press) {
            // Used up unless it closed the menu: the game's keys get it then.
            MenuScreenWatch(&seen);
            int used = MenuEventTake(s.code, 1, 1);
            // MenuScreen is read after the press, so the Esc that closes a menu has to return 0
            // and the Chat key that opens the console 1.
            EXPECT_EQ(used, MenuScreen != MenuNone);
            // Releases are used up too while a menu is open.
            MenuScreenWatch(&seen);
            EXPECT_EQ(MenuEventTake(s.code, 0, 1), MenuScreen != MenuNone ? 1 : 0);
        } else {
            MouseX = s.x;
            MouseY = s.y;
            MenuFrameMouse(s.held);
        }
        EXPECT_EQ(MenuScreen, s.screen);
        EXPECT_EQ(MenuState.cursor, s.cursor);
        EXPECT_EQ(QuitRequested, s.quit);
        if (s.field) {
            EXPECT_STREQ(ConsoleField.buffer, s.field);
        }
    }
    MenuTextFieldSetString(&ConsoleField, "");  // what the steps typed
}

// Inside the editor view the Chat key is the editor's.
TEST(MenuDriver, TheChatKeyOpensTheConsoleOnlyWhenAllowed)
{
    MenuKeysForTests();
    MenuScreen = MenuNone;
    // The last argument says whether the Chat key may open the console. With 0 it is left to the
    // caller, as 'q' is even with 1.
    EXPECT_EQ(MenuEventTake(Chat, 1, 0), 0);
    EXPECT_EQ(MenuScreen, MenuNone);
    EXPECT_EQ(MenuEventTake('q', 1, 1), 0);
    EXPECT_EQ(MenuEventTake(Chat, 1, 1), 1);
    EXPECT_EQ(MenuScreen, MenuConsoleScreen);
}

namespace {

// Everything leaving a server resets, with the values of a connection.
void Connected(int socket)
{
    NetConnection.socket = socket;
    // From here down the values differ from those in ExpectOffline, so a field the reset skipped
    // shows up.
    NetConnection.ownSlot = 7;
    NetConnection.ownRacePlace = 3;
    // Its bytes from the lowest up are 1, 2, 3, 4, which makes the byte order visible in the
    // datagram.
    NetConnection.connectionId = 0x04030201;
    NetConnection.noArcade = 1;
    NetConnection.offCourseBias = 3;
    NetConnection.offCourseScale = 4;
    ConnectAddress = "127.0.0.1";
    RiderDescriptionChanged = 1;
}

// Slot and place are 160 when offline, and the socket -1, so a NetConnection that was merely
// zeroed fails here.
void ExpectOffline()
{
    EXPECT_EQ(NetConnection.socket, -1);
    EXPECT_EQ(NetConnection.ownSlot, 160);
    EXPECT_EQ(NetConnection.ownRacePlace, 160);
    EXPECT_EQ(NetConnection.connectionId, 0u);
    EXPECT_EQ(NetConnection.noArcade, 0);
    EXPECT_FLOAT_EQ(NetConnection.offCourseBias, 10.0f);
    EXPECT_FLOAT_EQ(NetConnection.offCourseScale, 1.5f);
    EXPECT_EQ(ConnectAddress, nullptr);
    EXPECT_EQ(RiderDescriptionChanged, 0);
}

} // namespace

// With socket -1 there is nobody to tell, but the other fields still have to be reset. An
// unchanged ring head shows that no line was printed.
TEST(MenuDriver, LeavingTheServerWithoutASocketPrintsNothingAndResets)
{
    ConsoleClear();
    int head = ConsoleRing.head;
    Connected(-1);
    MenuLeaveServer();
    ExpectOffline();
    EXPECT_EQ(ConsoleRing.head, head);
}

TEST(MenuDriver, LeavingTheServerSendsOneDisconnect)
{
    TestPeer server;
    int peer = server.socket;
    ASSERT_TRUE(server.Connect());
    Connected(NetConnection.socket);
    ConsoleClear();
    int head = ConsoleRing.head;
    MenuLeaveServer();
    ExpectOffline();
    EXPECT_EQ(ConsoleRing.head, (head + 1) % ConsoleRingLines);
    // head was taken before the call, so it names the slot that the next printed line fills.
    EXPECT_STREQ(ConsoleRing.lines[head], "Disconnecting\n");

    unsigned char got[64];
    pollfd wait = {peer, POLLIN, 0};
    // Waits up to 5 seconds and ends the test if nothing came, since recv could otherwise block.
    ASSERT_EQ(poll(&wait, 1, 5000), 1);
    ssize_t n = recv(peer, got, sizeof got, 0);
    // 15, then slot 7 and connection id 0x04030201 as four bytes each, lowest first: 1 + 4 + 4 = 9
    // bytes.
    const unsigned char expected[] = {15, 7, 0, 0, 0, 1, 2, 3, 4};
    ASSERT_EQ(n, 9);
    EXPECT_EQ(memcmp(got, expected, 9), 0);
    // Exactly one datagram.
    EXPECT_EQ(poll(&wait, 1, 200), 0);
}
