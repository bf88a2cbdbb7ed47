// Island stepping on several threads: bikes that do not touch are islands
// of their own, and the physics library steps each island by the same
// stepper on whichever thread takes it, so the race stays the same to the
// bit. The workers run only inside PhysicsStep; the caller steps islands
// with them there and returns when all are done.
#pragma once

#include <ode/ode.h>

inline constexpr int PhysicsThreadsMax = 8;

// The thread count, the stepping thread included: TRELMO_PHYSICS_THREADS
// when it is a number from 1 to PhysicsThreadsMax, else the machine's
// cores up to that. A value out of range is logged once and the default
// used.
int PhysicsThreadCount();
// Gives world count threads to step its islands on (the caller and
// count - 1 workers; none for 1). Returns the count in use: 1 when the
// workers cannot be started. Call after dWorldCreate.
int PhysicsThreadsStart(dWorldID world, int count);
// Takes the threads off their world and ends the workers; call before
// dWorldDestroy. Nothing to do without them.
void PhysicsThreadsStop();
// One world step. The library's messages raised during it are held and
// logged after it, sorted, so their order does not depend on the workers.
void PhysicsStep(dWorldID world, dReal seconds);
