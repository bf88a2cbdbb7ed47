// The threads that step the world's islands: our own implementation of the
// physics library's threading interface, and a loop over indices. Its
// workers spin while a step (or the loop before it) runs and sleep between
// steps, a call made ready by a running call stays
// on that thread, and the stepping thread runs calls itself while it
// waits, so a step costs a few atomic operations per island rather than a
// wake-up per posted call.
#pragma once

#include <ode/ode.h>

// Starts threads - 1 workers; the thread that steps is the last one.
// Returns false when they cannot be started (none are left running).
bool PhysicsPoolStart(int threads);
// Ends the workers; the world must no longer use the pool.
void PhysicsPoolStop();
const dThreadingFunctionsInfo* PhysicsPoolFunctions();
dThreadingImplementationID PhysicsPoolImplementation();
// Rouses sleeping workers: call just before a step, so that they are
// awake when its islands are handed out. They look for work until
// PhysicsPoolRest, called after the step, and then sleep.
void PhysicsPoolWake();
void PhysicsPoolRest();
// Rouses sleeping workers for work due within microseconds, as a worker
// can take tens of them to wake. They look for work that long, then sleep.
void PhysicsPoolWakeAhead(int microseconds);
// Runs work(context, i) for each i below count on this thread and the
// workers, and returns when every call has returned; the calls may run in
// any order and at once. Only the thread that steps calls it, between
// PhysicsPoolWake and PhysicsPoolRest, so that the workers are awake.
// Without a pool the calls run here, in order.
void PhysicsPoolFor(int count, void (*work)(void* context, int index), void* context);
