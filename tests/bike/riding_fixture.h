// A kx250f(2009) in a world of the test's own, with the race clock at its
// start and no timing gates; GroundRide adds a flat field under it and the
// race tick's order of contacts, world step and bike step.
#pragma once

#include "bike/bike_collide.h"
#include "bike/bike_setup.h"
#include "bike/bike_step.h"
#include "terrain/terrain.h"
#include "tests/bike/bike_fixture.h"
#include "track/race_values.h"
#include "track/timing_gates.h"

#include <cmath>

struct RidingTest : PhysicsTest {
    BikeHolder bike;
    void SetUp() override
    {
        PhysicsTest::SetUp();
        RaceClock = {};
        TimingGates = {};
        bike = BikeMake();
    }
    void TearDown() override
    {
        bike.reset();
        PhysicsTest::TearDown();
    }
    // A new world, clock and bike, as at the start of a second run.
    void RunAgain()
    {
        bike.reset();
        dJointGroupDestroy(ContactGroup);
        dWorldDestroy(PhysicsWorld);
        PhysicsWorld = dWorldCreate();
        dWorldSetGravity(PhysicsWorld, 0, -32, 0);
        ContactGroup = dJointGroupCreate(0);
        RaceClock = {};
        bike = BikeMake();
    }
    // Every body moving at v.
    void Move(float x, float y, float z)
    {
        for (dBodyID body : bike->bodies)
            dBodySetLinearVel(body, x, y, z);
    }
    void Touching(BikeWheel& wheel, float slideX = 0.0f)
    {
        wheel.contactDepth = 0.05f;
        wheel.contactPointVelocity[0] = slideX;
    }
    static int MotorsOn(dBodyID body)
    {
        int count = 0;
        for (int i = 0; i < dBodyGetNumJoints(body); i++)
            count += dJointGetType(dBodyGetJoint(body, i)) == dJointTypeAMotor;
        return count;
    }
    static dJointID MotorOn(dBodyID body)
    {
        for (int i = 0; i < dBodyGetNumJoints(body); i++)
            if (dJointGetType(dBodyGetJoint(body, i)) == dJointTypeAMotor)
                return dBodyGetJoint(body, i);
        return nullptr;
    }
};

// 513 x 513 samples 4 ft apart at height 0, one tile of friction 1.
struct GroundRide : RidingTest {
    Terrain* terrain = ActiveTerrain;
    void SetUp() override
    {
        RidingTest::SetUp();
        ASSERT_EQ(TerrainAllocate(terrain, 8, 4.0f), 1);
        terrain->frictionValues[0][0] = 1.0f;
    }
    void TearDown() override
    {
        RidingTest::TearDown();
        TerrainRelease(terrain);
    }
    // As race start places a bike: turned, moved, raised off the ground.
    void Place(Bike* b, float x, float z, float heading = 0.0f)
    {
        BikeResetPose(b);
        BikeRotate(b, 0, 1, 0, heading);
        BikeTranslate(b, x, 0, z);
        while (BikeTerrainContacts(b)) {
            dJointGroupEmpty(ContactGroup);
            BikeTranslate(b, 0, 0.25f, 0);
        }
        dJointGroupEmpty(ContactGroup);
        BikeEnable(b);
    }
    void Tick(Bike* b)
    {
        BikeTerrainContacts(b);
        dWorldStep(PhysicsWorld, TickSeconds);
        dJointGroupEmpty(ContactGroup);
        BikeStep(b, 1);
        RaceClock.tick++;
    }
};
