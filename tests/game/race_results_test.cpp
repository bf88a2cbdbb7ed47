#include "tests/game/race_fixture.h"

#include "bike/bike_scene_reads.h"
#include "bike/net_connection.h"

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

namespace {

std::vector<int> Order(const StandingsState& table)
{
    std::vector<int> slots;
    for (int r = 0; r < table.count; ++r)
        slots.push_back(table.rows[r].slot);
    return slots;
}

} // namespace

// More gates first, then the earlier last gate, then the lower slot.
TEST_F(RaceFixture, StandingsOrder)
{
    Rider(4, {100, 200});
    Rider(1, {100, 250});
    Rider(0, {100, 150, 400});
    Rider(3, {100, 250});
    Rider(2, {});
    UpdateRaceResults();
    EXPECT_EQ(Order(Standings), (std::vector<int>{0, 4, 1, 3, 2}));
    EXPECT_EQ(Standings.rows[0].lastGateTick, 400);
    EXPECT_EQ(Standings.rows[4].lastGateTick, 0);
    EXPECT_EQ(ResultsFinal, 0);
}

// The penalty of the first rider against the others' stretches.
TEST_F(RaceFixture, CutPenalties)
{
    struct Case {
        const char* what;
        std::vector<std::vector<int32_t>> riders;
        int32_t penalty;
    };
    const Case cases[] = {
        // Mean 2000 plus one second, reached 3 s sooner: 384 ticks.
        {"3 s cut", {{1000, -1, 2744}, {1000, 2000, 3000}, {1100, 2000, 3100}}, 384},
        {"no shortfall", {{1000, -1, 3200}, {1000, 2000, 3000}}, 0},
        {"before any gate, from tick 0", {{-1, 1500}, {900, 2000}, {1000, 2000}}, 628},
        {"nobody has the stretch: 60 s", {{1000, -1, 3000}, {1000, -1, 3000}}, 7808 - 2000},
        // Normal-lap stretch 3 to 5: means 200 and 400 over the laps ridden.
        {"normal lap",
         {{100, 200, 300, 400, -1, 500},
          {100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100},
          {100, 200, 300, 400, 550, 700, 800, 900, 1100, 1400, 1500}},
         428 - 100},
        {"two cuts add up", {{1000, -1, 2744, 3000, -1, 3872}, {1000, 2000, 3000, 4000, 5000, 6000}}, 384 + 1256},
        {"missed gates at the end cost nothing", {{1000, 2000, -1, -1}, {1000, 2000, 3000, 4000}}, 0},
    };
    for (const Case& c : cases) {
        TearDown();
        bikes.clear();
        SetUp();
        for (size_t r = 0; r < c.riders.size(); ++r)
            Rider((int)r, c.riders[r]);
        UpdateRaceResults();
        EXPECT_EQ(RaceCutPenalty(RaceSlots[0].bike), c.penalty) << c.what;
    }
}

// Whole best laps of penalty cost laps, never down to the first lap line;
// the rest is time.
TEST_F(RaceFixture, PenaltiesCostLaps)
{
    struct Case {
        const char* what;
        std::vector<int32_t> cutter;
        int gates;
        int32_t lastTick;
    };
    // The others ride 4 laps of 1000 ticks; 0 to 2 takes them 2000.
    const std::vector<int32_t> clean = {1000, 2000, 3000, 3250, 3500, 3750, 4000, 4250,
                                        4500, 4750, 5000, 5250, 5500, 5750, 6000};
    const Case cases[] = {
        // Penalty 2128 - 100 = 2028 over best laps of 1000: two laps.
        {"two laps", {1000, -1, 1100, 1350, 1600, 1850, 2100, 2350, 2600, 2850, 3100, 3350, 3600, 3850, 4100},
         7, 4100 + 28},
        // 3128 - 100 = 3028, over three laps, stops at lap 2.
        {"never to the first lap line",
         {-1, -1, 100, 350, 600, 850, 1100, 1350, 1600, 1850, 2100, 2350, 2600, 2850, 3100}, 7, 3100 + 1028},
        // Laps 2 and 3 end on unknown ticks: lap 3 is best with no length
        // and takes no laps. Penalties 1928, 128 and 378.
        {"lap of no length", {1000, -1, 1200, 1450, 1700, 1950, -1, 2450, 2700, 2950, -1, 3200}, 12,
         3200 + 2434},
    };
    for (const Case& c : cases) {
        TearDown();
        bikes.clear();
        SetUp();
        RaceClock.laps = 1;
        Rider(0, c.cutter)->finished = 1;
        Rider(1, clean)->finished = 1;
        UpdateRaceResults();
        ASSERT_EQ(ResultsFinal, 1) << c.what;
        const StandingsRow* row = FinalStandings.rows[0].slot == 0 ? &FinalStandings.rows[0] : &FinalStandings.rows[1];
        EXPECT_EQ(row->gatesPassed, c.gates) << c.what;
        EXPECT_EQ(row->lastGateTick, c.lastTick) << c.what;
    }
}

