// Real gates counted over the lap lists, and the point a bike aims for:
// a robot's path, the best learned line, the gate fallback.
#include "bike/bike_aim.h"
#include "tests/bike/riding_fixture.h"

#include <vector>

namespace {

struct Aim : RidingTest {
    int32_t lapList[5] = {0, 100001, 2, 3, 100004};
    Checkpoint gates[5] = {};
    std::vector<LineSlot> slots;
    std::vector<std::vector<LinePoint>> lines;
    void SetUp() override
    {
        RidingTest::SetUp();
        for (int i = 0; i < 5; i++)
            gates[i].point[0] = 10.0f * (float)(i + 1);
        TimingGates.checkpoints = gates;
        TimingGates.checkpointCount = 5;
        TimingGates.lapList = lapList;
        TimingGates.firstLapCount = 3;
        TimingGates.normalLapCount = 2;
        TimingGates.firstLapGates = 2;
        TimingGates.normalLapGates = 1;
        slots.assign(3 * LineSlotsPerSection, LineSlot{});
        TimingGates.lines.slots = slots.data();
        lines.reserve(16);
    }
    void TearDown() override
    {
        TimingGates = {};
        RidingTest::TearDown();
    }
    // A straight line of count points along -z from z0 at x.
    void Learn(int section, int k, int learnTime, float x, int count, float z0 = 0)
    {
        std::vector<LinePoint>& points = lines.emplace_back();
        for (int i = 0; i < count; i++)
            points.push_back({x, 0, z0 - 10.0f * (float)i, 30, 0});
        LineSlot& slot = slots[(size_t)(section * LineSlotsPerSection + k)];
        slot.points = points.data();
        slot.count = count;
        slot.learnTime = learnTime;
    }
    void FrameAt(float x, float z) { dBodySetPosition(bike->bodies[FrameBody], x, 1, z); }
};

TEST_F(Aim, RealGateCountOverTheLapLists)
{
    const int expected[] = {0, 1, 1, 2, 3, 3, 4, 4};
    for (int n = 0; n < 8; n++)
        EXPECT_EQ(RealGateCount(n), expected[n]) << n;
    EXPECT_EQ(RealGateCount(-3), 0);
    TimingGates.normalLapCount = 0;  // no normal lap: the count stops
    EXPECT_EQ(RealGateCount(7), 2);
}

TEST_F(Aim, GateFallbackWithoutLines)
{
    // The next lap-list entry's gate point; checkpoint-only entries too.
    struct Case {
        int gateCount;
        float x;
    } cases[] = {{0, 10}, {1, 20}, {2, 30}, {3, 40}, {4, 50}, {5, 40}, {6, 50}};
    for (const Case& c : cases) {
        bike->gateCount = c.gateCount;
        float out[3];
        BikeAimPoint(bike.get(), out, 0);
        EXPECT_EQ(out[0], c.x) << c.gateCount;
    }
}

TEST_F(Aim, BestLineFourPointsPastTheNearest)
{
    bike->gateCount = 1;  // section 1
    Learn(1, 0, 900, 7, 20);
    Learn(1, 3, 500, 5, 20);  // the best
    Learn(1, 4, 500, 6, 20);  // equal, higher numbered
    FrameAt(5, -31);          // nearest point 3
    float out[3];
    BikeAimPoint(bike.get(), out, 0);
    EXPECT_EQ(out[0], 5);
    EXPECT_EQ(out[2], -70);
}

TEST_F(Aim, SpillsIntoTheNextSectionAndSkipsAFinishedLine)
{
    bike->gateCount = 1;
    Learn(1, 0, 500, 5, 6);
    Learn(2, 0, 500, 8, 10, -1000);
    FrameAt(5, -30);  // nearest 3 of 6: target 7 is point 1 of section 2
    float out[3];
    BikeAimPoint(bike.get(), out, 0);
    EXPECT_EQ(out[0], 8);
    EXPECT_EQ(out[2], -1010);
    FrameAt(5, -60);  // at the line's last point: the next section's line
    BikeAimPoint(bike.get(), out, 0);
    EXPECT_EQ(out[0], 8);
    // Offsets past the next section fall back to the gate.
    BikeAimPoint(bike.get(), out, 2);
    EXPECT_EQ(out[0], 20);
}

TEST_F(Aim, ARobotFollowsItsPath)
{
    Bike* b = bike.get();
    b->personality = 2;
    for (int i = 0; i < 3; i++) {
        LinePoint p{(float)i, 2, -5.0f * (float)i, 30, 0};
        DynArrayAppend(&b->path, &p);
    }
    float out[3];
    struct Case {
        int index;
        float x;
    } cases[] = {{1, 1}, {-4, 0}, {3, 10}, {7, 10}};
    for (const Case& c : cases) {
        b->pathIndex = c.index;
        BikeAimPoint(b, out, 0);
        EXPECT_EQ(out[0], c.x) << c.index;
    }
}

} // namespace
