// The Points Series list and a series' standings screen driven by keys,
// and what the standings table shows.
#include "app/menu_driver.h"
#include "app/menu_series_table.h"
#include "app/series_event.h"
#include "tests/ui/menu_keys.h"
#include "tests/ui/race_calls/race_call_record.h"
#include "tests/ui/race_calls/series_fixture.h"
#include "tests/ui/settings_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr VoskInputCode Up = 0x1148, Down = 0x1150, Enter = 0x101c;
// Cursor places on the list screen: 0 is Back, 1 Prev Page, 2 to 21 the twenty rows, 22 Next Page.
constexpr int Prev = 1, FirstRow = 2, Next = 22;
// Cursor places on the standings screen; Back is 0 on both.
constexpr int Back = 0, EnterEvent = 1, Practice = 2, Reset = 3;

struct SeriesMenuTest : testing::Test {
    StoreSnapshot store;
    // Held by pointer because a Series points at its MadeSeries' title and events: moving the
    // object when the vector grows could leave those pointers behind.
    std::vector<std::unique_ptr<MadeSeries>> made;
    // Copies of the records in made; the list and the screens work on these, so a later Race on
    // made isn't seen here until its record is copied again.
    std::vector<Series> all;
    void SetUp() override
    {
        MenuKeysForTests();
        RaceCalls.clear();
        MenuState = {};
    }
    void TearDown() override
    {
        SeriesList = {};
        store.Restore();
    }
    void Make(int count, int robots = 3, const std::string& kinds = "hSS")
    {
        made.clear();
        all.clear();
        for (int i = 0; i < count; ++i)
            made.push_back(std::make_unique<MadeSeries>(robots, kinds, "Series " + std::to_string(i)));
        for (auto& m : made)
            all.push_back(m->series);
        // Shown last, since adding to all can move its records.
        SeriesListShow(all);
    }
    void Press(VoskInputCode code) { MenuRun(code); }
};

std::vector<std::string> Texts(const Series& series, const SeriesRound& round)
{
    std::vector<std::string> cells;
    // The slots 0 to robot_count - 1 are robots and robot_count is the rider, hence the <=.
    for (int k = 0; k <= series.robot_count; ++k)
        cells.push_back(SeriesCellText(series, round, k));
    return cells;
}

} // namespace

