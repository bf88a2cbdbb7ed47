// Line analysis: circle centres, which line may follow which, line costs
// per skill, chains and the laps chosen from them.
#include "tests/robots/line_fixture.h"

#include <cmath>

namespace {

TEST_F(LineStoreTest, CircleCentreThroughThreePoints)
{
    float a[3] = {10, 3, 0}, b[3] = {0, 7, 10}, c[3] = {-10, 9, 0}, out[3];
    CircleCentreXZ(a, b, c, out);
    EXPECT_NEAR(out[0], 0, 1e-5);
    EXPECT_FLOAT_EQ(out[1], 3);  // a's height
    EXPECT_NEAR(out[2], 0, 1e-5);
    // Straight points: a far point 1e6 along ab's normal (b.z - a.z, a.x - b.x).
    float s0[3] = {0, 0, 0}, s1[3] = {0, 0, -10}, s2[3] = {0, 0, -20};
    CircleCentreXZ(s0, s1, s2, out);
    EXPECT_FLOAT_EQ(out[0], -1e7f);
    EXPECT_FLOAT_EQ(out[2], -5);
}

TEST_F(LineStoreTest, LineCostsPerSkill)
{
    struct Case {
        int skill, runs, failures, sumTime, cost;
    } cases[] = {
        {2, 4, 1, 2000, 1012},        // 500 + 640 * 4 * 0.2
        {3, 2, 3, 0, 8000},           // 2 + 12 has 4 bits
        {0, 4, 0, 2000, LineTimeNone},
        {0, 5, 5, 1000, 520},         // 200 + 640 / 2
        {1, 5, 5, 1000, 565},         // 200 + 640 * 8/7 * 1/2
        {1, 7, 1, 700, 191},          // 100 + 640 * 8/7 * 1/8
        {2, 0, 3, 0, LineTimeNone},
        {2, 3, 3, 300, 740},
        {3, 1, 5, 0, 100000},         // fails more than four times as often
        {3, 0, 0, 0, 0},
        {3, 1, 0, 0, 5000},
    };
    for (const Case& k : cases) {
        LineSlot slot{};
        slot.runs = k.runs, slot.failures = k.failures, slot.sumTime = k.sumTime;
        EXPECT_EQ(LineSlotCost(&slot, k.skill), k.cost) << k.skill << " " << k.runs << " " << k.failures;
    }
}

// An arc of count points, radius r round (0, 0), from angle a0 in steps
// of da radians; x = r cos, z = r sin.
std::vector<LinePoint> Arc(float r, float a0, float da, int count, float speed = 30)
{
    std::vector<LinePoint> points;
    for (int i = 0; i < count; ++i) {
        float a = a0 + da * (float)i;
        points.push_back({r * std::cos(a), 0, r * std::sin(a), speed, 0});
    }
    return points;
}

TEST_F(LineStoreTest, FollowingLinesContinueTheCurve)
{
    LineSlot i{}, j{};
    Points(i, Arc(50, 0, 0.1f, 4));
    struct Case {
        const char* what;
        std::vector<LinePoint> next;
        int follows;
    } cases[] = {
        {"on the curve", Arc(50, 0.4f, 0.1f, 3), 255},
        {"2 ft outside it", Arc(52, 0.4f, 0.1f, 3), 255},
        {"3 ft inside it", Arc(47, 0.4f, 0.1f, 3), 0},
        {"leaving it outwards", {{50 * std::cos(0.4f), 0, 50 * std::sin(0.4f), 30, 0}, {60, 0, 40, 30, 0}}, 0},
        {"14 ft/s slower", Arc(50, 0.4f, 0.1f, 3, -16), 255},  // airborne speeds count by size
        {"16 ft/s slower", Arc(50, 0.4f, 0.1f, 3, 14), 0},
        {"one point", Arc(50, 0.4f, 0.1f, 1), 0},
    };
    for (const Case& k : cases) {
        Points(j, k.next);
        EXPECT_EQ(LineFollows(&i, &j), k.follows) << k.what;
    }
    Points(j, Arc(50, 0.4f, 0.1f, 3));
    Points(i, Arc(50, 0, 0.1f, 2));  // two points: no successors
    EXPECT_EQ(LineFollows(&i, &j), 0);
    Points(i, Arc(50, 0, 0.1f, 3));
    EXPECT_EQ(LineFollows(&i, &j), 255);
    free(i.points);
    free(j.points);
}

// Lanes along a straight: lane x of every section runs on from the same
// lane of the section before, 50 ft per section towards -z.
struct LaneStore : LineStoreTest {
    // A line of the given cost per run (failures 0).
    void Lane(int section, int slot, float x, int runs, int cost)
    {
        Points(Slot(section, slot), Straight(x, -50.0f * (float)section, 6));
        LineSlot& s = Slot(section, slot);
        s.runs = runs, s.sumTime = cost * runs, s.sumTime2 = 2 * cost * runs;
    }
};

TEST_F(LaneStore, ChainsFollowCompatibleLinesAndTheCheapestLapWins)
{
    // A normal lap that starts where it ends: a straight does not close,
    // so each lane is laid so that it follows itself.
    Make(2, 2);
    for (int s = 0; s < 4; ++s) {
        Lane(s, 0, 0, 5, 100);
        Lane(s, 3, 20, 5, 90);
    }
    Slot(1, 3).sumTime = 200 * 5;  // lane 20 is dearer on the first lap
    LineChainTable table;
    std::vector<uint8_t> back(2 * 2025);
    LineChainSolve(back.data(), table, 0, 2, 0);
    EXPECT_EQ(table[0][0], 200);  // lane 0 twice, into section 2's lane 0
    EXPECT_EQ(table[3][3], 290);
    EXPECT_EQ(table[0][3], LineCostImpossible);  // lanes 20 ft apart never meet
    EXPECT_EQ(back[0 * 45 + 0], 0);
    EXPECT_EQ(back[3 * 45 + 3], 3);
    EXPECT_EQ(back[0 * 45 + 3], LineNoPredecessor);

    DebugLevel = 1;
    LineAnalyzeAll();
    const int32_t* chosen = TimingGates.lines.chosenIds;
    // The normal lap's cheapest closed chain is lane 20 (90 a section);
    // the first lap must end on it too.
    for (int k = 0; k < LineSkillCount; ++k)
        for (int s = 0; s < 4; ++s)
            EXPECT_EQ(chosen[k * 4 + s], Slot(s, 3).id) << k << " " << s;
    std::vector<std::string> log = LogLines();
    ASSERT_EQ(log.size(), 6u);
    EXPECT_EQ(log[0], "First lap: " + std::to_string(290 / 128.0));
    EXPECT_EQ(log[1], "Normal lap: " + std::to_string(180 / 128.0));
}

TEST_F(LaneStore, FewRunsGiveNoIdButStillAChain)
{
    Make(1, 1);
    for (int s = 0; s < 2; ++s)
        Lane(s, 0, 0, 4, 100);
    int32_t out[2] = {-1, -1};
    LineAnalyzeLap(out, 0);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0);
    LineChainTable table;
    uint8_t back[2025];
    LineChainSolve(back, table, 1, 1, 0);  // RL = 1: the line that follows itself
    EXPECT_EQ(table[0][0], LineTimeNone);
    Slot(0, 0).runs = Slot(1, 0).runs = 5;
    LineAnalyzeLap(out, 0);
    EXPECT_EQ(out[0], Slot(0, 0).id);
    EXPECT_EQ(out[1], Slot(1, 0).id);
}

TEST_F(LaneStore, ImpossibleChainLogsTheCapAndChoosesNothing)
{
    Make(3, 3);
    // Every section's line sits on another lane than the next one's.
    for (int s = 0; s < 6; ++s)
        Lane(s, 0, (float)(s % 2) * 20, 9, 100);
    DebugLevel = 1;
    int32_t out[6];
    for (int32_t& o : out)
        o = -1;
    LineAnalyzeLap(out, 0);
    for (int s = 0; s < 6; ++s)
        EXPECT_EQ(out[s], 0) << s;
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"First lap: 781250.000000", "Normal lap: 781250.000000"}));
}

TEST_F(LaneStore, EqualCostsTakeTheLowestSlot)
{
    Make(1, 1);
    for (int s = 0; s < 2; ++s) {
        Lane(s, 4, 0, 5, 100);
        Lane(s, 9, 30, 5, 100);
    }
    int32_t out[2];
    LineAnalyzeLap(out, 1);
    EXPECT_EQ(out[0], Slot(0, 4).id);
    EXPECT_EQ(out[1], Slot(1, 4).id);
}

} // namespace
