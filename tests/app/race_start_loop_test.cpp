// Races through the game's loops: the race tick of each tick under an open
// menu, the single step while paused, the time trial's abort by backing
// up, and --warp's next race once the leader is home.
#include "tests/game/race_start_fixture.h"

#include "app/frame_loop.h"
#include "app/tick_loop.h"
#include "bike/bike_laps.h"
#include "bike/net_connection.h"
#include "common/program_values.h"
#include "game/control_map.h"
#include "game/frame_time.h"
#include "game/run_options.h"
#include "platform/vosk_input.h"
#include "track/timing_gates.h"
#include "ui/menu_state.h"

#include <cmath>
#include <deque>
#include <filesystem>
#include <utility>

namespace {

// Every queued event goes to the first tick that asks.
std::deque<std::pair<VoskInputCode, int>> Queued;

int QueuedGet(VoskInputCode* code, int* pressed)
{
    if (Queued.empty())
        return 0;
    *code = Queued.front().first;
    *pressed = Queued.front().second;
    Queued.pop_front();
    return 1;
}

int QueuedGetBefore(VoskInputCode* code, int* pressed, int, int) { return QueuedGet(code, pressed); }

struct RaceLoopTest : RaceStartTest {
    void SetUp() override
    {
        RaceStartTest::SetUp();
        TickEvents = {QueuedGet, QueuedGetBefore};
        Queued.clear();
        for (int row = 0; row <= ControlMapRows; ++row)
            ControlMapWorking[row] = ControlMap[row];
        for (KeyBinding& binding : SettingsStore.bindings)
            if (binding.keyName)
                VoskKeyboardLookup(&binding.keyCode, binding.keyName);
        SimTime = TargetTime = 0;
        MenuScreen = -1;
        ViewMode = 0;
        Paused = 0;
        ConnectAddress = nullptr;
        RunOptions = {};
    }
    void TearDown() override
    {
        ConnectAddress = nullptr;
        RaceStartTest::TearDown();
    }
    // n ticks of the loop; the race ticks they ran.
    static int32_t Ticks(int n)
    {
        int32_t before = RaceClock.tick;
        TargetTime = SimTime + n * TickSeconds;
        TickLoop(0.0);
        return RaceClock.tick - before;
    }
    static void Key(KeyBindingId id, int pressed) { Queued.push_back({SettingsStore.bindings[id].keyCode, pressed}); }
    static void Press(KeyBindingId id)
    {
        Key(id, 1);
        Key(id, 0);
    }
    static int32_t* LocalAlone()
    {
        static int32_t lineup[RaceSlotCount];
        std::fill(lineup, lineup + RaceSlotCount, LineupEmpty);
        lineup[0] = LineupHuman;
        return lineup;
    }
};

} // namespace

// Offline a menu over the player's own bike stands the race still; with a
// server address, or over a robot, the race runs on under it.
TEST_F(RaceLoopTest, AnOpenMenuFreezesTheRaceOnlyOfflineOverTheLocalRider)
{
    ASSERT_TRUE(TrackChoose("ravorireve"));
    RaceStart(LocalAlone(), 0, 0, 0, 3, 0);
    ASSERT_EQ(RaceSlots[ViewedSlot].controller, SlotLocal);
    EXPECT_EQ(Ticks(4), 4);
    MenuScreen = 0;
    double simulated = SimTime;
    EXPECT_EQ(Ticks(8), 0);
    EXPECT_EQ(SimTime, simulated + 8 * TickSeconds);
    // Online the race waits for the server's clock, then runs under the menu.
    ConnectAddress = "127.0.0.1:19800";
    EXPECT_EQ(Ticks(1), 0);
    NetConnection.serverTick = 1000;
    EXPECT_EQ(Ticks(8), 8);
    NetConnectionReset();
    MenuScreen = -1;
    EXPECT_EQ(Ticks(2), 2);

    std::fill(Lineup, Lineup + RaceSlotCount, LineupEmpty);
    Lineup[0] = LineupRobot;
    RaceStart(Lineup, 0, 0, 0, 3, 0);
    ASSERT_EQ(RaceSlots[ViewedSlot].controller, SlotRobot);
    MenuScreen = 0;
    EXPECT_EQ(Ticks(8), 8);
}

