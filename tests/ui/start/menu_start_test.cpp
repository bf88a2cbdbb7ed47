// "Start" of New Race and Time Trial through a recording race start: what
// the screens hand it, the gates turned after it, and the server left
// before it.
#include "app/menu_driver.h"
#include "app/menu_new_race.h"
#include "bike/net_connection.h"
#include "common/console.h"
#include "game/race_state.h"
#include "game/run_options.h"
#include "tests/ui/menu_keys.h"
#include "tests/ui/settings_fixture.h"
#include "tests/ui/test_peer.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <array>
#include <string>
#include <vector>

namespace {

struct StartCall {
    // A null lineup and one with nothing taken both leave zeros in the array below; this tells
    // them apart.
    bool lineupGiven;
    std::array<int32_t, 160> lineup;
    int playDemo, recordDemo;
    int32_t timeLimit, laps;
    int skill;
    int menuScreen;  // as the call found them
    int socket;
    bool peerHeard;
};
std::vector<StartCall> Calls;
int Peer = -1;  // the test server, -1 none

} // namespace

// Every call of RaceStart(const int32_t*, int, int, int32_t, int32_t, int).
extern "C" void __wrap__Z9RaceStartPKiiiiii(const int32_t* lineup, int playDemo, int recordDemo, int32_t timeLimit,
                                            int32_t laps, int skill)
{
    StartCall call{lineup != nullptr, {}, playDemo, recordDemo, timeLimit, laps, skill, MenuScreen,
                   NetConnection.socket, false};
    if (lineup)
        std::copy(lineup, lineup + 160, call.lineup.begin());
    if (Peer >= 0) {
        pollfd wait = {Peer, POLLIN, 0};
        // A timeout of 0 doesn't wait, so this is true when the packet has arrived before the race
        // start.
        call.peerHeard = poll(&wait, 1, 0) == 1;
    }
    Calls.push_back(call);
}

namespace {

constexpr VoskInputCode Enter = 0x101c;

// "Start" pressed with the keys on the screen.
void PressStart(int screen)
{
    MenuKeysForTests();
    MenuState = {};
    MenuOpen(screen);
    // Place 1 is "Start" on both screens; it is set after MenuOpen so that opening can't change
    // it.
    MenuState.cursor = 1;
    // Cleared just before the key, so a count of 1 means that this press made one start.
    Calls.clear();
    MenuRun(Enter);
}

std::vector<int> Gates()
{
    std::vector<int> shown;
    for (const MenuChoice& gate : SettingsStore.gates)
        shown.push_back(gate.index);
    return shown;
}

} // namespace

