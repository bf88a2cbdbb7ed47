// Which line a robot picks for its next section, with what skill, and how
// the line is joined onto its path.
#include "tests/robots/auto_pilot_fixture.h"

#include <cmath>

namespace {

using Pick = PilotTest;

TEST_F(Pick, PlanningSkillByPersonalityAndLead)
{
    Bike* b = bike.get();
    BikeHolder second(BikeCreate("kx250f(2009)", 1, "8", nullptr, nullptr, nullptr, nullptr));
    RaceSlots[0].bike = b;
    RaceSlots[1].bike = second.get();
    // Both passed gate 2; the second rider t seconds later.
    auto standings = [&](int leader, float gap) {
        for (int k = 0; k < 3; k++) {
            BikeLogGateTime(b, k, 1000 + 500 * k);
            BikeLogGateTime(second.get(), k, 1000 + 500 * k + (k == 2 ? (int)(gap * 128) : 0));
        }
        Standings.count = 2;
        Standings.rows[0] = {leader, 3, 0};
        Standings.rows[1] = {1 - leader, 3, 0};
    };
    struct Case {
        int personality, leader;
        float gap;
        int skill;
    } cases[] = {
        {2, 0, 11, 1},  // "velmo" leading by more than 10 s
        {2, 0, 9, 2},   // within its allowance
        {2, 1, 11, 2},  // not leading
        {1, 0, 30, 0},  // "dovan" always novice
        {4, 0, 30, 3},  // "tester" always explores
        {4, 1, 0, 3},
        {3, 0, 11, 0},  // "selbo": amateur when close, novice leading
        {3, 0, 5, 1},
    };
    for (const Case& c : cases) {
        b->personality = c.personality;
        standings(c.leader, c.gap);
        EXPECT_EQ(AutoPilotPlanSkill(b), c.skill) << c.personality << " " << c.leader << " " << c.gap;
    }
    Standings.count = 1;  // alone: never leading by anything
    b->personality = 2;
    EXPECT_EQ(AutoPilotPlanSkill(b), 2);
}

TEST_F(Pick, TheFirstLineJoinsFromTheFrame)
{
    Bike* b = bike.get();
    PlaceRobot(b, 100, 130);
    LineSlot& line = Learn(0, 0, 100, 100, 20);
    At(0);
    AutoPilotDrive(b);
    ASSERT_EQ(b->path.count, 5 + 20);
    EXPECT_EQ(b->sectionCursor, 1);
    EXPECT_EQ(b->pickedIds[0], line.id);
    EXPECT_EQ(line.lastPicked, 0);
    EXPECT_EQ(b->progressTick, 3840);
    // Points 1 to 4 run from the frame to the line's start; aimed past
    // everything within 10 ft of the first point.
    float frame[3];
    const dReal* p = dBodyGetPosition(b->bodies[FrameBody]);
    for (int k = 0; k < 3; k++)
        frame[k] = (float)p[k];
    EXPECT_EQ(PathPoint(b, 0).z, 100);
    for (int k = 1; k < 5; k++) {
        EXPECT_LT(PathPoint(b, k).z, frame[2] + 1e-3f) << k;
        EXPECT_GT(PathPoint(b, k).z, 100.0f - 1e-3f) << k;
    }
    EXPECT_EQ(PathPoint(b, 5).z, 100);
    int k = b->pathIndex;
    ASSERT_GE(k, 1);
    auto far = [&](int i) {
        float dx = PathPoint(b, i).x - PathPoint(b, 0).x, dy = PathPoint(b, i).y - PathPoint(b, 0).y,
              dz = PathPoint(b, i).z - PathPoint(b, 0).z;
        return dx * dx + dy * dy + dz * dz > 100.0f;
    };
    EXPECT_TRUE(k == b->path.count || far(k));
    for (int i = 1; i < k; i++)
        EXPECT_FALSE(far(i)) << i;
}

TEST_F(Pick, TwoRobotsInOneTickTakeDifferentLines)
{
    Bike* a = bike.get();
    BikeHolder other(BikeCreate("kx250f(2009)", 1, "8", nullptr, nullptr, nullptr, nullptr));
    Bike* b = other.get();
    b->personality = 1;
    PlaceRobot(a, 100, 105);
    PlaceRobot(b, 104, 105);
    LineSlot& first = Learn(0, 0, 100, 100, 20);
    LineSlot& twin = Learn(0, 1, 101, 100, 20);  // ends within 3 ft of the first
    LineSlot& apart = Learn(0, 2, 104, 100, 20, 0.3f);
    At(10);
    AutoPilotDrive(a);
    AutoPilotDrive(b);
    EXPECT_EQ(a->pickedIds[0], first.id);
    EXPECT_EQ(first.lastPicked, RaceClock.tick);
    EXPECT_EQ(twin.lastPicked, RaceClock.tick);
    EXPECT_EQ(b->pickedIds[0], apart.id);
}

TEST_F(Pick, TrimAppendAndJoinOnTheWay)
{
    Bike* b = bike.get();
    Pose(b, 100, 2, 100, 30);
    // 40 points ridden of a path along -z; the next section's line goes on
    // from its end.
    b->path.count = 0;
    for (int k = 0; k < 45; k++) {
        LinePoint p{100, 2, 100 - 7.5f * (float)k, 30, 0};
        DynArrayAppend(&b->path, &p);
    }
    b->pathIndex = 40;
    b->sectionCursor = 1;
    Learn(1, 0, 102, 100 - 7.5f * 45, 10);
    At(20);
    AutoPilotPickLine(b);
    EXPECT_EQ(b->pathIndex, 30);
    ASSERT_EQ(b->path.count, 35 + 10);
    EXPECT_EQ(PathPoint(b, 0).z, 100 - 7.5f * 10);
    // a = max(35 - 5, 30): points 31 to 34 bend over to the new line.
    for (int k = 31; k < 35; k++) {
        EXPECT_GT(PathPoint(b, k).x, 100.0f) << k;
        EXPECT_LT(PathPoint(b, k).x, 102.0f) << k;
    }
    EXPECT_EQ(PathPoint(b, 35).x, 102);
    EXPECT_EQ(b->sectionCursor, 2);
    EXPECT_EQ(b->pickedIds[1], slots[LineSlotsPerSection].id);

    // A line of one point has no direction: the join meets it head on.
    b->pathIndex = 40;
    Learn(2, 0, 104, PathPoint(b, 44).z - 7.5f, 1);
    AutoPilotPickLine(b);
    ASSERT_EQ(b->path.count, 35 + 1);
    for (int k = 0; k < b->path.count; k++) {
        const LinePoint& p = PathPoint(b, k);
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.z) && std::isfinite(p.speed) && std::isfinite(p.lean)) << k;
    }
}

