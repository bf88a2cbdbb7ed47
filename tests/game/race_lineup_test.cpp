/*
 * Pins down the pieces that make up a race's field: the robot roster table, the seeded order and
 * gate drop, race length, start places, lineup resolution and robot picks. The functions under
 * test read and write globals, so LineupTest clears the gate, clock and length first. The shuffled
 * order feeds the picks, which work on that same array, and the drop tick is drawn after a shuffle
 * because the seed given there decides it. Expected values are exact, so a change to the roster or
 * the random draw shows here.
 */
#include "game/race_lineup.h"
#include "game/race_outcome.h"
#include "game/race_state.h"
#include "track/timing_gates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct LineupTest : ::testing::Test {
    void SetUp() override
    {
        StartingGate = {};
        RaceClock = {};
        RaceLength = {};
    }
    // The gate is a global, so the ten places StartPlaces sets up would otherwise outlive the
    // test.
    void TearDown() override { StartingGate = {}; }
};

std::vector<int32_t> Shuffled(uint32_t seed)
{
    // The shuffle gets only a bare pointer, so the buffer must already hold the whole roster.
    std::vector<int32_t> order(RobotRosterCount);
    RobotOrderShuffle(seed, order.data());
    return order;
}

} // namespace

// Numbers 20 to 99 in order, the personalities by twenties, the model
// groups, and the full skin sets of the last twenty.
TEST(RobotRosterTest, Table)
{
    // One entry per twenty riders: i / 20 runs from 0 to 3 for entries 0 to 79, so a longer roster
    // would need more entries here.
    const char* personalities[] = {"velmo", "dovan", "velmo", "selbo"};
    for (int i = 0; i < RobotRosterCount; ++i) {
        const RobotRider& rider = RobotRoster[i];
        EXPECT_EQ(std::string(rider.number), std::to_string(20 + i));
        EXPECT_STREQ(rider.personality, personalities[i / 20]) << i;
        EXPECT_EQ(std::strstr(rider.model, i < 20 ? "125" : "250") != nullptr, true) << i;
        if (i >= 60) {
            EXPECT_NE(rider.gear, nullptr);
            EXPECT_NE(rider.helmet, nullptr);
            EXPECT_NE(rider.wheels, nullptr);
            // Asserted, not just expected: building a std::string from null on the next line would
            // be undefined.
            ASSERT_NE(rider.graphics, nullptr);
            // Even entries use alt1 and odd ones alt2, each named after the rider's own model.
            EXPECT_EQ(std::string(rider.graphics), "@" + std::string(rider.model) + (i % 2 ? "-alt2.png" : "-alt1.png"));
        }
    }
    EXPECT_STREQ(RobotRoster[0].model, "kx125");
    EXPECT_STREQ(RobotRoster[39].model, "yz250f_se(2006)");
    EXPECT_STREQ(RobotRoster[48].model, "kx250f");
    EXPECT_STREQ(RobotRoster[59].model, "yz250f_se(2006)");
    EXPECT_STREQ(RobotRoster[79].model, "rmz250");
}

// The start-up race's seed: a known order and gate drop, the same again
// for a second start from the same tick, and one cycle over all entries.
TEST(RobotRosterTest, OrderAndDropFromSeed)
{
    std::vector<int32_t> order = Shuffled(0);
    EXPECT_EQ(order[0], 48);
    EXPECT_EQ(order[1], 16);
    EXPECT_EQ(order[2], 45);
    EXPECT_EQ(RobotDropTickDraw(), 1894);
    // Entry 48 carries number 20 + 48 = 68.
    EXPECT_STREQ(RobotRoster[order[0]].number, "68");
    EXPECT_EQ(Shuffled(0), order);
    EXPECT_EQ(RobotDropTickDraw(), 1894);

    // Follows the order as links from entry 0. A shorter cycle returns to 0 in under 80 steps; one
    // that never returns is cut off at 81, so both fail the count.
    for (uint32_t seed : {0u, 1u, 38400u, 123456789u}) {
        order = Shuffled(seed);
        int steps = 0, entry = 0;
        do {
            entry = order[entry];
            ++steps;
        } while (entry != 0 && steps <= RobotRosterCount);
        EXPECT_EQ(steps, RobotRosterCount) << seed;
        int32_t drop = RobotDropTickDraw();
        EXPECT_GE(drop, 1664);
        EXPECT_LE(drop, 1919);
    }
}

TEST_F(LineupTest, RaceLength)
{
    struct Case {
        int32_t limit, laps, halfway, raceLaps;
    };
    // Halfway rounds up: 5 laps give 3, 4 give 2. With a time limit both lap counts stay
    // undecided, and the 2 is kept as extra laps.
    const Case cases[] = {{0, 5, 3, 5}, {0, 4, 2, 4}, {0, 1000, 500, 1000}, {7680, 2, RaceLapsUndecided, RaceLapsUndecided}};
    for (const Case& c : cases) {
        RaceLengthSet(c.limit, c.laps);
        EXPECT_EQ(RaceClock.halfwayLap, c.halfway) << c.laps;
        EXPECT_EQ(RaceClock.laps, c.raceLaps) << c.laps;
        EXPECT_EQ(RaceLength.timeLimitTicks, c.limit);
        EXPECT_EQ(RaceLength.extraLaps, c.laps);
    }
}