TEST(NewRaceStart, TheGatesMinutesLapsAndSkillReachTheRace)
{
    struct Case {
        // Doubles, as the store's sliders are. Ticks are minutes * 60 * 128, so 2 gives 15360. The
        // 0.5 gives 3840 and not 0, so the fraction is cut off after the multiplication, while 2.9
        // laps become 2.
        double minutes, laps;
        int record, skill;
        bool allEmpty;
        int32_t timeLimit, lapsGiven;
        const char* why;
    };
    const Case cases[] = {
        {2, 5, 0, 0, false, 15360, 5, "two minutes"},
        {0, 3, 1, 2, false, 0, 3, "no time limit, recording, Expert"},
        {0.5, 2.9, 0, 1, false, 3840, 2, "values from \"@config\" truncated"},
        {60, 0, 0, 0, true, 460800, 0, "every gate empty still starts"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        StoreSnapshot kept;
        SettingsStore.minutes.value = c.minutes;
        SettingsStore.laps.value = c.laps;
        SettingsStore.recordDemo.index = c.record;
        SettingsStore.robotSkill.index = c.skill;
        // A lineup has 160 places but the screen sets 40; the rest must arrive as 0.
        std::array<int32_t, 160> expected{};
        for (int g = 0; g < 40; ++g) {
            if (c.allEmpty)
                SettingsStore.gates[g].index = 0;
            expected[(size_t)g] = SettingsStore.gates[g].index;
        }
        // Taken after the gates are emptied, so the comparison below shows what the start alone
        // did.
        std::vector<int> before = Gates();
        PressStart(MenuNewRaceScreen);
        ASSERT_EQ(Calls.size(), 1u);
        const StartCall& call = Calls[0];
        EXPECT_EQ(call.menuScreen, MenuNone) << "the menu closes first";
        EXPECT_TRUE(call.lineupGiven);
        EXPECT_EQ(call.lineup, expected);
        EXPECT_EQ(call.playDemo, 0);
        EXPECT_EQ(call.recordDemo, c.record);
        EXPECT_EQ(call.timeLimit, c.timeLimit);
        EXPECT_EQ(call.laps, c.lapsGiven);
        EXPECT_EQ(call.skill, c.skill);
        EXPECT_EQ(Gates(), before) << "no --rotate-lineup: the gates stay";
        kept.Restore();
    }
}

TEST(NewRaceStart, RotateLineupTurnsTheGatesAfterTheStart)
{
    struct Case {
        // 161 and -159 are 160 away from 1, so they have to turn the gates just as 1 does.
        int turn;
        // The rider begins at index 19 (gate 20), so a turn of 1 gives 20 and -1 gives 18.
        int human;  // the gate index (0-based) that shows "Human" after
        // With a turn of 1, index 19 shows the robot from 18, and 17 is empty because 16 was.
        std::vector<std::pair<int, int>> shown;  // gate index, chosen index
    };
    // The defaults: Robots at gates 18, 19, 21, 22, 23, Human at 20.
    const Case cases[] = {
        {1, 20, {{19, 2}, {0, 0}, {17, 0}, {23, 2}}},
        {-1, 18, {{19, 2}, {39, 0}, {16, 2}, {22, 0}}},
        {161, 20, {{19, 2}, {0, 0}}},
        {-159, 20, {{19, 2}, {0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.turn);
        StoreSnapshot kept;
        RunOptions.rotateLineup = c.turn;
        PressStart(MenuNewRaceScreen);
        ASSERT_EQ(Calls.size(), 1u);
        EXPECT_EQ(Calls[0].lineup[19], LineupHuman) << "the race starts with the gates as shown";
        std::vector<int> gates = Gates();
        EXPECT_EQ(gates[(size_t)c.human], LineupHuman);
        EXPECT_EQ(std::count(gates.begin(), gates.end(), (int)LineupHuman), 1);
        for (auto [gate, chosen] : c.shown)
            EXPECT_EQ(gates[(size_t)gate], chosen) << "gate index " << gate;
        EXPECT_EQ(Lineup[(size_t)c.human], LineupHuman);
        // The snapshot covers the settings store but not RunOptions, so this is put back by hand.
        RunOptions.rotateLineup = 0;
        kept.Restore();
    }
}

TEST(TimeTrialStart, NoLineupAThousandLapsAndTheNewRaceSkill)
{
    StoreSnapshot kept;
    // The time trial must ignore these minutes, laps and recording, so they differ from what it
    // hands over; of the New Race settings set here, the skill is passed on.
    SettingsStore.minutes.value = 5;
    SettingsStore.laps.value = 3;
    SettingsStore.recordDemo.index = 1;
    SettingsStore.robotSkill.index = 2;
    RunOptions.rotateLineup = 1;
    std::vector<int> before = Gates();
    PressStart(MenuTimeTrialScreen);
    ASSERT_EQ(Calls.size(), 1u);
    const StartCall& call = Calls[0];
    EXPECT_EQ(call.menuScreen, MenuNone);
    EXPECT_FALSE(call.lineupGiven);
    EXPECT_EQ(call.playDemo, 0);
    EXPECT_EQ(call.recordDemo, 0);
    EXPECT_EQ(call.timeLimit, 0);
    EXPECT_EQ(call.laps, 1000);
    EXPECT_EQ(call.skill, 2);
    EXPECT_EQ(Gates(), before);
    RunOptions.rotateLineup = 0;
    kept.Restore();
}

TEST(NewRaceStart, BothScreensLeaveTheServerBeforeTheRace)
{
    StoreSnapshot kept;
    for (int screen : {MenuNewRaceScreen, MenuTimeTrialScreen}) {
        SCOPED_TRACE(screen);
        TestPeer server;
        Peer = server.socket;
        ASSERT_TRUE(server.Connect());
        NetConnection.ownSlot = 7;
        NetConnection.connectionId = 0x04030201;
        ConsoleClear();
        // The next console line is written at head, so this finds it afterwards.
        int head = ConsoleRing.head;

        PressStart(screen);
        ASSERT_EQ(Calls.size(), 1u);
        EXPECT_EQ(Calls[0].socket, -1) << "offline when the race starts";
        EXPECT_TRUE(Calls[0].peerHeard) << "the disconnect went first";
        EXPECT_STREQ(ConsoleRing.lines[head], "Disconnecting\n");
        unsigned char got[64];
        // After the leading 15 come the slot 7 and the connection id, four bytes each, lowest byte
        // first.
        const unsigned char expected[] = {15, 7, 0, 0, 0, 1, 2, 3, 4};
        ASSERT_EQ(recv(Peer, got, sizeof got, MSG_DONTWAIT), 9);
        EXPECT_EQ(memcmp(got, expected, 9), 0);
        // The wrapper stops polling before the second start, and before the server's socket goes
        // away with the loop pass.
        Peer = -1;

        // Offline, nothing is printed.
        ConsoleClear();
        head = ConsoleRing.head;
        // The first start left the server, so this one finds no connection and has nothing to
        // announce.
        PressStart(screen);
        EXPECT_EQ(ConsoleRing.head, head);
    }
}
