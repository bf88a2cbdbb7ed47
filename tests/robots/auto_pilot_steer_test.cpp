// The steering law's pieces: path progress, the corrected turn radius,
// traffic boxes and the speed behind another rider; the law itself on
// grippy and icy ground, slow, and through its throttle filter.
#include "tests/robots/auto_pilot_fixture.h"

#include "robots/line_memory.h"

#include <cmath>

namespace {

using Steer = PilotTest;

TEST_F(Steer, LineAheadInterpolatesWhereTheFramePassesThePath)
{
    Bike* b = bike.get();
    PathOf(b, {{0, 0, 0, 30, 0}, {0, 0, -10, 30, 0}, {0, 0, -20, 30, 0}, {0, 0, -30, 30, 0}});
    struct Case {
        int pathIndex;
        float frameZ, expected;
    } cases[] = {
        {0, -15, 0},    // nothing examined
        {3, -15, 2.5f}, // between points 1 and 2
        {6, -15, 2.5f}, // indices past the end read the last point
        {1, -15, 1},    // the only point examined lies behind
        {3, 5, 0},      // no point behind the frame
        {3, -25, 3},    // the first examined is behind
    };
    for (const Case& c : cases) {
        Pose(b, 0, 2, c.frameZ);
        b->pathIndex = c.pathIndex;
        EXPECT_FLOAT_EQ(AutoPilotLineAhead(b), c.expected) << c.pathIndex << " " << c.frameZ;
    }
}

TEST_F(Steer, CurvatureThroughTheCorrectedGoal)
{
    Bike* b = bike.get();
    Pose(b, 0, 2, 0, 30);  // along -z: lateral +x, backward +z
    float axes[3][3];
    AutoPilotVelocityAxes(b, axes);
    EXPECT_EQ(axes[0][0], 1.0f);
    EXPECT_EQ(axes[2][2], 1.0f);
    struct Case {
        float x, z, r, expected;
    } cases[] = {
        {5, 10, 50, 10},     // behind, to the right: a hard right
        {-5, 10, 50, -10},   // behind, to the left
        {0, 0, 50, 10},      // at the frame counts as behind
        // On the present circle of radius 50 (centre 50 ft to the right):
        // the radius stays.
        {50 - 50 * std::cos(0.5f), -50 * std::sin(0.5f), 50, 50},
        {-(50 - 50 * std::cos(0.5f)), -50 * std::sin(0.5f), -50, -50},
    };
    for (const Case& c : cases) {
        float goal[3] = {c.x, 2, c.z};
        EXPECT_NEAR(AutoPilotSteerCurvature(b, goal, c.r, axes), c.expected, 1e-2) << c.x << " " << c.z;
    }
    // Straight on with no turn: a huge radius, never a division by zero.
    float ahead[3] = {0, 2, -30};
    EXPECT_TRUE(std::isfinite(AutoPilotSteerCurvature(b, ahead, 1e6f, axes)));
    EXPECT_GT(std::fabs(AutoPilotSteerCurvature(b, ahead, 1e6f, axes)), 1e4f);
    // Off the circle, inside the turn: pushed further in, a tighter turn
    // than the plain circle through the goal.
    float inside[3] = {10, 2, -30};
    float plain = (10.0f * 10 + 30 * 30) / (2 * 10.0f);
    EXPECT_LT(AutoPilotSteerCurvature(b, inside, 1e6f, axes), plain);
}

TEST_F(Steer, TrafficBoxesAndWhereTheyMeet)
{
    Bike* b = bike.get();
    Pose(b, 10, 2, 20, 6);
    float box[4][3];
    AutoPilotTrafficBox(b, box);
    // Left front, left back, right back, right front.
    const float expected[4][2] = {{8, 10}, {8, 24}, {12, 24}, {12, 10}};
    for (int c = 0; c < 4; c++) {
        EXPECT_NEAR(box[c][0], expected[c][0], 1e-4) << c;
        EXPECT_NEAR(box[c][2], expected[c][1], 1e-4) << c;
    }
    auto shifted = [&](float dx, float dz, float out[4][3]) {
        for (int c = 0; c < 4; c++) {
            out[c][0] = box[c][0] + dx;
            out[c][1] = box[c][1];
            out[c][2] = box[c][2] + dz;
        }
    };
    float other[4][3];
    struct Case {
        float dx, dz;
        int meet;
    } cases[] = {{3, -5, 1}, {1, -12, 1}, {6, 0, 0}, {0, -20, 0}};
    for (const Case& c : cases) {
        shifted(c.dx, c.dz, other);
        EXPECT_EQ(AutoPilotBoxesMeet(box, other), c.meet) << c.dx << " " << c.dz;
    }
}

// The four-lane test against the plain one, edge pair by edge pair, where
// rounding decides: shared corners and edges, edges on one line, a corner
// on an edge, tiny and huge boxes, a box not a number.
TEST(BoxesMeet, AgreesWithThePlainEdgeTests)
{
    auto plain = [](const float a[4][3], const float b[4][3]) {
        for (int i = 0; i < 4; i++)
            for (int j = 0; j < 4; j++)
                if (SegmentsCross(a[i], a[(i + 1) % 4], b[j], b[(j + 1) % 4]) &&
                    SegmentsCross(b[j], b[(j + 1) % 4], a[i], a[(i + 1) % 4]))
                    return 1;
        return 0;
    };
    auto box = [](float out[4][3], float x, float z, float angle, float w, float l) {
        float c = std::cos(angle), s = std::sin(angle);
        const float steps[4][2] = {{-w, -l}, {-w, l}, {w, l}, {w, -l}};
        for (int k = 0; k < 4; k++) {
            out[k][0] = x + steps[k][0] * c - steps[k][1] * s;
            out[k][1] = 1.0f;
            out[k][2] = z + steps[k][0] * s + steps[k][1] * c;
        }
    };
    struct Case {
        float x, z, angle, w, l;
    } cases[] = {
        {0, 0, 0, 2, 8},       {4, 0, 0, 2, 8},     {0, 16, 0, 2, 8},  {4, 16, 0, 2, 8},   {2, 3, 0, 2, 8},
        {0, 0, 0.7f, 2, 8},    {0, 20, 0.7f, 2, 8}, {3, 5, 1.3f, 2, 8}, {1e-7f, 0, 0, 2, 8}, {0, 0, 0, 1e-6f, 1e-6f},
        {1e5f, 1e5f, 0.1f, 2, 8}, {1e5f, 1e5f + 16, 0.1f, 2, 8}, {0, 0, 3.14159265f, 2, 8},
        {NAN, 0, 0, 2, 8},
    };
    int meets = 0, pairs = 0;
    for (const Case& a : cases)
        for (const Case& b : cases) {
            float pa[4][3], pb[4][3];
            box(pa, a.x, a.z, a.angle, a.w, a.l);
            box(pb, b.x, b.z, b.angle, b.w, b.l);
            int expected = plain(pa, pb);
            ASSERT_EQ(AutoPilotBoxesMeet(pa, pb), expected) << a.x << " " << a.z << " / " << b.x << " " << b.z;
            meets += expected;
            pairs++;
        }
    uint32_t seed = 3;
    auto next = [&seed](float scale) {
        seed = seed * 1664525u + 1013904223u;
        return ((float)(seed >> 8) * 0x1p-24f - 0.5f) * scale;
    };
    for (int n = 0; n < 20000; n++) {
        float pa[4][3], pb[4][3];
        box(pa, next(30), next(30), next(7), 2, 4 + std::fabs(next(40)));
        box(pb, next(30), next(30), next(7), 2, 4 + std::fabs(next(40)));
        int expected = plain(pa, pb);
        ASSERT_EQ(AutoPilotBoxesMeet(pa, pb), expected) << n;
        meets += expected;
        pairs++;
    }
    EXPECT_GT(meets, pairs / 10);
    EXPECT_LT(meets, pairs - pairs / 10);
}

// The answer kept for a pair of riders' boxes follows either rider's move,
// either way round, and agrees with the boxes tested afresh.
TEST_F(Steer, TrafficBoxesMeetFollowsTheRiders)
{
    Bike* b = bike.get();
    BikeHolder other(BikeCreate("kx250f(2009)", 1, "8", nullptr, nullptr, nullptr, nullptr));
    b->slot = 0;
    other->slot = 1;
    struct Case {
        Bike* moved;
        float x, z, speed;
    } cases[] = {
        {other.get(), 103, 90, 6}, {other.get(), 110, 90, 6}, {b, 108, 100, 20},
        {b, 108, 100, 0},          {other.get(), 103, 90, 6}, {other.get(), 103, 90, 6},
    };
    Pose(b, 100, 2, 100, 10);
    for (const Case& c : cases) {
        Pose(c.moved, c.x, 2, c.z, c.speed);
        float mine[4][3], theirs[4][3];
        AutoPilotTrafficBox(b, mine);
        AutoPilotTrafficBox(other.get(), theirs);
        int meet = AutoPilotBoxesMeet(mine, theirs);
        EXPECT_EQ(AutoPilotTrafficBoxesMeet(b, other.get()), meet) << c.x << " " << c.speed;
        EXPECT_EQ(AutoPilotTrafficBoxesMeet(other.get(), b), meet) << c.x << " " << c.speed;
    }
    Pose(b, 100, 2, 100, 10);
    Pose(other.get(), 103, 2, 90, 6);
    EXPECT_EQ(AutoPilotTrafficBoxesMeet(b, other.get()), 1);
    Pose(other.get(), 110, 2, 90, 6);
    EXPECT_EQ(AutoPilotTrafficBoxesMeet(other.get(), b), 0);
}

TEST_F(Steer, FollowSpeedBehindASlowerRider)
{
    Bike* b = bike.get();
    BikeHolder ahead(BikeCreate("kx250f(2009)", 1, "8", nullptr, nullptr, nullptr, nullptr));
    At(1700 * TickSeconds + 10.0);  // full traffic care: reach 20 ft
    Pose(b, 100, 2, 100, 30);
    float axes[3][3];
    AutoPilotVelocityAxes(b, axes);
    struct Case {
        float gap, otherSpeed, target, expected;
        bool cleared;
    } cases[] = {
        {40, 10, 30, 10, true},       // e = 4 s, overrun 0: down to its speed
        {200, 10, 30, 30, false},     // far enough to shed the difference later
        {40, 35, 30, 30, false},      // faster than the target
        {15, 10, 30, 7.5f, false},    // within reach: 0.75 of its speed
        {15, -10, 30, 0, false},      // head on within reach: stop
    };
    for (const Case& c : cases) {
        Pose(ahead.get(), 100, 2, 100 - c.gap, c.otherSpeed);
        for (int k = 0; k < 4; k++)
            b->pickedIds[k] = k + 1;
        float speed = AutoPilotFollowSpeed(b, 1e6f, axes, 30, c.target, ahead.get());
        EXPECT_NEAR(speed, c.expected, 1e-3) << c.gap << " " << c.otherSpeed;
        EXPECT_EQ(b->pickedIds[0] == 0, c.cleared) << c.gap << " " << c.otherSpeed;
    }
    // Right after the drop traffic counts for nothing: reach 12 ft and
    // the full speed behind a close rider.
    At(1700 * TickSeconds + 1.0);
    Pose(ahead.get(), 100, 2, 90, 10);
    EXPECT_NEAR(AutoPilotFollowSpeed(b, 1e6f, axes, 30, 30, ahead.get()), 10, 1e-3);
    // The other bike right at the turn's centre divides by nothing.
    Pose(ahead.get(), 100 + 40, 2, 100, 10);
    EXPECT_TRUE(std::isfinite(AutoPilotFollowSpeed(b, 40, axes, 30, 30, ahead.get())));
}

struct SteerLaw : PilotTest {
    // Riding along -z at speed on both wheels, a path ahead that bends
    // to the side.
    void Ride(float speed, float side)
    {
        Bike* b = bike.get();
        Pose(b, 100, 2, 100, speed);
        b->path.count = 0;
        for (int k = 0; k < 12; k++) {
            float d = 7.5f * (float)k;
            LinePoint p{100 + side * (float)(k * k) * 0.1f, 2, 100 - d, speed, 0};
            DynArrayAppend(&b->path, &p);
        }
        b->pathIndex = 2;
        b->gateCount = 1;
        b->recovery = 0;
        b->progressTick = RaceClock.tick;
        b->leanLimitTick = -10000;
        b->throttleLimit = 0;
        Touching(b->frontWheel);
        Touching(b->rearWheel);
        b->gear = 2;
    }
};

TEST_F(SteerLaw, IceHoldsTheBikeSquareToTheGroundAndSlowsIt)
{
    Bike* b = bike.get();
    At(1700 * TickSeconds + 20.0);
    Ride(30, 2);
    AutoPilotSteer(b);
    EXPECT_EQ(b->frontBrake, 0.0f);
    EXPECT_NE(b->leanLimitTick, RaceClock.tick);
    terrain->frictionValues[0][0] = 0.0f;
    Ride(30, 2);
    AutoPilotSteer(b);
    EXPECT_EQ(b->leanLimitTick, RaceClock.tick);
    EXPECT_EQ(b->frontBrake, 1.0f);  // a lean of 0 holds no turn at all
    EXPECT_EQ(b->throttle, 0.0f);
}

TEST_F(SteerLaw, SlowRidingAimsUpright)
{
    Bike* b = bike.get();
    At(1700 * TickSeconds + 20.0);
    // Still and upright the bike has nothing to correct; at riding speed
    // the same bend asks for a lean.
    Ride(5, 4);
    AutoPilotSteer(b);
    EXPECT_NEAR(b->steer, 0.0f, 1e-6);
    Ride(15, 4);
    AutoPilotSteer(b);
    EXPECT_GT(std::fabs(b->steer), 0.1f);
    EXPECT_LE(std::fabs(b->steer), 1.0f);
}

TEST_F(SteerLaw, ThrottleMovesAThirtySecondAtATime)
{
    Bike* b = bike.get();
    At(1700 * TickSeconds + 20.0);
    // Rising: only while the lean was limited in the last 1/8 s.
    Ride(10, 0);
    b->throttleLimit = 0.5f;
    b->leanLimitTick = RaceClock.tick - 4;
    for (LinePoint* p = (LinePoint*)b->path.data; p < (LinePoint*)b->path.data + b->path.count; p++)
        p->speed = 60;
    AutoPilotSteer(b);
    EXPECT_FLOAT_EQ(b->throttle, 0.5f + 0.03125f);
    // Falling: otherwise, at most 1/32 per tick however hard it brakes.
    Ride(40, 0);
    b->throttleLimit = 0.5f;
    for (LinePoint* p = (LinePoint*)b->path.data; p < (LinePoint*)b->path.data + b->path.count; p++)
        p->speed = 10;
    AutoPilotSteer(b);
    EXPECT_FLOAT_EQ(b->throttle, 0.5f - 0.03125f);
    // Three seconds without progress hands over to recovery.
    b->progressTick = RaceClock.tick - 400;
    AutoPilotSteer(b);
    EXPECT_EQ(b->recovery, 3);
}

} // namespace