TEST_F(LineupTest, StartPlaces)
{
    // With no gate places the pose comes from the terrain size alone: z is half of 1000.
    RaceStartPose pose = RaceStartPlace(3, 1000.0f);
    EXPECT_FLOAT_EQ(pose.x, 515.0f);
    EXPECT_FLOAT_EQ(pose.z, 500.0f);
    EXPECT_FLOAT_EQ(pose.heading, 0.0f);

    StartingGate.count = 10;
    for (int g = 0; g < 10; ++g)
        StartingGate.places[g] = {{100.0f + 4.0f * (float)g, 7.0f, 200.0f}, 0.5f, 1.0f, g};
    // Place 23 on a ten-place gate shares place 3's x of 100 + 4 * 3 = 112, two rows back: 0.625 +
    // 2 * 10 = 20.625 along the heading.
    pose = RaceStartPlace(23, 1000.0f);
    EXPECT_FLOAT_EQ(pose.heading, 0.5f);
    EXPECT_NEAR(pose.x, 112.0f + 20.625f * std::sin(0.5f), 1e-4);
    EXPECT_NEAR(pose.z, 200.0f + 20.625f * std::cos(0.5f), 1e-4);
    pose = RaceStartPlace(3, 1000.0f);
    EXPECT_NEAR(pose.x, 112.0f + 0.625f * std::sin(0.5f), 1e-4);
}

// Which slots ride and which one the camera follows.
TEST_F(LineupTest, Resolve)
{
    struct Case {
        std::vector<std::pair<int, int32_t>> set;
        int recorded;
        int viewedBefore;
        std::vector<std::pair<int, int32_t>> expect;
        int viewed;
    };
    // An empty lineup gets a robot in slot 0 unless riders are recorded. The first human is viewed
    // even behind a lower robot slot, and later humans are emptied.
    const Case cases[] = {
        {{}, 0, 42, {{0, LineupRobot}}, 42},
        {{}, 2, 42, {{0, LineupEmpty}}, 0},
        {{{3, LineupHuman}, {7, LineupHuman}}, 0, 0, {{3, LineupHuman}, {7, LineupEmpty}}, 3},
        {{{1, LineupRobot}, {5, LineupHuman}}, 0, 0, {{1, LineupRobot}, {5, LineupHuman}}, 5},
        {{{4, LineupRobot}, {9, LineupRobot}}, 0, 0, {{4, LineupRobot}, {0, LineupEmpty}}, 4},
    };
    for (const Case& c : cases) {
        int32_t lineup[RaceSlotCount] = {};
        for (auto [slot, value] : c.set)
            lineup[slot] = value;
        // Passed in and out: the first case expects the earlier 42 to survive.
        int viewed = c.viewedBefore;
        RaceLineupResolve(lineup, c.recorded, &viewed);
        EXPECT_EQ(viewed, c.viewed);
        for (auto [slot, value] : c.expect)
            EXPECT_EQ(lineup[slot], value) << slot;
    }
}

// Every gate a two-stroke robot: the twenty "125" riders first, then the
// rest of the order; the field stops when the roster is used up.
TEST(RobotPickTest, TwoStrokeFieldFirst)
{
    std::vector<int32_t> order = Shuffled(0);
    std::vector<int32_t> picked;
    // k counts up from 0 because each pick relies on the order as earlier picks left it.
    for (int k = 0; k < 100; ++k)
        picked.push_back(RaceRobotPick(order.data(), k, LineupRobotTwoStroke));
    for (int k = 0; k < 20; ++k)
        EXPECT_NE(std::strstr(RobotRoster[picked[k]].model, "125"), nullptr) << k;
    // Sorted, the first 80 picks must read 0 to 79, which proves that no robot rides twice or is
    // left out.
    std::vector<int32_t> sorted(picked.begin(), picked.begin() + RobotRosterCount);
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < RobotRosterCount; ++i)
        EXPECT_EQ(sorted[i], i);
    for (int k = RobotRosterCount; k < 100; ++k)
        EXPECT_EQ(picked[k], -1);
}

// A rider number brings that robot forward while unplaced; once placed the
// next robot in the order rides instead.
TEST(RobotPickTest, NumberedRobot)
{
    std::vector<int32_t> order = Shuffled(0);
    // Number 42 is entry 42 - 20 = 22.
    EXPECT_EQ(RaceRobotPick(order.data(), 0, LineupRobotNumbered + 42), 22);
    // Read before the call, since a pick may rearrange the order.
    int32_t next = order[1];
    EXPECT_EQ(RaceRobotPick(order.data(), 1, LineupRobotNumbered + 42), next);
    int32_t plain = order[2];
    EXPECT_EQ(RaceRobotPick(order.data(), 2, LineupRobot), plain);
    // Numbers start at 20, so 5 matches no robot and the next in order rides.
    EXPECT_EQ(RaceRobotPick(order.data(), 3, LineupRobotNumbered + 5), order[3]);
}