TEST_F(SeriesMenuTest, TheListCursorSkipsHiddenPageButtonsAndEmptyRows)
{
    struct Case {
        int series;
        int page;
        int from;
        VoskInputCode key;
        int to;
        const char* why;
    };
    const Case cases[] = {
        {1, 0, Back, Down, FirstRow, "one series: from Back to its row"},
        {1, 0, FirstRow, Down, FirstRow, "and no further"},
        {1, 0, FirstRow, Up, Back, "up to Back past the hidden Prev Page"},
        {0, 0, Back, Down, Back, "no series: nothing but Back"},
        {21, 0, FirstRow + 19, Down, Next, "the first of two pages shows Next Page"},
        {21, 0, Back, Down, FirstRow, "but not Prev Page"},
        {21, 1, Back, Down, Prev, "the second shows Prev Page"},
        {21, 1, FirstRow, Down, FirstRow, "its one row, and no Next Page"},
        {21, 1, Prev, Down, FirstRow, ""},
        {40, 1, FirstRow + 19, Down, FirstRow + 19, "a last page that is full hides Next Page"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Make(c.series);
        // SeriesListShow filled the titles of page 0 and they stay, so the expected places rest on
        // count and page: 21 series leave 21 - 20 = 1 row on page 1.
        SeriesList.page = c.page;
        MenuScreen = MenuPointsSeriesScreen;
        MenuState.cursor = c.from;
        Press(c.key);
        EXPECT_EQ(MenuState.cursor, c.to);
    }
}

TEST_F(SeriesMenuTest, PagesRefillTheRowsAndARowOpensItsStandings)
{
    Make(21);
    MenuScreen = MenuPointsSeriesScreen;
    MenuState.cursor = Next;
    Press(Enter);
    EXPECT_EQ(SeriesList.page, 1);
    EXPECT_STREQ(SeriesList.rowTitles[0], "Series 20");
    EXPECT_EQ(SeriesList.rowTitles[1], nullptr);
    // A press on a row past the last series goes to the one shown.
    MenuState.cursor = FirstRow + 1;
    // Row 1 of page 1 would be series 21, but 20 is the last, so that one opens.
    Press(Enter);
    EXPECT_EQ(SeriesCurrent, 20);
    EXPECT_EQ(MenuScreen, MenuSeriesStandingsScreen);
    EXPECT_EQ(MenuState.cursor, 0);
    // The standings opened with the cursor on 0, so this Enter is Back.
    Press(Enter);
    EXPECT_EQ(MenuScreen, MenuPointsSeriesScreen) << "Back to Points Series List";
    MenuState.cursor = Prev;
    Press(Enter);
    EXPECT_EQ(SeriesList.page, 0);
    EXPECT_STREQ(SeriesList.rowTitles[19], "Series 19");
}

TEST_F(SeriesMenuTest, EnterCountsTheEventPracticeDoesNot)
{
    Make(2);
    SeriesCurrent = 1;
    MenuScreen = MenuSeriesStandingsScreen;
    MenuState.cursor = Practice;
    Press(Enter);
    EXPECT_EQ(MenuScreen, MenuNone);
    ASSERT_EQ(RaceCalls.size(), 1u);
    // The race started, yet practice leaves no series marked as entered.
    EXPECT_EQ(SeriesEntered, -1);

    MenuScreen = MenuSeriesStandingsScreen;
    MenuState.cursor = EnterEvent;
    Press(Enter);
    EXPECT_EQ(MenuScreen, MenuNone);
    ASSERT_EQ(RaceCalls.size(), 2u);
    // Series index 1 and its event index 0; together they mark the event as running.
    EXPECT_EQ(SeriesEntered, 1);
    EXPECT_EQ(SeriesEnteredEvent, 0);

    // While its event runs, Enter does nothing at all.
    MenuScreen = MenuSeriesStandingsScreen;
    Press(Enter);
    EXPECT_EQ(MenuScreen, MenuSeriesStandingsScreen);
    EXPECT_EQ(RaceCalls.size(), 2u);

    // A finished series: the menu closes and nothing starts or is entered.
    SeriesEntered = SeriesEnteredEvent = -1;
    SeriesList.series[1].next_event = SeriesList.series[1].event_count;
    Press(Enter);
    EXPECT_EQ(MenuScreen, MenuNone);
    EXPECT_EQ(RaceCalls.size(), 2u);
    EXPECT_EQ(SeriesEntered, -1);
}

TEST_F(SeriesMenuTest, ResetPointsEmptiesTheTableAndTheBarNamesTheFirstEvent)
{
    Make(1, 2, "S");
    Series& series = SeriesList.series[0];
    made[0]->Race(0, {1, 2, 0});
    // Race changed the record in made, so the shown copy is brought up to date.
    series = made[0]->series;
    EXPECT_EQ(SeriesBarText(series), "Series 0 Final Standings");
    // An 'S' event gives 50 - place points and shows place + 1: place 1 reads "49 (2)".
    EXPECT_EQ(Texts(series, SeriesRoundsOf(series)[0]), (std::vector<std::string>{"49 (2)", "48 (3)", "50 (1)"}));
    MenuScreen = MenuSeriesStandingsScreen;
    MenuState.cursor = Reset;
    Press(Enter);
    EXPECT_EQ(series.next_event, 0);
    EXPECT_EQ(MenuScreen, MenuSeriesStandingsScreen);
    EXPECT_EQ(SeriesBarText(series), "Next Event: First Event");
    EXPECT_EQ(Texts(series, SeriesRoundsOf(series)[0]), (std::vector<std::string>{"-", "-", "-"}));
    for (const StandingsRow& row : SeriesBlockTotals(series, SeriesRoundsOf(series), 0))
        EXPECT_EQ(row.points, 0);
}

TEST(SeriesTable, CompareStandingsPutsMorePointsThenTheBetterLatestPlaceFirst)
{
    struct Case {
        StandingsRow a, b;
        int sign;
    };
    // A negative result puts a first. In the first two cases the tie key speaks for the row with
    // fewer points and has to lose to the points; equal keys give 0 even though the slots differ.
    const Case cases[] = {
        {{0, 30, 5}, {1, 20, 0}, -1},
        {{0, 20, 0}, {1, 30, 5}, 1},
        {{0, 30, 1}, {1, 30, 4}, -1},
        {{0, 30, 4}, {1, 30, 1}, 1},
        {{0, 30, 2}, {1, 30, 2}, 0},
    };
    for (const Case& c : cases) {
        int result = CompareStandings(&c.a, &c.b);
        // Reduced to -1, 0 or 1, since only the sign of a comparison counts.
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a.points << " " << c.a.tieKey;
    }
}

TEST(SeriesTable, EqualTotalsGoByTheLatestCountedRound)
{
    // Two one-race rounds: slot 0 wins the first, slot 1 the second, so
    // both have 50 + 49; the latest round puts slot 1 first.
    MadeSeries made(1, "SSS");
    made.Race(0, {0, 1});
    made.Race(1, {1, 0});
    auto rounds = SeriesRoundsOf(made.series);
    auto rows = SeriesBlockTotals(made.series, rounds, 0);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].slot, 1);
    EXPECT_EQ(rows[0].points, 99);
    EXPECT_EQ(rows[1].points, 99);
    EXPECT_EQ(SeriesBarText(made.series), "Next Event: Later Event");
}