namespace {

TEST_F(SteerLaw, NoBrakingBeforeATakeOff)
{
    Bike* b = bike.get();
    At(1700 * TickSeconds + 20.0);
    // The path asks for 10 ft/s at 30: brakes, unless a jump is close.
    for (bool jump : {false, true}) {
        Ride(30, 0);
        LinePoint* path = (LinePoint*)b->path.data;
        for (int k = 0; k < b->path.count; k++)
            path[k].speed = jump && k >= 3 && k <= 6 ? -10.0f : 10.0f;
        AutoPilotSteer(b);
        EXPECT_EQ(b->frontBrake, jump ? 0.0f : 1.0f) << jump;
        EXPECT_TRUE(ControlsFinite(b));
    }
}

} // namespace

namespace {

TEST_F(SteerLaw, SlowsBehindTheRiderInItsBox)
{
    Bike* b = bike.get();
    BikeHolder other(BikeCreate("kx250f(2009)", 1, "8", nullptr, nullptr, nullptr, nullptr));
    RaceSlots[1].bike = other.get();
    At(1700 * TickSeconds + 20.0);
    struct Case {
        float gap;
        float brake;
    } cases[] = {{15, 1}, {300, 0}};
    for (const Case& c : cases) {
        Ride(30, 0);
        Pose(other.get(), 100, 2, 100 - c.gap, 10);
        AutoPilotSteer(b);
        EXPECT_EQ(b->frontBrake, c.brake) << c.gap;
    }
}

} // namespace
