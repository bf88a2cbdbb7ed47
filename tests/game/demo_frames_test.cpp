#include "tests/game/demo_fixture.h"
#include "tests/game/demo_frame_checks.h"

#include "bike/bike_scene_reads.h"
#include "bike/bike_state.h"
#include "common/data_file.h"
#include "game/engine_sound.h"
#include "game/rider_history.h"

#include <array>
#include <vector>

namespace {

using Frame = DemoFrame;

struct DemoFramesTest : DemoTest {
    std::vector<BikeHolder> bikes;
    Bike* Put(int slot, int controller, float x, float z)
    {
        bikes.push_back(BikeMake());
        Bike* bike = bikes.back().get();
        BikeTranslate(bike, x, 2.0f, z);
        RaceSlots[slot] = {bike, controller};
        return bike;
    }
    void SetUp() override
    {
        DemoTest::SetUp();
        for (EngineSound& sound : EngineSounds)
            sound.gain = 0.5f;
    }
    void TearDown() override
    {
        for (RaceSlot& slot : RaceSlots)
            slot.bike = nullptr;
        bikes.clear();  // before the world goes
        DemoTest::TearDown();
    }
    // Two recorded riders (slots 0 and 2) over ticks frames; slot 1's
    // remote rider is not recorded. Returns the frames written.
    std::vector<Frame> RecordTwo(int ticks)
    {
        Bike* local = Put(0, SlotLocal, 20.0f, 20.0f);
        Put(1, SlotRemote, 30.0f, 20.0f);
        Bike* robot = Put(2, SlotRobot, 40.0f, 30.0f);
        RaceClock.startTick = 1792;
        DemoRecordOpen();
        std::vector<Frame> written;
        for (int tick = 0; tick < ticks; tick++) {
            DemoRecordTick();
            written.push_back(Packed(local));
            written.push_back(Packed(robot));
            BikeTranslate(local, 0.5f, 0.0f, 0.0f);
            BikeTranslate(robot, 0.0f, 0.0f, -0.5f);
        }
        DemoRecordClose();
        for (RaceSlot& slot : RaceSlots)
            slot = {nullptr, SlotRemote};
        return written;
    }
    // Replayed riders take the first free remote slots, whatever their
    // numbers: 3 and 5 here, past a robot in 4.
    std::array<Bike*, 2> PutReplayed()
    {
        Bike* first = Put(3, SlotRemote, 10.0f, 10.0f);
        Put(4, SlotRobot, 50.0f, 50.0f);
        return {first, Put(5, SlotRemote, 12.0f, 10.0f)};
    }
    static void ExpectGains(float first, float second)
    {
        EXPECT_EQ(EngineSounds[3].gain, first);
        EXPECT_EQ(EngineSounds[5].gain, second);
    }
};

}  // namespace

TEST_F(DemoFramesTest, RecordedOfflineAndPlayedBack)
{
    std::vector<Frame> written = RecordTwo(2);
    std::string file = UserFile("demos/default.zqdemo");
    std::string header = "ZQ05 2 0 0 1792\nravorireve\n";
    ASSERT_EQ(file.compare(0, header.size(), header), 0) << file;
    ASSERT_GT(file.size(), 4u * 39u);
    std::string frames = file.substr(file.size() - 4 * 39);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(0, memcmp(frames.data() + 39 * i, written[i].data(), 39)) << "frame " << i;

    PutReplayed();
    ASSERT_EQ(DemoPlaybackOpen(), 1);
    EXPECT_EQ(DemoState.riderCount, 2);
    EXPECT_EQ(DemoState.firstFrameOffset, (int32_t)(file.size() - 4 * 39));
    EXPECT_STREQ(DemoState.riders[1].model, "kx250f(2009)");
    EXPECT_STREQ(DemoState.riders[1].number, "7");
}

