// Values that the game loop owns and the bike simulation reads. Defined by
// game/bike_values.cpp, which the tests link too; each test makes its own
// world.
#pragma once

#include <ode/ode.h>

extern dWorldID PhysicsWorld;      // the one world, gravity (0, -32, 0) ft/s^2
extern dJointGroupID ContactGroup; // every per-tick joint; emptied after each step
extern const double TickSeconds;   // the fixed step, 1 / TicksPerSecond
