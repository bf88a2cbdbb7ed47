// The HUD's arithmetic and texts as tables: the needle and gear cell, the
// bands, the gaps and position box, the blue flags, the start caption and
// the scoreboard's rows and lines.
#include "game/hud.h"

#include "bike/bike_scene_reads.h"
#include "bike/net_connection.h"
#include "bike/physics_world.h"
#include "game/race_outcome.h"
#include "track/race_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr float Pi = std::numbers::pi_v<float>;

// Riders of the tests' own: gate ticks, numbers and finishes per slot.
std::map<int, std::vector<int32_t>> Ticks;
std::map<int, std::string> Numbers;
std::map<int, int> Finished;

// A slot nobody filled reads as an empty list, because the map's operator[] creates it, so an
// unknown slot and an index outside the list both give -1, a missing tick.
int32_t FakeTick(int slot, int i)
{
    const std::vector<int32_t>& t = Ticks[slot];
    return i >= 0 && i < (int)t.size() ? t[(size_t)i] : -1;
}
const char* FakeNumber(int slot) { return Numbers[slot].c_str(); }
int FakeFinished(int slot) { return Finished[slot]; }
const HudRiders Fake = {FakeTick, FakeNumber, FakeFinished};

// The three maps are shared by the tests, so SetUp empties them; standings needs no clearing
// because googletest builds a new fixture object for each test.
struct HudTest : ::testing::Test {
    StandingsState standings{};
    void SetUp() override
    {
        Ticks.clear();
        Numbers.clear();
        Finished.clear();
    }
    // A row for slot with these crossing ticks.
    void Row(int slot, std::vector<int32_t> ticks, const char* number = "1")
    {
        StandingsRow& row = standings.rows[standings.count++];
        // Count and last tick are taken before the next line moves the list away; in the other
        // order the row would read a moved-from vector.
        row = {slot, (int32_t)ticks.size(), ticks.empty() ? 0 : ticks.back()};
        Ticks[slot] = std::move(ticks);
        Numbers[slot] = number;
    }
};

TEST(Hud, NeedleGearAndBands)
{
    EXPECT_FLOAT_EQ(HudNeedleDegrees(0), -135);
    EXPECT_NEAR(HudNeedleDegrees(8000), 0, 1e-3);
    EXPECT_NEAR(HudNeedleDegrees(16000), 135, 1e-3);
    // Gears fill the cells three to a row: gear 5 gives column 5 % 3 = 2 and row 5 / 3 = 1. Gears
    // outside 0 to 8 fall back to cell 0, 0.
    struct {
        int gear, column, row;
    } gears[] = {{0, 0, 0}, {1, 1, 0}, {4, 1, 1}, {5, 2, 1}, {8, 2, 2}, {9, 0, 0}, {-1, 0, 0}};
    for (const auto& g : gears) {
        int column, row;
        HudGearCell(g.gear, &column, &row);
        EXPECT_EQ(column, g.column) << g.gear;
        EXPECT_EQ(row, g.row) << g.gear;
    }
    // One segment for each tenth of a radian begun, and at least one: a quarter circle of 1.571
    // needs 15.7, so 16. The second angle may be the smaller, as the distance decides.
    struct {
        float a0, a1;
        int segments;
    } arcs[] = {{0, 0, 1}, {0, Pi / 2, 16}, {Pi / 2, Pi / 2 - 1, 10}, {0, 3.0f, 30}, {0, 0.1f, 1}, {0, 0.11f, 2}};
    for (const auto& a : arcs)
        EXPECT_EQ(HudArcSegments(a.a0, a.a1), a.segments) << a.a0 << " to " << a.a1;
    // A positive lean runs from lean - Pi/2 to -Pi/2, a negative one from Pi/2 to Pi/2 + lean, so
    // angle0 is not below angle1 and no lean gives a band of no width. 36 degrees is 0.62832
    // radians, which the 0.6283 and 0.6284 rows enclose.
    struct {
        float lean, a0, a1;
        int red;
    } leans[] = {
        {-Pi / 2, Pi / 2, 0, 1},            // 90 degrees: the horizon to the vertical, right
        {0.5f, 0.5f - Pi / 2, -Pi / 2, 0},  // left side
        {0.6283f, 0.6283f - Pi / 2, -Pi / 2, 0},
        {0.6284f, 0.6284f - Pi / 2, -Pi / 2, 1},  // 36 degrees and more: red
        {-0.7f, Pi / 2, Pi / 2 - 0.7f, 1},
        {0, -Pi / 2, -Pi / 2, 0},
    };
    for (const auto& l : leans) {
        HudLeanBand band = HudLeanBandFor(l.lean);
        EXPECT_NEAR(band.angle0, l.a0, 1e-5) << l.lean;
        EXPECT_NEAR(band.angle1, l.a1, 1e-5) << l.lean;
        EXPECT_EQ(band.red, l.red) << l.lean;
    }
}

