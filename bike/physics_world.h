// The physics world the bike simulation steps in. Defined in
// bike/physics_world.cpp; start-up (app/game_main.cpp) makes the world and
// its contact group, each test its own.
#pragma once

#include <ode/ode.h>

extern dWorldID PhysicsWorld;      // the one world, gravity (0, -32, 0) ft/s^2
extern dJointGroupID ContactGroup; // every per-tick joint; emptied after each step
extern const double TickSeconds;   // the fixed step, 1 / TicksPerSecond
