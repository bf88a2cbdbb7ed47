// Island stepping on several threads: bikes that do not touch are islands
// of their own, and the physics library steps each island by the same
// stepper on whichever worker takes it, so the race stays the same to the
// bit. The workers run only inside PhysicsStep; the caller waits there.
#pragma once

#include <ode/ode.h>

inline constexpr int PhysicsThreadsMax = 8;

// The worker count: TRELMO_PHYSICS_THREADS when it is a number from 1 to
// PhysicsThreadsMax, else one. A value out of range is logged once and
// the default used.
int PhysicsThreadCount();
// Gives world a pool of count workers (none for 1). Returns the count in
// use: 1 when the pool cannot be made. Call after dWorldCreate.
int PhysicsThreadsStart(dWorldID world, int count);
// Takes the pool off its world and ends its threads; call before
// dWorldDestroy. Nothing to do without a pool.
void PhysicsThreadsStop();
// One world step. The library's messages raised during it are held and
// logged after it, sorted, so their order does not depend on the workers.
void PhysicsStep(dWorldID world, dReal seconds);
