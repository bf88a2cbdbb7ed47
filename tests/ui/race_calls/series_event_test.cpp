// SeriesEventStart through the recorded RaceStart: the start places of
// the first and the later events, the event's track and length.
#include "app/series_event.h"
#include "tests/ui/race_calls/race_call_record.h"
#include "tests/ui/race_calls/series_fixture.h"
#include "tests/ui/settings_fixture.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// The series list and RaceCalls are globals, so each test starts with no recorded calls and leaves
// an empty list and the settings it found.
struct SeriesEventTest : testing::Test {
    StoreSnapshot store;
    void SetUp() override { RaceCalls.clear(); }
    void TearDown() override
    {
        SeriesList = {};
        store.Restore();
    }
    // Starts the next event of made as the only series.
    const RaceCall& Start(MadeSeries& made)
    {
        // A copy of the record, but its events pointer still leads into made, so made has to
        // outlive the call.
        std::vector<Series> all = {made.series};
        SeriesListShow(all);
        EXPECT_EQ(SeriesEventStart(), 1);
        // The list points into the local vector above and must not outlast it.
        SeriesList = {};
        EXPECT_EQ(RaceCalls.size(), 1u);
        return RaceCalls.back();
    }
};

// Robot j finished in place j + 1, the local rider won.
std::vector<int> RiderWon(int robots)
{
    // For 3 robots this gives {1, 2, 3, 0}: places count from 0 and the rider's slot follows the
    // robots'.
    std::vector<int> positions;
    for (int j = 0; j < robots; ++j)
        positions.push_back(j + 1);
    positions.push_back(0);
    return positions;
}

} // namespace

TEST_F(SeriesEventTest, TheFirstEventLinesUpTheRobotsThenTheRider)
{
    MadeSeries made(5, "hS");
    SettingsStore.recordDemo.index = 1;
    const RaceCall& call = Start(made);
    auto taken = LineupTaken(call.lineup);
    ASSERT_EQ(taken.size(), 6u);
    // The fixture numbers robot j 20 + j and the lineup holds 1000 more; the rider is 1.
    for (int j = 0; j < 5; ++j)
        EXPECT_EQ(taken[(size_t)j], std::make_pair(j, 1020 + j));
    EXPECT_EQ(taken[5], std::make_pair(5, 1));
    EXPECT_EQ(call.playDemo, 0);
    EXPECT_EQ(call.recordDemo, 1);
    EXPECT_EQ(call.timeLimitTicks, 0);
    EXPECT_EQ(call.laps, 2);
    EXPECT_EQ(call.skill, SeriesAmateur);
    EXPECT_EQ(call.trackIndex, 0);
}

TEST_F(SeriesEventTest, LaterEventsStartFromTheLastFinisherOfTheOneBefore)
{
    struct Case {
        int robots;
        std::vector<int> slots;  // the robots from the worst finisher, then the rider
    };
    // With 15 riders (14 robots) the slots go 6, 8 and on to 34; with 16 they spread from 10 to
    // both sides: 9, 11, 8, 12.
    const Case cases[] = {
        {12, {6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30}},
        {14, {6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 32, 34}},
        {15, {10, 9, 11, 8, 12, 7, 13, 6, 14, 5, 15, 4, 16, 3, 17, 2}},
        {20, {10, 9, 11, 8, 12, 7, 13, 6, 14, 5, 15, 4, 16, 3, 17, 2, 18, 1, 19, 0, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.robots);
        RaceCalls.clear();
        MadeSeries made(c.robots, "SS");
        made.Race(0, RiderWon(c.robots));
        const RaceCall& call = Start(made);
        // With 12 robots, robot 11 came last and so takes the first slot, 6, with value 1031;
        // robot 0 takes 28.
        for (int j = c.robots - 1, k = 0; j >= 0; --j, ++k)
            EXPECT_EQ(call.lineup[(size_t)c.slots[(size_t)k]], 1020 + j) << "robot " << j;
        EXPECT_EQ(call.lineup[(size_t)c.slots.back()], 1) << "the winner starts last in the order";
        EXPECT_EQ(LineupTaken(call.lineup).size(), (size_t)c.robots + 1);
        // Race moved next_event to 1, whose fixture values are 2 + 1 laps and track 1.
        EXPECT_EQ(call.laps, 3);
        EXPECT_EQ(call.trackIndex, 1);
    }
}

TEST_F(SeriesEventTest, NoPlaceCountsAsTheLastAndEqualPlacesKeepSlotOrder)
{
    // Robots 1 and 3 unplaced (n), the rider placed beyond n.
    MadeSeries made(4, "SS");
    // Slot 4 is the rider; its 9 counts as 4, so it ties with robots 1 and 3 and comes after them
    // by slot.
    made.Race(0, {0, 4, 1, 4, 9});
    const RaceCall& call = Start(made);
    // p = 4: robots 1, 3 and the rider; then robot 2, then robot 0.
    EXPECT_EQ(call.lineup[6], 1021);
    EXPECT_EQ(call.lineup[8], 1023);
    EXPECT_EQ(call.lineup[10], 1);
    EXPECT_EQ(call.lineup[12], 1022);
    EXPECT_EQ(call.lineup[14], 1020);
}

TEST_F(SeriesEventTest, AFieldBeyondTheLargeTableStillGetsASlotEach)
{
    MadeSeries made(45, "SS");
    made.Race(0, RiderWon(45));
    const RaceCall& call = Start(made);
    auto taken = LineupTaken(call.lineup);
    EXPECT_EQ(taken.size(), 46u);
    // Together with the 46 taken slots, 46 distinct values show that no rider was dropped or
    // placed twice.
    std::set<int32_t> riders;
    for (auto [slot, value] : taken)
        riders.insert(value);
    EXPECT_EQ(riders.size(), 46u);
    EXPECT_EQ(call.lineup[10], 1020 + 44) << "the worst in the middle of the first row";
}

TEST_F(SeriesEventTest, TheEventsLengthAndTrackGoToTheRace)
{
    MadeSeries made(3, "SSSS");
    made.Race(0, RiderWon(3));
    made.Race(1, RiderWon(3));
    made.Race(2, RiderWon(3));
    // series.events points at this vector, so changes made here reach the copy that Start lists.
    made.events[3].minutes = 7;
    made.events[3].laps = 1;
    made.events[3].track = 5;
    made.series.skill = SeriesExpert;
    const RaceCall& call = Start(made);
    // Minutes become ticks at 128 a second: 7 minutes are 53760.
    EXPECT_EQ(call.timeLimitTicks, 7 * 60 * 128);
    EXPECT_EQ(call.laps, 1);
    EXPECT_EQ(call.skill, SeriesExpert);
    EXPECT_EQ(call.trackIndex, 5);
    EXPECT_EQ(SettingsStore.trackChoice.index, 5);
}

TEST_F(SeriesEventTest, AFinishedSeriesOrNoSeriesStartsNothing)
{
    MadeSeries made(2, "S");
    // The one event is raced, so next_event equals event_count and none is left to start.
    made.Race(0, RiderWon(2));
    std::vector<Series> all = {made.series};
    SeriesListShow(all);
    EXPECT_EQ(SeriesEventStart(), 0);
    SeriesCurrent = 1;
    EXPECT_EQ(SeriesEventStart(), 0);
    SeriesList = {};
    SeriesCurrent = 0;
    EXPECT_EQ(SeriesEventStart(), 0);
    EXPECT_TRUE(RaceCalls.empty());
}
