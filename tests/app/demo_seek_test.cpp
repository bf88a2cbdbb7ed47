#include "tests/game/demo_fixture.h"

#include "app/tick_loop.h"
#include "bike/bike_laps.h"
#include "bike/bike_state.h"
#include "bike/dirt_values.h"
#include "common/data_file.h"
#include "game/engine_sound.h"
#include "settings/settings_store.h"
#include "track/timing_gates.h"
#include "ui/menu_state.h"

#include <array>
#include <string>

namespace {

uint32_t FrameX(const uint8_t* frame) { return frame[0] | frame[1] << 8 | frame[2] << 16; }

uint32_t PosedX(const Bike* bike)
{
    uint8_t frame[BikeStateBytes];
    BikeStatePack(bike, frame);
    return FrameX(frame);
}

// One replayed rider whose frame i stands at x = 100000 + 1000 i (of
// 2^24 - 1 of the field), the rest of the pose a bike's at rest.
struct DemoSeekTest : DemoTest {
    BikeHolder bike;
    int32_t frameCount = 0;

    void SetUp() override
    {
        DemoTest::SetUp();
        TimingGates.checkpointCount = 5;
        TimingGates.firstLapCount = 3;
        TimingGates.normalLapCount = 4;
        RaceClock.laps = 100;
        bike = BikeMake();
        BikeTranslate(bike.get(), 30.0f, 2.0f, 30.0f);
        RaceSlots[0] = {bike.get(), SlotRemote};
    }
    void TearDown() override
    {
        RaceSlots[0].bike = nullptr;
        bike.reset();
        DemoTest::TearDown();
    }
    static uint32_t XOf(int frame) { return 100000u + 1000u * (uint32_t)frame; }
    void Open(int32_t frames, int riders = 1)
    {
        uint8_t rest[BikeStateBytes];
        BikeStatePack(bike.get(), rest);
        std::string text = "ZQ05 " + std::to_string(riders) + " 0 0 1792\nravorireve\n";
        for (int r = 0; r < riders; r++)
            text += "kx250f(2009)||||\n7\n";
        for (int32_t i = 0; i < frames; i++) {
            for (int r = 0; r < riders; r++) {
                uint32_t x = XOf(i);
                rest[0] = (uint8_t)x, rest[1] = (uint8_t)(x >> 8), rest[2] = (uint8_t)(x >> 16);
                text.append((const char*)rest, BikeStateBytes);
            }
        }
        frameCount = frames;
        ASSERT_EQ(Play(text), 1);
    }
    int32_t NextFrame() const
    {
        return (DataFileTell(DemoState.playback) - DemoState.firstFrameOffset) / (DemoState.riderCount * 39);
    }
};

}  // namespace

// The jump lands two ticks after frame k with frames k and k + 1 read.
TEST_F(DemoSeekTest, Jumps)
{
    struct Case {
        int32_t tick;
        float seconds;
        int32_t landing;
    };
    const Case cases[] = {
        {1000, 1.0f, 1128},  // frame 1126 then 1127
        {1000, -1.0f, 872},
        {100, -1.0f, 2},     // frames 0 and 1
        {60, -1.0f, 2},      // the jump held at frame 0
        {1000, 0.5f, 1064},
    };
    Open(1200);
    for (const Case& c : cases) {
        RaceClock.tick = c.tick;
        DemoSeek(c.seconds);
        EXPECT_EQ(RaceClock.tick, c.landing) << c.tick << " by " << c.seconds;
        EXPECT_EQ(NextFrame(), c.landing) << c.tick << " by " << c.seconds;
        EXPECT_NEAR((double)PosedX(bike.get()), (double)XOf(c.landing - 1), 2.0) << c.tick << " by " << c.seconds;
        EXPECT_EQ(EngineSounds[0].gain, 1.0f);
    }
}

