// The frame loop's time keeping and the tick loop's input, with a clock,
// a sleep and an event queue of the tests' own.
#include "app/frame_loop.h"
#include "app/tick_loop.h"
#include "bike/bike_setup.h"
#include "bike/net_connection.h"
#include "bike/physics_world.h"
#include "game/control_map.h"
#include "game/frame_time.h"
#include "game/race_state.h"
#include "game/run_options.h"
#include "settings/settings_store.h"
#include "terrain/terrain_values.h"
#include "tests/bike/bike_fixture.h"
#include "ui/menu_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace {

// Seconds on the fake clock. It moves only when a test adds to it or FakeSleep runs, so each
// measured time is exact.
double FakeNow;
double FakeSlept;
int FakeSleeps;

double FakeClockNow() { return FakeNow; }
// As a real sleep, it never returns in no time at all.
void FakeSleep(int seconds, int microseconds)
{
    // Without the floor of a microsecond, a wait that rounds down to nothing would leave FakeNow
    // where it is, and a loop waiting for the clock to advance would not end.
    double slept = std::max(seconds + microseconds * 1e-6, 1e-6);
    FakeNow += slept;
    FakeSlept += slept;
    FakeSleeps++;
}

struct QueuedEvent {
    VoskInputCode code;
    int pressed;
    // In seconds on FakeNow's scale. FakeGetBefore compares it with the cutoff; FakeGet ignores
    // it.
    double stamp;
};
// Events must be queued in stamp order: only the front one is compared, so a later event would
// hold back an earlier one behind it.
std::deque<QueuedEvent> FakeQueue;
// Each tick asks for events until none is given, so the first call after
// that starts the next tick: the probe sees the bike between ticks.
std::function<void()> BetweenTicks;
// Nonzero from a tick's first request until a request is answered with 0, so BetweenTicks runs
// once a tick however many events the tick takes.
int InTick;

int FakeGet(VoskInputCode* code, int* pressed)
{
    if (!InTick && BetweenTicks)
        BetweenTicks();
    InTick = 1;
    if (FakeQueue.empty()) {
        InTick = 0;
        return 0;
    }
    *code = FakeQueue.front().code;
    *pressed = FakeQueue.front().pressed;
    FakeQueue.pop_front();
    return 1;
}

int FakeGetBefore(VoskInputCode* code, int* pressed, int seconds, int microseconds)
{
    // An event past the cutoff stays queued and the tick is told there are no more. The test is
    // strict, so one stamped exactly at the cutoff is still delivered.
    if (!FakeQueue.empty() && FakeQueue.front().stamp > seconds + microseconds * 1e-6) {
        // When the tick's first request already finds a late event, FakeGet is not reached, so the
        // probe has to run here or that tick would go unsampled.
        if (!InTick && BetweenTicks)
            BetweenTicks();
        InTick = 0;
        return 0;
    }
    return FakeGet(code, pressed);
}

struct LoopTest : ::testing::Test {
    // Also called between the cases of the input test, so whatever one case may leave behind in
    // the queue, clock, control map or sticky state has to be reset here.
    void SetUp() override
    {
        FrameClock = {FakeClockNow, FakeSleep};
        TickEvents = {FakeGet, FakeGetBefore};
        FakeNow = 10.0;
        FakeSlept = 0;
        FakeSleeps = 0;
        // The first Frame(dt) then measures exactly dt instead of the time since an earlier test's
        // stamp.
        FramePreviousStamp = FakeNow;
        SimTime = TargetTime = 0;
        RunOptions = {};
        FakeQueue.clear();
        BetweenTicks = nullptr;
        InTick = 0;
        for (int row = 0; row <= ControlMapRows; ++row)
            ControlMapWorking[row] = ControlMap[row];
        // KeyOf reads these codes, so the names must be resolved before a test queues a key.
        for (KeyBinding& binding : SettingsStore.bindings)
            if (binding.keyName)
                VoskKeyboardLookup(&binding.keyCode, binding.keyName);
        MenuScreen = -1;
        ViewMode = 5;
        ViewedSlot = 0;
        QuitRequested = 0;
        Paused = 0;
        StickyDabState = {};
    }
    void TearDown() override
    {
        // The slot points at a bike owned by the test body, which is already destroyed by now; the
        // pointer must not outlive it.
        RaceSlots[0] = {};
        TrackName.folder = nullptr;
    }
    // One frame that took dt of real time; the ticks it ran.
    int Frame(double dt)
    {
        FakeNow += dt;
        double before = SimTime;
        TickLoop(FrameTimeMeasure({}));
        // Ticks are counted from how far SimTime moved. Rounding absorbs the floating-point error
        // of the subtraction and division.
        return (int)std::lround((SimTime - before) / TickSeconds);
    }
};

