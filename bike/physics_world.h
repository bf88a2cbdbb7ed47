// The physics world the bike simulation steps in. Defined in
// bike/physics_world.cpp; start-up (app/game_main.cpp) makes the world and
// its contact group, each test its own.
#pragma once

#include <ode/ode.h>

// Gravity, straight down (-y), in ft/s^2: the world's and every estimate of
// a weight or a lean's hold.
constexpr float PhysicsGravity = 32.0f;

extern dWorldID PhysicsWorld;      // the one world, gravity (0, -PhysicsGravity, 0)
extern dJointGroupID ContactGroup; // every per-tick joint; emptied after each step
extern const double TickSeconds;   // the fixed step, 1 / TicksPerSecond