// Past the end of the frames the demo has ended: the riders stand, muted,
// until a rewind brings them back. An offset beyond what 32 bits hold is a
// failed seek and leaves everything where it was.
TEST_F(DemoSeekTest, SeekPastTheEnd)
{
    Open(200);
    RaceClock.tick = 150;
    DemoSeek(2.0f);
    EXPECT_EQ(RaceClock.tick, 406);
    EXPECT_EQ(EngineSounds[0].gain, 0.0f);
    DemoSeek(-2.0f);
    EXPECT_EQ(RaceClock.tick, 150);
    EXPECT_EQ(EngineSounds[0].gain, 1.0f);
    EXPECT_NEAR((double)PosedX(bike.get()), (double)XOf(149), 2.0);

    Open(2, 160);
    RaceClock.tick = 2000000000;
    DemoSeek(-1.0f);
    EXPECT_EQ(RaceClock.tick, 2000000000);
    EXPECT_EQ(DataFileTell(DemoState.playback), DemoState.firstFrameOffset);
}

// Back past crossings: those after the landing tick (and missed ones
// there) are taken off and the results are provisional again.
TEST_F(DemoSeekTest, RewindUndoesCrossings)
{
    Open(1200);
    const int32_t log[] = {500, 860, 900, -1};
    for (int i = 0; i < 4; i++)
        BikeLogGateTime(bike.get(), i, log[i]);
    BikeSetGateCount(bike.get(), 4);
    ResultsFinal = 1;
    RaceClock.tick = 1000;
    DemoSeek(-1.0f);  // lands at 872
    EXPECT_EQ(BikeGateCount(bike.get()), 2);
    EXPECT_EQ(BikeGateTick(bike.get(), 1), 860);
    EXPECT_EQ(ResultsFinal, 0);
    EXPECT_EQ(Standings.count, 1);

    // Forwards nothing is undone.
    ResultsFinal = 1;
    DemoSeek(1.0f);
    EXPECT_EQ(BikeGateCount(bike.get()), 2);
    EXPECT_EQ(ResultsFinal, 1);
}

// Only a pure playback seeks: not while recording, nor with a local rider
// or a robot on the track.
TEST_F(DemoSeekTest, OnlyPurePlayback)
{
    Open(1200);
    RaceClock.tick = 1000;
    for (int controller : {SlotLocal, SlotRobot}) {
        RaceSlots[0].controller = controller;
        DemoSeek(1.0f);
        EXPECT_EQ(RaceClock.tick, 1000) << controller;
    }
    RaceSlots[0].controller = SlotRemote;
    DemoRecordOpen();
    ASSERT_NE(DemoState.recording, nullptr);
    DemoSeek(1.0f);
    EXPECT_EQ(RaceClock.tick, 1000);
    DemoRecordClose();
    DemoPlaybackClose();
    DemoSeek(1.0f);
    EXPECT_EQ(RaceClock.tick, 1000);
}

// --accurate-skip runs the race ticks forwards, without roost; backwards
// it still jumps.
TEST_F(DemoSeekTest, AccurateSkip)
{
    Open(1200);
    RunOptions.accurateSkip = 1;
    RoostFrequency = 700;
    RaceClock.tick = 100;
    DemoSeek(0.25f);
    EXPECT_EQ(RaceClock.tick, 132);
    EXPECT_EQ(RoostFrequency, 700);
    DemoSeek(-0.25f);
    EXPECT_EQ(RaceClock.tick, 100);
    RunOptions.accurateSkip = 0;
}

// The tick loop's "Skip" and "Rewind" keys seek by a second, once no menu
// is open.
TEST_F(DemoSeekTest, SkipAndRewindKeys)
{
    Open(1200);
    KeyBinding& skip = SettingsStore.bindings[BindSkip];
    KeyBinding& rewind = SettingsStore.bindings[BindRewind];
    skip.keyName = "/";
    skip.keyCode = 0x1035;
    rewind.keyName = "\\";
    rewind.keyCode = 0x102b;
    ViewMode = 0;
    RaceClock.tick = 1000;
    MenuScreen = 0;
    TickEventHandle(skip.keyCode, 1);
    EXPECT_EQ(RaceClock.tick, 1000);
    MenuScreen = -1;
    TickEventHandle(skip.keyCode, 1);
    EXPECT_EQ(RaceClock.tick, 1128);
    TickEventHandle(skip.keyCode, 0);
    EXPECT_EQ(RaceClock.tick, 1128);
    TickEventHandle(rewind.keyCode, 1);
    EXPECT_EQ(RaceClock.tick, 1000);
}
