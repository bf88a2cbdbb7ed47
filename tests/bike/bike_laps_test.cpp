#include "bike/bike_laps.h"
#include "tests/bike/bike_fixture.h"
#include "track/race_values.h"
#include "track/timing_gates.h"

#include <vector>

namespace {

// A bike record with an empty gate log on a track of 5 checkpoints whose
// first lap has F entries and every later lap N.
struct LapTest : ::testing::Test {
    std::unique_ptr<Bike> bike = BikeRecordMake();
    void SetUp() override
    {
        DynArrayCreate(&bike->gateLog, sizeof(int32_t));
        TimingGates.checkpointCount = 5;
        TimingGates.firstLapCount = 3;
        TimingGates.normalLapCount = 2;
        RaceClock = {};
        Standings = {};
    }
    void TearDown() override { DynArrayFree(&bike->gateLog); }
    static void Cross(Bike* b, std::initializer_list<int32_t> ticks)
    {
        for (int32_t t : ticks) {
            DynArrayAppend(&b->gateLog, &t);
            b->gateCount++;
        }
    }
    static std::vector<int32_t> Log(const Bike* b)
    {
        std::vector<int32_t> log;
        for (int i = 0; i < b->gateLog.count; i++)
            log.push_back(BikeGateTick(b, i));
        return log;
    }
};

} // namespace

TEST_F(LapTest, LapsAndGatesIntoTheLap)
{
    struct Case {
        int crossings, lap, intoLap;
    };
    const Case cases[] = {{0, 0, 0}, {2, 0, 2}, {3, 1, 1}, {4, 1, 2}, {5, 2, 1}, {6, 2, 2}, {7, 3, 1}};
    for (const Case& c : cases) {
        bike->gateCount = c.crossings;
        EXPECT_EQ(BikeCurrentLap(bike.get()), c.lap) << c.crossings;
        EXPECT_EQ(BikeGatesIntoLap(bike.get()), c.intoLap) << c.crossings;
    }
    TimingGates.checkpointCount = 0;
    bike->gateCount = 5;
    EXPECT_EQ(BikeCurrentLap(bike.get()), 0);
    EXPECT_EQ(BikeGatesIntoLap(bike.get()), 0);
    EXPECT_EQ(BikeLapTime(bike.get(), 1), 0.0f);
}

