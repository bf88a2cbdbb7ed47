// The nearest rider in front: the frames read from the table kept while
// the race's riders step against those read from the bodies, the table
// following a rider moved between two robots' drives, and the bounds that
// spare the ground limit its atan2.
#include "tests/robots/auto_pilot_fixture.h"

#include "robots/auto_pilot_parts.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

namespace {

struct Traffic : PilotTest {
    std::vector<BikeHolder> others;
    Bike* Rider(int k) { return k == 0 ? bike.get() : others[(size_t)k - 1].get(); }
    // Riders in slots 0 .. count - 1, the fixture's bike first.
    void Riders(int count)
    {
        while ((int)others.size() < count - 1)
            others.push_back(BikeMake());
        for (int k = 0; k < count; k++)
            Seat(k, k);
    }
    void Seat(int k, int slot)
    {
        RaceSlots[slot] = {Rider(k), SlotRobot};
        Rider(k)->slot = slot;
    }
    // Only the frame counts for traffic.
    void Frame(int k, float x, float z, float vx, float vz)
    {
        dBodyID frame = Rider(k)->bodies[FrameBody];
        dBodySetPosition(frame, x, 2, z);
        dBodySetLinearVel(frame, vx, 0, vz);
    }
    // Each rider's nearest in front, by slot (-1 for none).
    std::vector<int> Nearest(int count)
    {
        std::vector<int> out;
        for (int k = 0; k < count; k++) {
            float axes[3][3];
            AutoPilotVelocityAxes(Rider(k), axes);
            const Bike* nearest = AutoPilotTraffic(Rider(k), axes);
            out.push_back(nearest ? nearest->slot : -1);
        }
        return out;
    }
    void TearDown() override
    {
        AutoPilotRidersStepClose();
        for (RaceSlot& slot : RaceSlots)
            slot = {};
        others.clear();
        PilotTest::TearDown();
    }
};

// Nine riders (two groups of four and one over) packed close at random,
// with riders side by side at one velocity (in front of neither), two on
// one spot (the lower slot wins) and one standing still: both ways give
// every robot the same rider.
TEST_F(Traffic, HeldFramesGiveTheBodiesAnswers)
{
    const int count = 9;
    Riders(count);
    std::mt19937 random(51);
    std::uniform_real_distribution<float> spot(-15.0f, 15.0f), velocity(-20.0f, 20.0f);
    int found = 0;
    for (int round = 0; round < 150; round++) {
        for (int k = 0; k < count; k++)
            Frame(k, 100 + spot(random), 100 + spot(random), velocity(random), velocity(random));
        if (round % 3 == 0) {
            Frame(1, 100, 100, 0, -10);
            Frame(2, 103, 100, 0, -10);
            Frame(3, 101, 92, 0, -5);
            Frame(7, 101, 92, 0, -5);
        }
        if (round % 5 == 0)
            Frame(8, 100, 96, 0, 0);
        std::vector<int> plain = Nearest(count);
        AutoPilotRidersStepOpen();
        std::vector<int> held = Nearest(count);
        AutoPilotRidersStepClose();
        ASSERT_EQ(held, plain) << round;
        for (int nearest : held)
            found += nearest >= 0;
    }
    EXPECT_GT(found, 150);
}

TEST_F(Traffic, TableFollowsTheRidersBetweenDrives)
{
    Riders(3);
    Frame(0, 100, 100, 0, -10);
    Frame(1, 100, 300, 0, -10);
    Frame(2, 300, 100, 0, -10);
    AutoPilotRidersStepOpen();
    EXPECT_EQ(Nearest(1)[0], -1);
    // Set down just in front during its step: its entry follows (a stale
    // one would show no one there).
    Frame(1, 100, 90, 0, -6);
    AutoPilotRiderStepped(1);
    EXPECT_EQ(Nearest(1)[0], 1);
    Frame(1, 100, 300, 0, -10);
    AutoPilotRiderStepped(1);
    EXPECT_EQ(Nearest(1)[0], -1);
    // A rider seated in another slot: the list and its frames made afresh.
    RaceSlots[2] = {};
    Seat(2, 5);
    Frame(2, 100, 93, 0, -6);
    EXPECT_EQ(Nearest(1)[0], 5);
    // After the steps the bodies are read again, unnamed moves and all.
    AutoPilotRidersStepClose();
    Frame(2, 300, 100, 0, -10);
    Frame(1, 100, 90, 0, -6);
    EXPECT_EQ(Nearest(1)[0], 1);
}

// The bounds hold atan2's float on every side of the circle, on its axes
// and its cut, from the tiny to the huge, and are tight enough to use.
TEST(AngleBounds, HoldAtan2sFloat)
{
    const double pi = std::numbers::pi, tiny = 1e-300, huge = 1e300;
    const double cases[][2] = {
        {0, 1}, {-0.0, 1}, {1, 0}, {1, -0.0}, {-1, 0}, {0, -1}, {-0.0, -1}, {1e-9, -1}, {-1e-9, -1},
        {1, 1}, {-1, -1}, {1, -1}, {tiny, huge}, {huge, tiny}, {huge, -huge}, {-tiny, -tiny}, {3, 4},
        {std::sin(pi / 8), std::cos(pi / 8)}, {std::sin(3 * pi / 8), -std::cos(3 * pi / 8)},
    };
    auto check = [](double y, double x) {
        float low, high;
        ASSERT_TRUE(AutoPilotAngleBounds(y, x, &low, &high)) << y << " " << x;
        float bank = (float)std::atan2(y, x);
        EXPECT_LE(low, bank) << y << " " << x;
        EXPECT_GE(high, bank) << y << " " << x;
        EXPECT_LT(high - low, 3e-4f) << y << " " << x;
    };
    for (const auto& c : cases)
        check(c[0], c[1]);
    std::mt19937 random(51);
    std::uniform_real_distribution<double> angle(-pi, pi), scale(-20.0, 20.0);
    for (int i = 0; i < 200000; i++) {
        double a = angle(random), r = std::exp(scale(random));
        check(r * std::sin(a), r * std::cos(a));
    }
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const double none[][2] = {{0, 0}, {-0.0, -0.0}, {nan, 1}, {1, nan}, {inf, 1}, {1, -inf}};
    for (const auto& c : none) {
        float low, high;
        EXPECT_FALSE(AutoPilotAngleBounds(c[0], c[1], &low, &high)) << c[0] << " " << c[1];
    }
}

} // namespace