VoskInputCode KeyOf(KeyBindingId id) { return SettingsStore.bindings[id].keyCode; }

} // namespace

TEST_F(LoopTest, FrameTimeFollowsTheRealClockCappedLockedOrWarped)
{
    // A slow frame simulates at most 16 ticks.
    EXPECT_EQ(Frame(0.3), 16);
    // 0.3 s would be over 38 ticks of 1/128 s; the frame is cut to 0.125 s, which is the 16 ticks
    // above.
    EXPECT_EQ(FrameTime, 0.125);
    EXPECT_EQ(FrameTimeExtremes.longest, 0.125);

    // Locked to 30 a second: exactly 1/30 whatever the real time, the
    // ticks in whole steps behind it, and the rest of a short frame slept.
    RunOptions.lockFps = 30;
    std::vector<int> ticks;
    // Real times on both sides of 1/30 s: the 0.2 s frame is longer than the lock and still counts
    // as 1/30, while the shorter ones sleep the difference.
    for (double dt : {0.001, 0.02, 0.2, 0.0, 0.01, 0.03}) {
        double slept = FakeSlept;
        ticks.push_back(Frame(dt));
        EXPECT_EQ(FrameTime, 1.0 / 30);
        if (dt < 1.0 / 30) {
            EXPECT_NEAR(FakeSlept - slept, 1.0 / 30 - dt, 2e-6);
        }
    }
    // 1/30 s is 128/30, about 4.27 ticks, so a frame runs 4 and now and then 5 to keep up with the
    // target.
    for (int n : ticks)
        EXPECT_TRUE(n == 4 || n == 5) << n;
    // Ticks run until SimTime reaches the target, so it may overshoot, but by less than one tick.
    EXPECT_GE(SimTime, TargetTime);
    EXPECT_LT(SimTime - TargetTime, TickSeconds);

    // Warp runs 100 ticks a frame and never sleeps; a lock wins over it.
    RunOptions.lockFps = 0;
    RunOptions.warp = 1;
    int sleeps = FakeSleeps;
    EXPECT_EQ(Frame(0.0), 100);
    EXPECT_EQ(Frame(0.5), 100);
    EXPECT_EQ(FakeSleeps, sleeps);
    RunOptions.lockFps = 30;
    Frame(0.0);
    EXPECT_EQ(FrameTime, 1.0 / 30);
}

TEST_F(LoopTest, TheHistogramCountsTheFirstMeasurementAndShortFramesSleepAFullTick)
{
    // The histogram is global and SetUp leaves it alone, so counts from earlier frames are cleared
    // before exact values are expected.
    std::fill(FrameTimeHistogram, FrameTimeHistogram + FrameTimeBins, 0);
    Frame(0.5);
    // The bin comes from the real 0.5 s, which is 64 ticks, not from the capped 16 ticks, which
    // would fall in a lower bin.
    EXPECT_EQ(FrameTimeHistogram[7], 1);
    Frame(0.003);
    // 0.003 s is about 0.38 of a tick and lands in bin 0, so the time is binned before the sleep
    // stretches the frame to a full tick.
    EXPECT_EQ(FrameTimeHistogram[0], 1);
    EXPECT_GE(FrameTime, TickSeconds);
    EXPECT_NEAR(FakeSlept, TickSeconds - 0.003, 2e-6);
    const double bins[][2] = {{TickSeconds, 1}, {2 * TickSeconds - 1e-9, 1}, {63 * TickSeconds, 6},
                              {64 * TickSeconds, 7}};
    for (const auto& bin : bins)
        EXPECT_EQ(FrameTimeBin(bin[0]), (int)bin[1]) << bin[0];
}

