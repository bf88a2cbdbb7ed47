// A physics world of the test's own over a small height field on the
// active terrain record, the build's game data for whole bikes, and loose
// bodies, wheels and sphere sets to touch the ground with.
#pragma once

#include "bike/bike.h"
#include "bike/physics_world.h"
#include "terrain/terrain.h"
#include "tests/bike/bike_fixture.h"

#include <gtest/gtest.h>

#include "media/shapes.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>

struct ContactTest : PhysicsTest {
    Terrain* terrain = ActiveTerrain;
    void SetUp() override
    {
        PhysicsTest::SetUp();
        TerrainRecordReset();  // no tile tables of an earlier test's track
        // 33 x 33 samples 2 ft apart: a flat field of 64 ft, one tile kind.
        ASSERT_EQ(TerrainAllocate(terrain, 4, 2.0f), 1);
        terrain->frictionValues[0][0] = 1.0f;
    }
    void TearDown() override
    {
        TerrainRecordReset();
        PhysicsTest::TearDown();
    }
    template <typename F> void Shape(F height)
    {
        int s = terrain->samplesPerSide;
        for (int j = 0; j < s; j++)
            for (int i = 0; i < s; i++)
                terrain->heights[j * s + i] = height((float)i * terrain->spacing, (float)j * terrain->spacing);
    }
    // A body of that mass, its centre at the origin as the library wants.
    dBodyID Body(double x, double y, double z, double mass = 1.0)
    {
        dBodyID body = dBodyCreate(PhysicsWorld);
        dMass m;
        dMassSetSphereTotal(&m, mass, 0.5);
        dBodySetMass(body, &m);
        dBodySetPosition(body, x, y, z);
        return body;
    }
    BikeWheel Wheel(double x, double y, double z, double mass = 1.0)
    {
        BikeWheel wheel;
        memset(&wheel, 0, sizeof wheel);
        wheel.body = Body(x, y, z, mass);
        wheel.spinAxis[0] = 1.0f;
        wheel.rimRadius = 0.8f;
        wheel.tyreRadius = 0.3f;
        return wheel;
    }
    static int ContactJoints(dBodyID body)
    {
        int count = 0;
        for (int i = 0; i < dBodyGetNumJoints(body); i++)
            count += dJointGetType(dBodyGetJoint(body, i)) == dJointTypeContact;
        return count;
    }
};

inline void ExpectVec(const float* v, float x, float y, float z, float tolerance = 1e-5f)
{
    EXPECT_NEAR(v[0], x, tolerance);
    EXPECT_NEAR(v[1], y, tolerance);
    EXPECT_NEAR(v[2], z, tolerance);
}
inline void ExpectVec(const dReal* v, float x, float y, float z, float tolerance = 1e-5f)
{
    EXPECT_NEAR(v[0], x, tolerance);
    EXPECT_NEAR(v[1], y, tolerance);
    EXPECT_NEAR(v[2], z, tolerance);
}

// A source set and an instance of it, as ShapeInstanceCreate makes them.
struct PlacedSet {
    std::unique_ptr<ShapeSet> source = std::make_unique<ShapeSet>();
    std::unique_ptr<ShapeSphere[]> local, world;
    ShapeSet instance{};
    explicit PlacedSet(std::initializer_list<ShapeSphere> spheres)
    {
        int n = (int)spheres.size();
        local = std::make_unique<ShapeSphere[]>((size_t)n);
        world = std::make_unique<ShapeSphere[]>((size_t)n);
        int i = 0;
        float bound = 0;
        for (const ShapeSphere& s : spheres) {
            local[(size_t)i] = world[(size_t)i] = s;
            float reach = std::sqrt(s.centre[0] * s.centre[0] + s.centre[1] * s.centre[1] + s.centre[2] * s.centre[2]) +
                          s.radius;
            bound = reach > bound ? reach : bound;
            i++;
        }
        *source = {nullptr, n, local.get(), nullptr, bound};
        instance = {nullptr, n, world.get(), source.get(), bound};
    }
};

inline ShapeSphere Ball(float x, float y, float z, float radius, float friction = 1.0f, float spring = 25000.0f,
                        float damping = 2500.0f)
{
    return {{x, y, z}, radius, friction, spring, damping};
}