TEST(SeriesTable, TheCellsByTheEventsOfTheRound)
{
    // Rounds: one race; a heat and its final; two heats and a final; four
    // events. Slot 0 of one robot wins every event, the rider is second.
    MadeSeries rounds4(1, "S" "hS" "hhS" "hhhS");
    // A round ends with its 'S', so the ten events split into 0, 1-2, 3-5 and 6-9.
    auto rounds = SeriesRoundsOf(rounds4.series);
    ASSERT_EQ(rounds.size(), 4u);
    EXPECT_EQ(rounds[1].first, 1);
    EXPECT_EQ(rounds[3].count, 4);
    struct Step {
        int raced;  // next_event
        std::vector<std::string> cells;  // slot 0, rounds 1 to 4
    };
    // After 2 events the heat of round 2 is in but not its final, hence "- (1-)". After 5 both
    // heats of round 3 are in, yet its cell stays "-" until the final. Round 4 has four events and
    // shows just the points and one place.
    const Step steps[] = {
        {0, {"-", "-", "-", "-"}},
        {1, {"50 (1)", "-", "-", "-"}},
        {2, {"50 (1)", "- (1-)", "-", "-"}},
        {3, {"50 (1)", "50 (1-1)", "-", "-"}},
        {5, {"50 (1)", "50 (1-1)", "-", "-"}},
        {6, {"50 (1)", "50 (1-1)", "50 (1-1-1)", "-"}},
        {10, {"50 (1)", "50 (1-1)", "50 (1-1-1)", "50 (1)"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.raced);
        for (int e = 0; e < step.raced; ++e)
            rounds4.Race(e, {0, 1});
        // Step 0 races nothing in the loop, so the ranking with no events raced comes from here.
        rounds4.series.next_event = step.raced;
        SeriesRank(&rounds4.series);
        for (size_t r = 0; r < rounds.size(); ++r)
            EXPECT_EQ(SeriesCellText(rounds4.series, rounds[r], 0), step.cells[r]) << r;
    }
    // Three second places; the 49 comes from the final, as the fixture gives heats 0 in points.
    EXPECT_EQ(SeriesCellText(rounds4.series, rounds[2], 1), "49 (2-2-2)");
}

TEST(SeriesTable, NineRoundsMakeTwoBlocksTheSecondHeadedRoundNine)
{
    // Two heats and nine 'S' events make nine rounds from eleven events.
    MadeSeries made(2, "hSSSSSSSShS");
    auto rounds = SeriesRoundsOf(made.series);
    ASSERT_EQ(rounds.size(), 9u);
    EXPECT_EQ(SeriesBlockHeaders(rounds, 0),
              (std::vector<std::string>{"No.", "Total", "Rd 1", "Rd 2", "Rd 3", "Rd 4", "Rd 5", "Rd 6", "Rd 7",
                                        "Rd 8"}));
    EXPECT_EQ(SeriesBlockHeaders(rounds, 1), (std::vector<std::string>{"No.", "Total", "Rd 9"}));
    // The second block's totals hold every round so far; the first's only
    // its own eight.
    for (int e = 0; e < 11; ++e)
        made.Race(e, {0, 1, 2});
    // Slot 0 wins every round at 50 points: 400 over the first eight, 450 over nine.
    EXPECT_EQ(SeriesBlockTotals(made.series, rounds, 0)[0].points, 8 * 50);
    EXPECT_EQ(SeriesBlockTotals(made.series, rounds, 1)[0].points, 9 * 50);
}