// A 10-minute race with 2 laps after the time: halfway decided at 5
// minutes, the length at 10; a lap line crossed in time but learnt late
// adds a lap, one per update.
TEST_F(RaceFixture, TimedRaceLength)
{
    RaceLength = {76800, 2};
    RaceClock.halfwayLap = RaceClock.laps = RaceLapsUndecided;
    Bike* leader = Rider(0, {1000, 2000, 3000, 4000});
    Bike* late = Rider(1, {1000, 2000, 3000});
    struct Step {
        int32_t tick;
        int leaderGates, lateGates;
        int halfway, laps;
    };
    const Step steps[] = {
        {38399, 4, 3, RaceLapsUndecided, RaceLapsUndecided},
        {38400, 4, 3, 2, RaceLapsUndecided},
        {76799, 7, 3, 2, RaceLapsUndecided},
        {76800, 7, 3, 2, 5},
        {76900, 7, 3, 2, 5},
        // Crossing 10, the third lap line, came at tick 76000 for both.
        {77000, 7, 11, 2, 6},
        {77100, 11, 11, 2, 6},
    };
    for (const Step& s : steps) {
        RaceClock.tick = s.tick;
        for (int i = BikeGateCount(leader); i < s.leaderGates; ++i)
            BikeLogGateTime(leader, i, i == 10 ? 76000 : 5000 + i);
        BikeSetGateCount(leader, s.leaderGates);
        for (int i = BikeGateCount(late); i < s.lateGates; ++i)
            BikeLogGateTime(late, i, i == 10 ? 76000 : 5000 + i);
        BikeSetGateCount(late, s.lateGates);
        UpdateRaceResults();
        EXPECT_EQ(RaceClock.halfwayLap, s.halfway) << s.tick;
        EXPECT_EQ(RaceClock.laps, s.laps) << s.tick;
    }
}

// A 2-lap race of three finishers; the fastest cut a gate on lap 2 and
// ends third.
TEST_F(RaceFixture, ResultsFile)
{
    static char folder[] = "ravorireve";
    TrackName.folder = folder;
    RaceLength = {0, 2};
    RaceClock.laps = 2;
    RaceClock.startTick = 1700;
    auto at = [](std::vector<double> seconds) {
        std::vector<int32_t> ticks;
        for (double s : seconds)
            ticks.push_back(s < 0 ? -1 : 1700 + (int32_t)(s * 128));
        return ticks;
    };
    Rider(0, at({10.5, 26.0, 46.0, 56.5, 67.0, 77.5, 86.75}), "12", "yz125")->finished = 1;
    Rider(1, at({10.0, 25.0, 45.5, 56.0, -1, 66.0, 80.0}), "133", "crf450(2011)")->finished = 1;
    Rider(2, at({10.25, 25.5, 45.0, 55.25, 65.5, 75.75, 85.25}), "7")->finished = 1;
    UpdateRaceResults();
    ASSERT_EQ(ResultsFinal, 1);
    EXPECT_EQ(Order(FinalStandings), (std::vector<int>{2, 0, 1}));

    std::string text = ReadWholeFile(user / "Trelmo/results.txt");
    const std::string head = "Time=0.00|Laps=2|Track=ravorireve|Date=";
    ASSERT_EQ(text.substr(0, head.size()), head) << text;
    size_t dateEnd = text.find("\r\n");
    EXPECT_LE(std::labs(std::stol(text.substr(head.size(), dateEnd - head.size())) - (long)time(nullptr)), 5L);
    EXPECT_EQ(text.substr(dateEnd),
              "\r\n"
              " No. |         Bike | Laps | Total Time | BLap |  Best Time\r\n"
              "   7 | kx250f(2009) |    2 |   1:25.250 |    2 |   0:40.250\r\n"
              "  12 |        yz125 |    2 |   1:26.750 |    2 |   0:40.750\r\n"
              " 133 | crf450(2011) |    2 |   1:31.750 |    2 |   0:34.500\r\n"
              "\r\n7\r\n"
              "  10.250   25.500   45.000\r\n"
              "  55.250   65.500   75.750   85.250\r\n"
              "\r\n7\r\n"
              "  10.500   26.000   46.000\r\n"
              "  56.500   67.000   77.500   86.750\r\n"
              "\r\n7\r\n"
              "  10.000   25.000   45.500\r\n"
              "  56.000       -1   66.000   80.000\r\n");

    // Final: later crossings change nothing.
    BikeLogGateTime(RaceSlots[1].bike, 7, 20000);
    BikeSetGateCount(RaceSlots[1].bike, 8);
    UpdateRaceResults();
    EXPECT_EQ(Standings.rows[0].slot, 1);
    EXPECT_EQ(Standings.rows[0].gatesPassed, 7);
}