// "Step" runs one race tick per press, and only while paused.
TEST_F(RaceLoopTest, StepRunsOneRaceTickPerPressOnlyWhilePaused)
{
    ASSERT_TRUE(TrackChoose("ravorireve"));
    RaceStart(LocalAlone(), 0, 0, 0, 3, 0);
    Press(BindStep);
    EXPECT_EQ(Ticks(1), 1);
    Press(BindPause);
    EXPECT_EQ(Ticks(1), 0);
    EXPECT_EQ(Paused, 1);
    EXPECT_EQ(Ticks(5), 0);
    Press(BindStep);
    EXPECT_EQ(Ticks(1), 1);
    Press(BindStep);
    Press(BindStep);
    EXPECT_EQ(Ticks(3), 2);
    Press(BindPause);
    EXPECT_EQ(Ticks(3), 3);
}

// Backing up in a time trial starts the attempt again before the lap line
// when "Backing Up Aborts Attempt" is on, and does nothing when it is off.
TEST_F(RaceLoopTest, BackingUpAbortsATimeTrialWhenChosen)
{
    ASSERT_TRUE(TrackChoose("ravorireve"));
    for (int abort : {1, 0}) {
        SCOPED_TRACE(abort);
        SettingsStore.timeTrialAbort.index = abort;
        RaceStart(nullptr, 0, 0, 0, 1000, 0);
        Bike* bike = RaceSlots[0].bike;
        ASSERT_NE(bike, nullptr);
        const dReal* frame = dBodyGetPosition(bike->bodies[FrameBody]);
        float start[3] = {(float)frame[0], (float)frame[1], (float)frame[2]};
        BikeTranslate(bike, 40, 0, 0);
        Key(BindBackUp, 1);
        Ticks(1);
        Key(BindBackUp, 0);
        Ticks(1);
        frame = dBodyGetPosition(bike->bodies[FrameBody]);
        float off = std::hypot((float)frame[0] - start[0], (float)frame[2] - start[2]);
        if (abort)
            EXPECT_LT(off, 1.0f);
        else
            EXPECT_GT(off, 39.0f);
    }
}

// --warp starts the next race once the leader has the race's laps, with
// the lineup one gate on, but never for a race of no laps, without a
// leader, or on the title.
TEST_F(RaceLoopTest, WarpStartsTheNextRaceOnceTheLeaderIsHome)
{
    std::filesystem::create_directories(user / "Trelmo/testflat");
    WriteWholeFile(user / "Trelmo/testflat/timing_gates",
                   "checkpoints:\n16 [300 5 200] [1 0 0]\n16 [200 5 300] [0 0 1]\n"
                   "firstlap:\n0\nnormallap:\n1 0\n");
    ASSERT_TRUE(TrackChoose("testflat"));
    SettingsStore.laps.value = 2;
    SettingsStore.minutes.value = 0;
    struct Case {
        const char* name;
        int warp, view, laps, gates, rows;
        bool restarts;
    };
    // F = 1, L = 2: gate count 1 is lap 1, 3 lap 2.
    const Case cases[] = {
        {"the leader home", 1, 0, 2, 3, 1, true},       {"the leader a lap short", 1, 0, 2, 2, 1, false},
        {"no --warp", 0, 0, 2, 3, 1, false},            {"on the title", 1, 5, 2, 3, 1, false},
        {"a race of no laps", 1, 0, 0, 3, 1, false},    {"no standings", 1, 0, 2, 3, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::fill(Lineup, Lineup + RaceSlotCount, LineupEmpty);
        Lineup[0] = LineupRobot;
        RaceStart(Lineup, 0, 0, 0, 2, 0);
        ASSERT_NE(RaceSlots[0].bike, nullptr);
        BikeSetGateCount(RaceSlots[0].bike, c.gates);
        RaceClock.laps = c.laps;
        RaceClock.tick = 5000;
        Standings.count = c.rows;
        RunOptions.warp = c.warp;
        ViewMode = c.view;
        FrameWarpRestart();
        EXPECT_EQ(RaceClock.tick == 0, c.restarts);
        EXPECT_EQ(Lineup[1] == LineupRobot, c.restarts);
        if (c.restarts) {
            EXPECT_EQ(Lineup[0], LineupEmpty);
            EXPECT_NE(RaceSlots[1].bike, nullptr);
            EXPECT_EQ(RaceSlots[0].bike, nullptr);
            EXPECT_EQ(RaceClock.laps, 2);
        }
    }
}