TEST(ClockSlew, BehindCatchesUpAndAheadWaits)
{
    struct Case {
        double lag;
        int beforeDrop;
        double factor;
    };
    // A positive lag means behind. Before the drop catching up is steep: 0.5 s gives 1 + 3 * 0.5 =
    // 2.5, and 3 s is held at 4. After it 0.05 s gives 1.05 and 0.5 s is held at 1.125. Ahead by
    // 0.5 s gives 0.75, and by 2 s the floor of 0.5.
    const Case cases[] = {{0.5, 1, 2.5}, {0.5, 0, 1.125}, {0.05, 0, 1.05}, {-2.0, 0, 0.5}, {-0.5, 1, 0.75},
                          {0.0, 0, 1.0}, {3.0, 1, 4.0}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ClockSlew(c.lag, c.beforeDrop), c.factor) << c.lag << " " << c.beforeDrop;
}

// Online the frame time is slewed towards the server's clock, read from
// the connection and the race clock; --lock-fps has no say.
TEST_F(LoopTest, OnlineTheFrameFollowsTheServersClock)
{
    EXPECT_EQ(FrameOnlineNow().online, 0) << "offline: no slew";
    RunOptions.lockFps = 30;
    NetConnection.socket = 1000;  // only the online test reads it
    RaceClock.tick = 100;
    // A start tick of 1000 is still to come at tick 100, so the case is before the drop; 50 has
    // already passed and selects the gentler correction.
    RaceClock.startTick = 1000;
    struct Case {
        // Unsigned, but the lag must come out signed: 0xffffffff - 155 stands for -156, which is
        // 256 ticks short of tick 100. A server one tick ahead counts as level (101 gives 1.0), so
        // 165 is 64 ticks, or 0.5 s, behind.
        uint32_t serverTick;
        int32_t startTick;
        double factor;
    };
    // 65 ticks: half a second behind; 100 - 256: two seconds ahead.
    const Case cases[] = {{165, 1000, 2.5}, {165, 50, 1.125}, {101, 50, 1.0}, {0xffffffffu - 155, 1000, 0.5}};
    for (const Case& c : cases) {
        NetConnection.serverTick = c.serverTick;
        RaceClock.startTick = c.startTick;
        FrameOnlineView view = FrameOnlineNow();
        EXPECT_EQ(view.online, 1);
        FakeNow += 0.02;
        double target = TargetTime;
        // Measured without running TickLoop, so RaceClock.tick stays at 100 for each case. The
        // 1/30 lock would add 0.033 s to the target whatever the factor.
        FrameTimeMeasure(view);
        EXPECT_NEAR(TargetTime - target, 0.02 * c.factor, 1e-9) << c.serverTick << " " << c.startTick;
    }
    // SetUp resets neither of these, so a later test would otherwise still find itself online.
    NetConnection = {};
    RaceClock = {};
}