namespace {

constexpr int32_t NoStateYet = -1;

// Online, with the own slot's race place, the race's first clock and the
// server's latest state of every slot this many ticks ago.
struct OnlineRace {
    explicit OnlineRace(int ownSlot, int place, int32_t stateAge = 0, int32_t clockAge = 1000)
    {
        NetConnection.socket = 0;
        NetConnection.ownSlot = ownSlot;
        NetConnection.ownRacePlace = place;
        NetConnection.firstServerTick = (uint32_t)(RaceClock.tick - clockAge);
        for (RiderHistorySlot& slot : RiderHistory)
            slot.updateTick = stateAge == NoStateYet ? 0 : (uint32_t)(RaceClock.tick - stateAge);
    }
    ~OnlineRace()
    {
        NetConnection = {};
        for (RiderHistorySlot& slot : RiderHistory)
            slot.updateTick = 0;
    }
};

} // namespace

// The local rider warming up online rides along: his stretch of 2000
// ticks is no part of the others' mean of 1000.
TEST_F(RaceFixture, MeanSegmentLeavesOutTheWarmUpRider)
{
    Rider(0, {2000, 3000}, "1", "kx250f(2009)", SlotLocal);
    Rider(1, {1000, 2000});
    UpdateRaceResults();
    EXPECT_EQ(MeanSegmentTime(nullptr, -1, 0), 1500) << "offline";
    {
        OnlineRace race(0, 0);
        EXPECT_EQ(MeanSegmentTime(nullptr, -1, 0), 1500) << "online and racing";
    }
    OnlineRace race(0, NetWarmUpPlace);
    EXPECT_EQ(MeanSegmentTime(nullptr, -1, 0), 1000) << "online in warm-up";
}

// Online the results become final once every racer is done: the warm-up
// watcher never finishes, and a server's rider silent for a second has
// left; the own rider racing is done only at the finish.
TEST_F(RaceFixture, OnlineRidersDone)
{
    struct Case {
        const char* what;
        int online, place;  // the own race place
        int32_t stateAge;   // ticks since the server's latest state of each slot
        int32_t clockAge;   // ticks since the race's first clock
        int lastRacerFinished, final;
    };
    const Case cases[] = {
        {"watching from warm-up", 1, NetWarmUpPlace, 10, 1000, 1, 1},
        {"offline the local rider races", 0, NetWarmUpPlace, 10, 1000, 1, 0},
        {"racing, the own rider out on course", 1, 0, 10, 1000, 1, 0},
        {"a rider silent for a second", 1, NetWarmUpPlace, 128, 1000, 0, 1},
        {"a rider heard from within the second", 1, NetWarmUpPlace, 127, 1000, 0, 0},
        {"silence does not finish the own rider", 1, 0, 128, 1000, 1, 0},
        // The tick jumped to the server's: nobody can have been heard yet.
        {"no state yet just after the first clock", 1, NetWarmUpPlace, NoStateYet, 10, 0, 0},
        {"no state for a second of the race", 1, NetWarmUpPlace, NoStateYet, 128, 0, 1},
    };
    for (const Case& c : cases) {
        TearDown();
        bikes.clear();
        SetUp();
        std::filesystem::remove(user / "Trelmo/results.txt");
        RaceClock.tick = 20000;
        Rider(0, {1000}, "1", "kx250f(2009)", SlotLocal);
        Rider(1, {1000, 2000, 3000, 4000}, "2", "kx250f(2009)", SlotRemote)->finished = 1;
        Rider(2, {1100, 2100, 3100}, "3", "kx250f(2009)", SlotRemote)->finished = c.lastRacerFinished;
        std::optional<OnlineRace> race;
        if (c.online)
            race.emplace(0, c.place, c.stateAge, c.clockAge);
        UpdateRaceResults();
        EXPECT_EQ(ResultsFinal, c.final) << c.what;
        EXPECT_EQ(std::filesystem::exists(user / "Trelmo/results.txt"), c.final == 1) << c.what;
    }
}
