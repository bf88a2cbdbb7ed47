// An eight-wheeled, skid-steered machine with a blade that cuts, fills and
// smooths the active terrain and paints ground tile 0 where it works, with
// the tile painting and dirt pushing it uses. Nothing in the game makes
// one; a tool or a test creates it in PhysicsWorld and steps the world.
#pragma once

#include <ode/ode.h>

struct Terrain;

constexpr int TestVehicleWheels = 8;

enum TestVehicleBladeMode : int {
    TestVehicleCutPush = 0,  // cut and push the dirt aside
    TestVehicleCut = 1,      // cut and remove (also any other unknown mode)
    TestVehicleFill = 2,
    TestVehicleSmooth = 3,
};

struct TestVehicle {
    dBodyID wheels[TestVehicleWheels];  // wheel k of axle i is 2i + k (k = 0 left); axle 0 at the front (-z)
    dBodyID chassis;
    dJointID motors[TestVehicleWheels]; // hinge from the chassis to wheel k
    float turnRate;                     // hinge speed difference for steering, rad/s
    float bladePitch;                   // vertical part of the blade's pointing direction
    int bladeMode;                      // TestVehicleBladeMode
};

// The vehicle at its start place in PhysicsWorld; null when memory runs out.
TestVehicle* TestVehicleCreate();
void TestVehicleFree(TestVehicle* vehicle);
// Chassis at (0, 2, 0), wheels beside it, all at rest and upright; turn
// rate 0, blade pitch 0.5, mode 0.
void TestVehicleReset(TestVehicle* vehicle);
void TestVehicleTranslate(TestVehicle* vehicle, float dx, float dy, float dz);
dBodyID TestVehicleChassisBody(const TestVehicle* vehicle);
void TestVehicleSetTurnRate(TestVehicle* vehicle, float rate);
void TestVehicleSetBladeMode(TestVehicle* vehicle, int mode);
// Every motor's target becomes speed -/+ turn rate (left/right wheels).
void TestVehicleDrive(TestVehicle* vehicle, float speed);
// One tick on ActiveTerrain: the wheels' ground contacts into ContactGroup
// and the blade's work. The world step is the caller's.
void TestVehicleStep(TestVehicle* vehicle);

// Paints tile cell (x, z) with tile and blends its eight neighbours' shared
// corners toward it; nothing when the cell already holds the tile.
void TileCellPaint(Terrain* terrain, int x, int z, int tile);
// Replaces the corners of cell (x, z) named in mask (8 (-x, -z), 4 (+x, -z),
// 2 (-x, +z), 1 (+x, +z)) with tile, when some tile has that corner set.
void TileCornersSet(Terrain* terrain, int x, int z, int tile, int mask);
// Deposits amount feet of height at sample (x, z), or from the next step on
// with skipFirst, walking downhill in the direction's quadrant so that no
// slope above 0.5 (rise per spacing) is left.
void DirtPush(Terrain* terrain, int x, int z, const float direction[3], float amount, int skipFirst);