TEST(ControlAxisValue, MapsTheRangeAndStepsAtEqualEnds)
{
    struct Case {
        int32_t raw;
        float low, high, value;
    };
    // raw / 32768 is placed between low and high and clamped to 0..1: 32767 over -1..1 gives
    // (32767/32768 + 1) / 2. With equal ends that division would be 0/0 at 16384 against 0.5, so
    // the value steps instead: 0 below the end, 1 from it on.
    const Case cases[] = {
        {0, 0.0f, 1.0f, 0.0f},        {16384, 0.0f, 1.0f, 0.5f},    {32767, -1.0f, 1.0f, 32767.0f / 65536 + 0.5f},
        {-32768, 0.0f, 1.0f, 0.0f},   {16384, 1.0f, 0.0f, 0.5f},    {8192, 0.5f, 0.5f, 0.0f},
        {16384, 0.5f, 0.5f, 1.0f},    {32767, 0.5f, 0.5f, 1.0f},
    };
    for (const Case& c : cases) {
        float value = ControlAxisValue(c.raw, c.low, c.high);
        EXPECT_FALSE(std::isnan(value));
        EXPECT_FLOAT_EQ(value, c.value) << c.raw << " " << c.low << " " << c.high;
    }
}

TEST_F(LoopTest, InputReachesTheBikeInTheTickItHappened)
{
    auto bike = BikeRecordMake();
    bike->clutch = 1.0f;
    RaceSlots[0] = {bike.get(), SlotLocal};
    static char folder[] = "ravorireve";

    struct Event {
        KeyBindingId key;
        int pressed;
        double at;  // in ticks from the first tick's start
    };
    struct Case {
        const char* name;
        int sticky, reversed, menu;
        std::vector<Event> events;
        float Bike::*field;
        // The field's value after each tick; the length also sets how many ticks the case runs.
        std::vector<float> perTick;
    };
    // A tick applies its events in order and the bike sees only the final state, so a press at 0.2
    // and release at 0.6 leave 0. In the sticky case the presses at 0.5, 3.5 and 5.5 fall in ticks
    // 1, 4 and 6, which switch it on, off and on; the releases change nothing.
    const Case cases[] = {
        {"a tap inside a tick", 0, 0, -1, {{BindThrottle, 1, 0.2}, {BindThrottle, 0, 0.6}}, &Bike::throttle, {0, 0}},
        {"a press held into the next tick", 0, 0, -1, {{BindThrottle, 1, 0.2}, {BindThrottle, 0, 1.5}},
         &Bike::throttle, {1, 0, 0}},
        {"left and right together", 0, 0, -1, {{BindLeft, 1, 0.1}, {BindRight, 1, 0.2}, {BindRight, 0, 1.5}},
         &Bike::steer, {0, 1}},
        {"reversed steering", 0, 1, -1, {{BindLeft, 1, 0.1}}, &Bike::steer, {-1}},
        {"sticky sit/dab toggles on new presses", 1, 0, -1,
         {{BindDab, 1, 0.5}, {BindDab, 0, 2.5}, {BindDab, 1, 3.5}, {BindDab, 0, 4.5}, {BindDab, 1, 5.5}},
         &Bike::sitDab, {1, 1, 1, 0, 0, 1}},
        {"plain sit/dab follows the key", 0, 0, -1, {{BindDab, 1, 0.5}, {BindDab, 0, 1.5}}, &Bike::sitDab, {1, 0}},
        {"a menu over the local rider", 0, 0, 0, {{BindThrottle, 1, 0.2}}, &Bike::throttle, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        RaceSlots[0] = {bike.get(), SlotLocal};
        TrackName.folder = folder;
        ViewMode = 0;
        // The bike is a record without bodies: no race tick may step it,
        // and the controls reach it paused or not.
        Paused = 1;
        MenuScreen = c.menu;
        // The one bike serves all the cases, so values from the case before are cleared.
        bike->throttle = bike->steer = bike->sitDab = 0;
        SettingsStore.setup.stickyDab.index = c.sticky;
        SettingsStore.setup.reverseSteering.index = c.reversed;
        double start = FakeNow;
        for (const Event& e : c.events)
            FakeQueue.push_back({KeyOf(e.key), e.pressed, start + e.at * TickSeconds});
        // One frame of all the ticks: each takes the events up to its own
        // moment.
        std::vector<float> seen;
        // The probe runs as a tick starts, so its first sample predates any tick and is erased
        // below, and the last tick's result has to be read by hand after the loop.
        BetweenTicks = [&] { seen.push_back(bike.get()->*c.field); };
        TargetTime = SimTime + TickSeconds * (double)c.perTick.size();
        // The argument is the moment on the event clock that matches TargetTime. Each tick's
        // cutoff is counted back from it, so an event at 1.5 misses the first tick and reaches the
        // second.
        TickLoop(start + TickSeconds * (double)c.perTick.size());
        seen.push_back(bike.get()->*c.field);
        seen.erase(seen.begin());
        EXPECT_EQ(seen, c.perTick);
        EXPECT_NEAR(SimTime, TickSeconds * (double)c.perTick.size(), 1e-12);
    }
    // The last case presses the throttle without releasing it, so the held value is cleared.
    for (int row = 0; row <= ControlMapRows; ++row)
        ControlMapWorking[row].value = 0;
}

TEST_F(LoopTest, TheClutchDisengagesAtOnceAndEngagesAtFourASecond)
{
    auto bike = BikeRecordMake();
    bike->clutch = 1.0f;
    ControlChannel[ChannelClutch] = 0.5f;
    TickDriveLocal(bike.get());
    // A channel of 0.875 already disengages fully, so 0.5 leaves 1 - 0.5 / 0.875 = 3/7, reached in
    // a single tick.
    EXPECT_FLOAT_EQ(bike->clutch, 3.0f / 7.0f);
    ControlChannel[ChannelClutch] = 0.0f;
    for (int tick = 1; tick <= 3; ++tick) {
        TickDriveLocal(bike.get());
        // Four a second over 128 ticks is 4/128 = 0.03125 a tick.
        EXPECT_FLOAT_EQ(bike->clutch, 3.0f / 7.0f + 0.03125f * (float)tick);
    }
    ControlChannel[ChannelClutch] = 0.875f;
    TickDriveLocal(bike.get());
    EXPECT_EQ(bike->clutch, 0.0f);
}

TEST_F(LoopTest, AHeldShiftKeyAsksEveryTickAndTheBikeShiftsOnce)
{
    auto bike = BikeRecordMake();
    int gear = bike->gear;
    ControlChannel[ChannelShift] = 1.0f;
    for (int tick = 0; tick < 4; ++tick) {
        TickDriveLocal(bike.get());
        // The request stays up while the key is held, but only the first tick changes the gear;
        // releasing the key clears the request.
        EXPECT_EQ(bike->shiftRequest, 1);
        EXPECT_EQ(bike->gear, gear + 1);
    }
    ControlChannel[ChannelShift] = 0.0f;
    TickDriveLocal(bike.get());
    EXPECT_EQ(bike->shiftRequest, 0);
}

TEST_F(LoopTest, TheCloseRequestQuitsBeforeAMenuCanTakeIt)
{
    MenuScreen = 0;
    // Stamped at the tick's start, before its cutoff, so the single tick run below receives it.
    FakeQueue.push_back({VoskCodeClose, 1, FakeNow});
    TargetTime = TickSeconds;
    TickLoop(FakeNow + TickSeconds);
    EXPECT_EQ(QuitRequested, 1);
    EXPECT_TRUE(FakeQueue.empty());
}

TEST_F(LoopTest, PauseTogglesOfflineOnlyAndTheTitleTakesEveryKey)
{
    static char folder[] = "ravorireve";
    TrackName.folder = folder;
    ViewMode = 0;
    TickEventHandle(KeyOf(BindPause), 1);
    // Only the press toggles; a release that toggled too would put Paused back to 0.
    TickEventHandle(KeyOf(BindPause), 0);
    EXPECT_EQ(Paused, 1);
    // A server address alone counts as online here, with no connection made, and the pause key is
    // then ignored.
    ConnectAddress = "localhost";
    TickEventHandle(KeyOf(BindPause), 1);
    EXPECT_EQ(Paused, 1);
    ConnectAddress = nullptr;
    ViewMode = 5;
    TickEventHandle(KeyOf(BindPause), 1);
    EXPECT_EQ(Paused, 1);
}