// Each tick poses the riders from the file; past the end they stand where
// they were, silent. A file cut inside the second rider's last frame plays
// the first rider that tick and mutes the second.
TEST_F(DemoFramesTest, PlaybackFollowsTheFileToItsEnd)
{
    struct Tick {
        int frame;  // the first rider's pose, from written[2 * frame]
        float firstGain, secondGain;
    };
    struct Case {
        size_t cut;
        std::vector<Tick> ticks;
    };
    const Case cases[] = {
        {0, {{0, 1.0f, 1.0f}, {1, 1.0f, 1.0f}, {1, 0.0f, 0.0f}}},
        {10, {{0, 1.0f, 1.0f}, {1, 1.0f, 0.0f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cut " << c.cut);
        std::vector<Frame> written = RecordTwo(2);
        std::string file = UserFile("demos/default.zqdemo");
        WriteWholeFile(user / "Trelmo/demos/default.zqdemo", file.substr(0, file.size() - c.cut));
        auto [first, second] = PutReplayed();
        ASSERT_EQ(DemoPlaybackOpen(), 1);
        for (const Tick& tick : c.ticks) {
            DemoPlaybackTick();
            ExpectPosedAt(first, written[2 * tick.frame].data());
            if (tick.secondGain > 0)
                ExpectPosedAt(second, written[2 * tick.frame + 1].data());
            ExpectGains(tick.firstGain, tick.secondGain);
            EXPECT_EQ(EngineSounds[4].gain, 0.5f);
        }
        DemoPlaybackClose();
        for (RaceSlot& slot : RaceSlots)
            slot.bike = nullptr;
        bikes.clear();
    }
}

// Fewer replayed bikes than recorded riders: the rest are passed over and
// every tick stays in step.
TEST_F(DemoFramesTest, FewerBikesThanRiders)
{
    std::vector<Frame> written = RecordTwo(3);
    Bike* only = Put(8, SlotRemote, 10.0f, 10.0f);
    ASSERT_EQ(DemoPlaybackOpen(), 1);
    for (int tick = 0; tick < 3; tick++) {
        DemoPlaybackTick();
        ExpectPosedAt(only, written[2 * tick].data());
    }
}

// Online the recorded slots are fixed at the open; each tick writes their
// states 127 ticks behind from the histories, a rider unheard for a second
// without position and rpm.
TEST_F(DemoFramesTest, OnlineRecording)
{
    NetConnection.socket = 3;
    NetConnection.ownSlot = 0;
    NetConnection.ownRacePlace = 0;
    Put(0, SlotLocal, 20.0f, 20.0f);
    Put(3, SlotRemote, 30.0f, 20.0f);
    Put(6, SlotRemote, 40.0f, 20.0f);
    RiderHistoryClear();
    for (int slot : {0, 3, 6}) {
        Frame a, b;
        for (int i = 0; i < BikeStateBytes; i++) {
            a[i] = (uint8_t)(10 * slot + i);
            b[i] = (uint8_t)(10 * slot + 2 * i);
        }
        RiderHistoryAppend(slot, 150, a.data());
        RiderHistoryAppend(slot, 200, b.data());
        RiderHistory[slot].updateTick = 150;
    }
    RiderHistory[3].updateTick = 299;
    RaceClock.tick = 100;
    RaceClock.startTick = 1792;
    // The header's textures are the server's descriptions, the own slot's
    // too; the bikes here carry none of their own.
    NetConnection.riders[0] = {"x", "9", "Me", "@own-gear.png", nullptr, nullptr, nullptr};
    NetConnection.riders[3] = {"y", "8", "Three", nullptr, "@h3.png", "@g3.png", "@w3.png"};
    DemoRecordOpen();
    DemoRecordTick();  // T < 0: nothing yet

    std::vector<Frame> expected;
    for (int32_t tick : {300, 301}) {
        if (tick == 301) {
            RaceSlots[6].bike = nullptr;  // left
            Put(9, SlotRemote, 50.0f, 20.0f);  // joined: not in this recording
        }
        RaceClock.tick = tick;
        DemoRecordTick();
        for (int slot : {0, 3, 6}) {
            Frame f;
            RiderHistoryStateAt(slot, f.data(), tick - 127);
            if (slot == 6) {
                for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 37, 38})
                    f[i] = 0;
            }
            expected.push_back(f);
        }
    }
    DemoRecordClose();
    std::string file = UserFile("demos/default.zqdemo");
    ASSERT_EQ(file.compare(0, 16, "ZQ05 3 0 0 1792\n"), 0) << file;
    EXPECT_EQ(file.find("ravorireve\n"
                        "kx250f(2009)|@own-gear.png|||\n7\n"
                        "kx250f(2009)||@g3.png|@w3.png|@h3.png\n7\n"
                        "kx250f(2009)||||\n7\n"),
              16u)
        << file.substr(0, 200);
    ASSERT_GT(file.size(), expected.size() * 39);
    std::string frames = file.substr(file.size() - expected.size() * 39);
    for (size_t i = 0; i < expected.size(); i++)
        EXPECT_EQ(0, memcmp(frames.data() + 39 * i, expected[i].data(), 39)) << "frame " << i;
    // The header's riders: the lines of three riders, no more.
    size_t lines = 0;
    for (size_t i = 0; i < file.size() - frames.size(); i++)
        lines += file[i] == '\n';
    EXPECT_EQ(lines, 2u + 2u * 3u);
}

TEST_F(DemoFramesTest, RecordedSlots)
{
    Put(0, SlotLocal, 20.0f, 20.0f);
    Put(1, SlotRemote, 30.0f, 20.0f);
    Put(2, SlotRobot, 40.0f, 20.0f);
    struct Case {
        int socket, place;
        std::array<int, 4> records;  // slots 0..3
    };
    const Case cases[] = {
        {-1, 0, {1, 0, 1, 0}},                 // offline: local and robots
        {3, 2, {1, 1, 1, 0}},                  // online racing: everyone
        {3, NetWarmUpPlace, {0, 1, 1, 0}},     // warm-up: not the local rider
    };
    for (const Case& c : cases) {
        NetConnection.socket = c.socket;
        NetConnection.ownRacePlace = c.place;
        for (int slot = 0; slot < 4; slot++)
            EXPECT_EQ(DemoRecordsSlot(slot), c.records[slot]) << c.socket << " " << c.place << " slot " << slot;
    }
}