TEST_F(Pick, StartSectionWeightsLieBetweenPointEightAndOne)
{
    Learn(0, 0, 100, 100, 20);
    Learn(0, 1, 110, 100, 2);  // too short to lead anywhere
    float w[LineSlotsPerSection];
    AutoPilotLineWeights(0, 0, w);
    for (int k = 0; k < LineSlotsPerSection; k++) {
        EXPECT_GE(w[k], 0.8f) << k;
        EXPECT_LE(w[k], 1.0f) << k;
    }
    EXPECT_FLOAT_EQ(w[0], 1.0f);
}

TEST_F(Pick, WeightsFromTheChainsAndTheRaceStartAnalysis)
{
    // Two lines side by side in every section, each followed only by its
    // own kind; the expert's chains on the left cost half of those on the
    // right.
    int32_t right = 0;
    for (int s = 0; s < Sections; s++) {
        LineSlot& a = Learn(s, 0, 100, 100, 20);
        LineSlot& b = Learn(s, 1, 110, 100, 20);
        a.runs = b.runs = 1;
        a.sumTime = a.sumTime2 = 1000;
        b.sumTime = b.sumTime2 = 2000;
        if (s == 2)
            right = b.id;
    }
    chosen[2 * Sections + 2] = right;  // the race-start analysis chose the right-hand line
    struct Case {
        double seconds;
        float left, right;
    } cases[] = {{30, 1, 0.5f}, {40, 1, 0.5f}, {50, 1, 0.75f}, {60, 1, 1}, {90, 1, 1}};
    for (const Case& c : cases) {
        At(c.seconds);
        float w[LineSlotsPerSection];
        AutoPilotLineWeights(2, 2, w);
        EXPECT_FLOAT_EQ(w[0], c.left) << c.seconds;
        EXPECT_FLOAT_EQ(w[1], c.right) << c.seconds;
        EXPECT_LT(w[2], 1e-3f) << c.seconds;  // an empty slot leads nowhere
    }
    // No choice (id 0) favours nothing, empty slots least of all.
    chosen[2 * Sections + 2] = 0;
    At(90);
    float w[LineSlotsPerSection];
    AutoPilotLineWeights(2, 2, w);
    EXPECT_FLOAT_EQ(w[1], 0.5f);
    EXPECT_LT(w[2], 1e-3f);
}

} // namespace
