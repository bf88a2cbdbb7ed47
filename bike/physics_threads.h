// Island stepping on several threads: bikes that do not touch are islands
// of their own, and the physics library steps each island by the same
// stepper on whichever thread takes it, so the race stays the same to the
// bit. The workers run only inside PhysicsStep and PhysicsThreadsFor (the
// bikes' own contacts just before the step); the caller works with them
// there and returns when all is done.
#pragma once

#include <ode/ode.h>

struct Bike;

inline constexpr int PhysicsThreadsMax = 8;

// Fewer bikes than this step on the calling thread alone: waking the
// workers and reading back what they wrote costs more than they save.
inline constexpr int PhysicsThreadsLeastBikes = 6;

// The thread count, the stepping thread included: TRELMO_PHYSICS_THREADS
// when it is a number from 1 to PhysicsThreadsMax, else the cores this
// process may run on up to that. A value out of range is logged once and
// the default used.
int PhysicsThreadCount();
// Gives world count threads to step its islands on (the caller and
// count - 1 workers; none for 1). Returns the count in use: 1 when the
// workers cannot be started. Call after dWorldCreate.
int PhysicsThreadsStart(dWorldID world, int count);
// Takes the threads off their world and ends the workers; call before
// dWorldDestroy. Nothing to do without them.
void PhysicsThreadsStop();
// One world step of the world's bikes, on the threads when there are
// enough of them. Returns 1 when it was: what the workers wrote is then
// in their cores' caches, and PhysicsBikeFetch brings a bike's back. The
// library's messages raised during it are held and logged after it,
// sorted, so their order does not depend on the workers.
bool PhysicsStep(dWorldID world, dReal seconds, int bikes);
// 1 when a step of world with that many bikes goes on the threads.
bool PhysicsThreadsPay(dWorldID world, int bikes);
// Rouses the workers ahead of the next PhysicsThreadsFor, due within
// PhysicsThreadsAheadMicroseconds, for a world that pays for them: they
// are awake when it begins instead of waking through its first part.
inline constexpr int PhysicsThreadsAheadMicroseconds = 50;
void PhysicsThreadsWakeAhead(dWorldID world, int bikes);
// Runs work(context, i) for each i below count on the threads, in any
// order and at once; for a world PhysicsThreadsPay puts on them. They stay
// awake for the step that follows.
void PhysicsThreadsFor(int count, void (*work)(void* context, int index), void* context);
// Starts bringing to this thread's cache the lines of bike that a step on
// the workers wrote, or read where this thread writes next; nothing waits
// for them. Called a bike ahead of its reads, they arrive while this
// thread works on the one before instead of each read waiting its turn.
void PhysicsBikeFetch(const Bike* bike);
