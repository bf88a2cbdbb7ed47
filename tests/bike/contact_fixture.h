// A physics world of the test's own over a small height field on the
// active terrain record, with a loose wheel body and a ball to touch it.
#pragma once

#include "bike/bike.h"
#include "bike/game_values.h"
#include "terrain/terrain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

struct ContactTest : ::testing::Test {
    Terrain* terrain = ActiveTerrain;
    void SetUp() override
    {
        PhysicsLibraryInit();
        PhysicsWorld = dWorldCreate();
        dWorldSetGravity(PhysicsWorld, 0, -32, 0);
        ContactGroup = dJointGroupCreate(0);
        // 33 x 33 samples 2 ft apart: a flat field of 64 ft, one tile kind.
        ASSERT_EQ(TerrainAllocate(terrain, 4, 2.0f), 1);
        terrain->frictionValues[0][0] = 1.0f;
    }
    void TearDown() override
    {
        TerrainRelease(terrain);
        dJointGroupDestroy(ContactGroup);
        dWorldDestroy(PhysicsWorld);
        dCloseODE();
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