TEST(Hud, CaptionsAndRaceLength)
{
    const int32_t minute = 60 * 128;
    // A series caption replaces both lines. Otherwise a zero limit or zero laps drops its half of
    // the second line, and minutes are rounded to the nearest: 5.6 gives 6, 5.4 gives 5.
    struct {
        const char* series;
        int32_t limit, laps;
        std::vector<std::string> lines;
    } cases[] = {
        {nullptr, 0, 5, {"Ravorireve", "5 laps"}},
        {nullptr, 10 * minute, 2, {"Ravorireve", "10 minutes + 2 laps"}},
        {nullptr, (int32_t)(5.6 * minute), 0, {"Ravorireve", "6 minutes"}},
        {nullptr, (int32_t)(5.4 * minute), 1, {"Ravorireve", "5 minutes + 1 laps"}},
        {"Round 3 at Ravorireve", 10 * minute, 2, {"Round 3 at Ravorireve"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HudCaptionLines(c.series, "Ravorireve", c.limit, c.laps), c.lines) << c.lines.back();
    RaceLength = {10 * minute, 2};
    char buffer[64];
    FormatRaceLength(buffer);
    EXPECT_STREQ(buffer, "10 minutes + 2 laps");
    RaceLength = {};
    // Opaque for 256 ticks, then a linear fade over 128: at 320, (384 - 320) / 128 = 0.5. Past 384
    // the value stays at 0 instead of going negative.
    EXPECT_FLOAT_EQ(HudCaptionAlpha(0), 1);
    EXPECT_FLOAT_EQ(HudCaptionAlpha(256), 1);
    EXPECT_NEAR(HudCaptionAlpha(320), 0.5f, 1e-6);
    EXPECT_FLOAT_EQ(HudCaptionAlpha(384), 0);
    EXPECT_FLOAT_EQ(HudCaptionAlpha(38400), 0);
}

TEST_F(HudTest, GapsAndPositionBox)
{
    // The leader at crossing 4 two seconds before the second, who has as
    // many gates; the third a gate short, compared at crossing 3.
    Row(5, {100, 200, 300, 400, 500}, "12");
    Row(7, {110, 220, 330, 440, 756}, "3");
    Row(9, {120, 240, 360, 700}, "44");
    // The leader is measured against the row behind, 756 - 500, and gets a positive gap; the other
    // rows are measured against the row ahead and get a negative one.
    EXPECT_EQ(HudGapTicks(standings, 0, Fake), 256) << "the leader's lead over the second";
    EXPECT_EQ(HudGapTicks(standings, 1, Fake), -256);
    EXPECT_EQ(HudGapTicks(standings, 2, Fake), 440 - 700) << "against crossing 3 of both";
    EXPECT_EQ(HudGapTicks(standings, -1, Fake), 0) << "not in the standings";
    EXPECT_EQ(HudGapTicks(standings, 3, Fake), 0) << "no row past the count";
    Ticks[7][3] = -1;
    EXPECT_EQ(HudGapTicks(standings, 2, Fake), 0) << "a missing tick";
    standings.count = 1;
    EXPECT_EQ(HudGapTicks(standings, 0, Fake), 0) << "nobody to compare with";
    EXPECT_EQ(HudStandingsRow(standings, 5), 0);
    // Slot 7 still lies in rows[1], but the search ends at count, now 1.
    EXPECT_EQ(HudStandingsRow(standings, 7), -1);

    // The second value drops the lap from the place line; the third counts laps from 0, so 2 reads
    // L3. Times are cut to tenths, not rounded: 59.96 gives 0:59.9. A time of 0 leaves its line
    // empty.
    struct {
        HudPositionBox box;
        HudPositionLines lines;
    } cases[] = {
        {{"12", 0, 2, 1, 2.0f, 65.43f, 61.29f}, {"12", "L3 P1", "+2.0 ", "Last - 1:05.4 ", "Best - 1:01.2"}},
        {{"3", 0, 0, 2, -2.0f, 0, 0}, {"3", "L1 P2", "-2.0 ", "", ""}},
        {{"3", 1, 4, 1, 0, 0, 59.96f}, {"3", "P1", "+0.0 ", "", "Best - 0:59.9"}},
        {{"7", 1, 4, 1, 0, 600.0f, 0}, {"7", "P1", "+0.0 ", "Last - 10:00.0 ", ""}},
    };
    for (const auto& c : cases) {
        HudPositionLines lines = HudPositionText(c.box);
        EXPECT_EQ(lines.number, c.lines.number);
        EXPECT_EQ(lines.place, c.lines.place);
        EXPECT_EQ(lines.gap, c.lines.gap);
        EXPECT_EQ(lines.last, c.lines.last);
        EXPECT_EQ(lines.best, c.lines.best);
    }
}

// F = 3 and L = 4: crossings 2, 6, 10 ... are lap lines.
TEST_F(HudTest, BlueFlags)
{
    // Eleven gates, a lap more than the viewed rider's seven.
    auto lapper = [](int32_t last) { return std::vector<int32_t>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, last}; };
    // 192 ticks are 192 / 128 = 1.5 s. Exactly 3 s still flags, while 386 ticks and level do not.
    // The last two cases are timed from the viewed rider's own crossing 6: from the lapping
    // rider's crossing they would be 12.5 and 14.5 s, both under 15.
    struct {
        const char* what;
        int32_t behind;     // ticks the lapping rider's last crossing is after the viewed one's
        int32_t ownLater;   // ticks the viewed rider crossed one more gate after it, 0 none
        const char* text;
    } cases[] = {
        {"a lap up 1.5 s behind", 192, 0, " 77 (1.5) "},
        {"3 s behind", 384, 0, " 77 (3.0) "},
        {"3.01 s behind", 386, 0, ""},
        {"level", 0, 0, ""},
        {"the viewed rider went on 14 s", 192, 14 * 128, " 77 (1.5) "},
        {"the viewed rider went on 16 s: the 15-s rule", 192, 16 * 128, ""},
    };
    for (const auto& c : cases) {
        standings = {};
        const int32_t t = 1000;  // the viewed rider's crossing 6
        Row(2, lapper(t + c.behind), "77");
        std::vector<int32_t> own = {100, 200, 300, 400, 500, 600, t};
        if (c.ownLater)
            own.push_back(t + c.ownLater);
        Row(4, own, "5");
        EXPECT_EQ(HudBlueFlags(standings, 1, Fake, 3, 4), c.text) << c.what;
    }
    // Not before the first lap is done, and never for the rider ahead.
    standings = {};
    Row(2, lapper(500), "77");
    Row(4, {100, 200}, "5");
    EXPECT_EQ(HudBlueFlags(standings, 1, Fake, 3, 4), "");
    EXPECT_EQ(HudBlueFlags(standings, 0, Fake, 3, 4), "");

    // A hundred lapping riders fill the text only up to its limit.
    standings = {};
    // Each entry takes 13 characters, so the 76 that fit make 988 and the text ends on a whole
    // entry. The viewed rider comes after the hundred, at row 100.
    for (int k = 0; k < 100; ++k)
        Row(10 + k, lapper(1000 + 192), "123456");
    Row(4, {100, 200, 300, 400, 500, 600, 1000}, "5");
    std::string text = HudBlueFlags(standings, 100, Fake, 3, 4);
    EXPECT_EQ(text.substr(0, 13), " 12345 (1.5) ") << "numbers cut to 5";
    EXPECT_EQ(text.size(), 76u * 13u);
    EXPECT_LE(text.size(), (size_t)HudBlueFlagsMax);
}

int LapOfGates(int gates) { return gates < 3 ? 0 : (gates - 3) / 4 + 1; }
int BestLapOf(int slot, float* seconds)
{
    *seconds = slot == 5 ? 61.2345f : 0.0f;
    return slot == 5 ? 2 : 0;
}

TEST_F(HudTest, ScoreboardRows)
{
    Row(5, {100, 200, 300, 400, 500, 600, 700}, "12");
    Row(7, {110, 220, 330, 440, 550, 660, 828}, "3");
    Row(9, {120, 240, 360, 480, 600, 720, 1084}, "44");
    // Slot 7 is unfinished, so the unofficial board skips it, but row and position keep the place
    // in the standings: slot 9 is second in the list with row 2 and position 3.
    Finished = {{5, 1}, {7, 0}, {9, 1}};
    std::vector<HudResultsRow> rows = HudResultsRows(standings, 0, Fake, LapOfGates, BestLapOf);
    ASSERT_EQ(rows.size(), 2u) << "unofficial: finished riders only";
    EXPECT_EQ(rows[0].row, 0);
    EXPECT_EQ(rows[1].row, 2);
    EXPECT_EQ(rows[0].position, "1");
    EXPECT_EQ(rows[0].number, " 12");
    EXPECT_EQ(rows[0].lap, "L2");
    EXPECT_EQ(rows[0].gap, "  0.000") << "the leader is behind nobody";
    EXPECT_EQ(rows[0].bestLap, "1:01.234");
    EXPECT_EQ(rows[0].bestLapNumber, "(2)");
    EXPECT_EQ(rows[1].position, "3");
    // 1084 - 828 = 256 ticks behind slot 7, which is not listed; against the leader it would be
    // 384, or 3.000.
    EXPECT_EQ(rows[1].gap, "  2.000") << "behind the row before";
    EXPECT_EQ(rows[1].bestLap, "0:00.000");
    EXPECT_EQ(HudResultsRows(standings, 1, Fake, LapOfGates, BestLapOf).size(), 3u) << "final: every row";
    Finished[5] = 0;
    EXPECT_FALSE(HudResultsShown(standings, Fake));
    EXPECT_TRUE(HudResultsRows(standings, 0, Fake, LapOfGates, BestLapOf).empty()) << "row 0 not finished";
    standings.count = 0;
    EXPECT_FALSE(HudResultsShown(standings, Fake));
}

TEST(Hud, ScoreboardLines)
{
    EXPECT_EQ(HudPenaltyLine("42", 1, 4.5f), " 42 penalized 1 lap 4.50 seconds for cutting track");
    EXPECT_EQ(HudPenaltyLine("7", 2, 1.0f), "  7 penalized 2 laps 1.00 seconds for cutting track");
    EXPECT_EQ(HudPenaltyLine("123", 0, 0.25f), "123 penalized 0.25 seconds for cutting track");
    EXPECT_EQ(HudTotalTimeLine(128 * 125 + 127), "Total Race Time: 2:05.992");
    EXPECT_EQ(HudFpsLine(0.0), "FPS - 0") << "before any frame";
    EXPECT_EQ(HudFpsLine(1.0 / 64), "FPS - 64");
    EXPECT_EQ(HudFpsLine(1e-300), "FPS - 1000000") << "capped";
    // The second argument is the tick of the drop, 14 s here: 75 s and 64 ticks after it give
    // 1:15.5.
    EXPECT_EQ(HudTimeLine(1792 + 128 * 75 + 64, 1792), "Time - 1:15.5 ");
    EXPECT_EQ(HudTimeLine(100, 1792), "Time - 0:00.0 ") << "before the drop";
    // Ticks become milliseconds by 1000 / 128 with the fraction dropped: 9 give 70.3, so 70. The
    // offset is the server's tick less the own one, here 10, or 78.
    EXPECT_EQ(HudPingLine(9, 1000, 990), "Ping - 70ms (78ms offset)");
    EXPECT_EQ(HudPingLine(0, 990, 1000), "Ping - 0ms (-78ms offset)") << "the server behind";
    EXPECT_EQ(HudPingLine(INT32_MAX, 0xffffffffu, INT32_MIN), "Ping - 2147483647ms (2147483647ms offset)")
        << "held to int's range";
    EXPECT_EQ(HudPingLine(INT32_MIN, 0, INT32_MAX), "Ping - -2147483648ms (-2147483648ms offset)");
}

// Online only, and only over a rider of the server with a name; the ping
// line needs a slot from the server.
TEST(Hud, NameTagAndPingLineOnline)
{
    NetConnection = {};
    NetConnection.riders[4].name = "Rival";
    NetConnection.riders[5].name = "";
    RiderHistory[3].ping = 9;
    RaceClock.tick = 100;
    EXPECT_EQ(HudNameTag(4), nullptr) << "offline";
    EXPECT_EQ(HudOwnPingLine(), "");
    NetConnection.socket = 99;  // online: only the record's value is read
    EXPECT_EQ(HudOwnPingLine(), "") << "no slot yet";
    // From here the ping comes from RiderHistory[3], and the offset from 116 - 100 = 16 ticks, or
    // 125 ms.
    NetConnection.ownSlot = 3;
    NetConnection.serverTick = 116;
    EXPECT_STREQ(HudNameTag(4), "Rival");
    EXPECT_EQ(HudNameTag(3), nullptr) << "the own slot";
    EXPECT_EQ(HudNameTag(5), nullptr) << "an empty name";
    EXPECT_EQ(HudNameTag(6), nullptr) << "no description";
    EXPECT_EQ(HudOwnPingLine(), "Ping - 70ms (125ms offset)");
    NetConnection = {};
}

}  // namespace