TEST_F(LapTest, LapTimes)
{
    RaceClock.startTick = 232;
    Cross(bike.get(), {500, 800, 1000, 1300, 1640});
    struct Case {
        int lap;
        float seconds;
    };
    // Lap 1 from the start tick to crossing 2; lap 2 from crossing 2 to 4.
    const Case cases[] = {{1, 6.0f}, {2, 5.0f}, {-1, 5.0f}, {0, 0.0f}, {3, 0.0f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(BikeLapTime(bike.get(), c.lap), c.seconds) << c.lap;
    // A crossing whose tick never came leaves its laps unknown.
    BikeLogGateTime(bike.get(), 4, -1);
    EXPECT_EQ(BikeLapTime(bike.get(), 2), 0.0f);
    BikeLogGateTime(bike.get(), 4, 1640);
    BikeLogGateTime(bike.get(), 2, -1);
    EXPECT_EQ(BikeLapTime(bike.get(), 1), 0.0f);
    EXPECT_EQ(BikeLapTime(bike.get(), 2), 0.0f);
}

TEST_F(LapTest, LoggedTimesGrowTheLogOnly)
{
    BikeLogGateTime(bike.get(), -1, -1);
    EXPECT_EQ(bike->gateLog.count, 0);
    BikeLogGateTime(bike.get(), 5, 77);
    EXPECT_EQ(Log(bike.get()), (std::vector<int32_t>{-1, -1, -1, -1, -1, 77}));
    EXPECT_EQ(BikeGateCount(bike.get()), 0);
    EXPECT_EQ(BikeGateTick(bike.get(), 6), -1);
    EXPECT_EQ(BikeGateTick(bike.get(), -1), -1);
    // A peer's -1 (a count fallen to 0) and absurd indices change nothing.
    for (int index : {-1, -100, 65536, 2147483647})
        BikeLogGateTime(bike.get(), index, -1);
    EXPECT_EQ(bike->gateLog.count, 6);
    BikeLogGateTime(bike.get(), 65535, 9);
    EXPECT_EQ(bike->gateLog.count, 65536);
    EXPECT_EQ(BikeGateTick(bike.get(), 65535), 9);
}

TEST_F(LapTest, SettingTheGateCount)
{
    Cross(bike.get(), {10, 20, 30, 40});
    bike->finished = 1;
    bike->downLatch = 1;
    BikeSetGateCount(bike.get(), 4);  // not lower: still finished
    EXPECT_EQ(bike->finished, 1);
    EXPECT_EQ(bike->downLatch, 0);
    bike->downLatch = 1;
    BikeSetGateCount(bike.get(), 2);
    EXPECT_EQ(bike->finished, 0);
    EXPECT_EQ(bike->downLatch, 0);
    EXPECT_EQ(Log(bike.get()), (std::vector<int32_t>{10, 20}));
    BikeSetGateCount(bike.get(), 6);  // the log is never grown here
    EXPECT_EQ(BikeGateCount(bike.get()), 6);
    EXPECT_EQ(bike->gateLog.count, 2);
    BikeSetGateCount(bike.get(), -3);
    EXPECT_EQ(BikeGateCount(bike.get()), 0);
    EXPECT_EQ(bike->gateLog.count, 0);
}

TEST_F(LapTest, RidersFinishAtTheirFirstLapLineAfterTheLeader)
{
    // Two laps: the leader finishes at crossing (2 - 1) 2 + 3 - 1 = 4.
    RaceClock.laps = 2;
    std::unique_ptr<Bike> leader = BikeRecordMake();
    DynArrayCreate(&leader->gateLog, sizeof(int32_t));
    RaceSlots[3].bike = leader.get();
    Standings.count = 2;
    Standings.rows[0] = {3, 4, 0};
    Cross(leader.get(), {100, 200, 300, 400});
    Cross(bike.get(), {150, 250, 350});
    EXPECT_EQ(BikeFinished(bike.get()), 0);  // the leader has not finished
    Cross(leader.get(), {500});
    Standings.rows[0].gatesPassed = 5;
    EXPECT_EQ(BikeFinished(leader.get()), 1);
    // The late rider's last lap line (crossing 2 at 350) came before.
    EXPECT_EQ(BikeFinished(bike.get()), 0);
    Cross(bike.get(), {450});
    EXPECT_EQ(BikeFinished(bike.get()), 0);
    Cross(bike.get(), {550});
    EXPECT_EQ(BikeFinished(bike.get()), 1);
    // Latched until the count is lowered.
    bike->gateLog.count = 0;
    EXPECT_EQ(BikeFinished(bike.get()), 1);
    BikeSetGateCount(bike.get(), 0);
    EXPECT_EQ(BikeFinished(bike.get()), 0);

    // Short of lap 1 when the leader finished: judged by crossing 0.
    std::unique_ptr<Bike> late = BikeRecordMake();
    DynArrayCreate(&late->gateLog, sizeof(int32_t));
    Cross(late.get(), {499});
    EXPECT_EQ(BikeFinished(late.get()), 0);
    late->gateLog.count = 0;
    late->gateCount = 0;
    Cross(late.get(), {500});
    EXPECT_EQ(BikeFinished(late.get()), 1);

    // The leader's finishing tick never came: nobody finishes on it.
    BikeLogGateTime(leader.get(), 4, -1);
    leader->finished = 0;
    EXPECT_EQ(BikeFinished(leader.get()), 0);
    RaceSlots[3].bike = nullptr;
    DynArrayFree(&leader->gateLog);
    DynArrayFree(&late->gateLog);
}
