// Ruts on a flat field: which pushes are queued, when they are dug, how
// deep and where the dirt goes.
#include "bike/dirt_values.h"
#include "bike/ruts.h"
#include "tests/bike/contact_fixture.h"

#include <cmath>

namespace {

struct RutTest : ContactTest {
    std::unique_ptr<Bike> bike = std::make_unique<Bike>();
    float* erosion = terrain->erosion[0];
    void SetUp() override
    {
        ContactTest::SetUp();
        ErodeStrength = 100;
        auto set = [this](TerrainErosion k, float v) { erosion[(int)k] = v; };
        set(TerrainErosion::Depth, 1);
        set(TerrainErosion::Lower, 50);
        set(TerrainErosion::Upper, 150);
        set(TerrainErosion::Displacement, 8);
        set(TerrainErosion::Radius, 1);
        set(TerrainErosion::MaxSlope, 0.25f);
        set(TerrainErosion::OffSpeed, 10);
        set(TerrainErosion::OnSpeed, 15);
        bike->bodies[FrameBody] = Body(50, 1, 50);
        bike->frontWheel = Wheel(20, 1, 20);
        bike->rearWheel = Wheel(20, 1, 26);
    }
    // The front wheel on the ground at (20, 20), pushed along +x by force
    // lbf at speed ft/s.
    void Push(float force, float speed = 20)
    {
        BikeWheel* wheel = &bike->frontWheel;
        dBodySetLinearVel(wheel->body, 0, 0, -speed);
        wheel->contactPoint[0] = 20;
        wheel->contactPoint[2] = 20;
        wheel->contactDepth = 0.1f;
        wheel->contactFeedback = {};
        wheel->contactFeedback.f1[0] = force;
    }
    void FrameAt(float x, float z) { dBodySetPosition(bike->bodies[FrameBody], x, 1, z); }
    float Height(float x, float z) const { return (float)TerrainHeightAt(terrain, x, z); }
    int Pending() const { return (bike->ruts.write - bike->ruts.read + RutRingSize) % RutRingSize; }
};

} // namespace

TEST_F(RutTest, DentAndHeapBehindThePush)
{
    const float amount = 100.0f / 2048.0f;
    struct Case {
        float force;
        float heapX;  // moved against the push by d
    };
    for (Case c : {Case{100, 16}, Case{200, 12}}) {
        Shape([](float, float) { return 0.0f; });
        Push(c.force);
        BikeRuts(bike.get());
        EXPECT_EQ(Pending(), 0);
        EXPECT_NEAR(Height(20, 20), -amount, 1e-6) << c.force;
        EXPECT_NEAR(Height(c.heapX, 20), amount, 1e-6) << c.force;
        EXPECT_NEAR(Height(22, 20) + Height(18, 20) + Height(c.heapX == 16 ? 12 : 16, 20), 0.0f, 1e-6);
    }
}

TEST_F(RutTest, WhatIsQueued)
{
    struct Case {
        float force, speed;
        float lower, offSpeed, onSpeed;
        float queued;  // the force kept, 0 for none
    };
    const Case cases[] = {
        {100, 12.5f, 40, 10, 15, 50},    // half the force between the speeds
        {100, 10, 50, 10, 15, 0},        // at the off speed
        {100, 15, 50, 10, 15, 100},
        {50, 20, 50, 10, 15, 0},         // at the lower force
        {1.0f / 64, 20, 0, 10, 15, 0},   // a push too small to count
        {100, 10, 50, 10, 10, 0},        // equal speeds: a step
        {100, 10.5f, 50, 10, 10, 100},
    };
    for (const Case& c : cases) {
        bike->ruts = {};
        erosion[(int)TerrainErosion::Lower] = c.lower;
        erosion[(int)TerrainErosion::OffSpeed] = c.offSpeed;
        erosion[(int)TerrainErosion::OnSpeed] = c.onSpeed;
        Push(c.force, c.speed);
        WheelRutQueue(bike.get(), &bike->frontWheel);
        EXPECT_EQ(Pending(), c.queued > 0) << c.force << " at " << c.speed;
        if (c.queued > 0) {
            EXPECT_FLOAT_EQ(bike->ruts.points[0].forceX, c.queued);
        }
    }
    bike->frontWheel.contactDepth = 0;
    bike->ruts = {};
    WheelRutQueue(bike.get(), &bike->frontWheel);
    EXPECT_EQ(Pending(), 0);
}

TEST_F(RutTest, PointsWaitForTheFrame)
{
    Push(100);
    FrameAt(25, 20);
    BikeRuts(bike.get());
    EXPECT_EQ(Pending(), 1);
    EXPECT_EQ(Height(20, 20), 0.0f);
    // Standing still while spinning: the ring fills and then takes no more.
    for (int tick = 0; tick < 1100; tick++)
        BikeRuts(bike.get());
    EXPECT_EQ(Pending(), RutRingSize - 1);
    // Moving on digs at most four a tick.
    bike->frontWheel.contactDepth = 0;
    FrameAt(30.5f, 20);
    BikeRuts(bike.get());
    EXPECT_EQ(Pending(), RutRingSize - 5);
    EXPECT_LT(Height(20, 20), 0.0f);
}

TEST_F(RutTest, NoHeapUpASteepSlope)
{
    erosion[(int)TerrainErosion::Displacement] = 2;
    Shape([](float x, float) { return x <= 18 ? 1.0f : 0.0f; });
    Push(200);
    BikeRuts(bike.get());
    EXPECT_EQ(Pending(), 0);  // taken and dropped
    EXPECT_EQ(Height(20, 20), 0.0f);
    EXPECT_EQ(Height(18, 20), 1.0f);
    // Equal force limits: anything above them moves the full displacement.
    Shape([](float, float) { return 0.0f; });
    erosion[(int)TerrainErosion::Upper] = 50;
    Push(60);
    BikeRuts(bike.get());
    EXPECT_GT(Height(18, 20), 0.0f);
}
