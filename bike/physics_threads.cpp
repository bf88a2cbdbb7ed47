// The world's island threads and the step that uses them.
#include "bike/physics_threads.h"

#include "bike/bike.h"
#include "bike/physics_pool.h"
#include "platform/vosk_base.h"

#include <cstdlib>
#include <sched.h>
#include <thread>

namespace {

dWorldID PoolWorld;
int PoolThreads;
bool PoolAttached;  // the pool is the world's threading now

// The cores this process may run on (a game pinned to a few gets no more
// workers than they hold), at most PhysicsThreadsMax: the stepping thread
// is one of them.
int PhysicsThreadsDefault()
{
    cpu_set_t allowed;
    int cores = sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed)
                                                                    : (int)std::thread::hardware_concurrency();
    return cores < 1 ? 1 : cores > PhysicsThreadsMax ? PhysicsThreadsMax : cores;
}

// A step on one thread is the library's own: the same stepper, so the
// race does not change when it grows past PhysicsThreadsLeastBikes.
void PhysicsThreadsAttach(dWorldID world, bool attach)
{
    if (attach == PoolAttached)
        return;
    if (attach) {
        dWorldSetStepThreadingImplementation(world, PhysicsPoolFunctions(), PhysicsPoolImplementation());
        dWorldSetStepIslandsProcessingMaxThreadCount(world, (unsigned)PoolThreads);
    } else {
        dWorldSetStepThreadingImplementation(world, nullptr, nullptr);
    }
    PoolAttached = attach;
}

// Of a joint's record: its head and the limits and motors after it.
constexpr int PhysicsJointLines = 6;

} // namespace

int PhysicsThreadCount()
{
    const char* chosen = getenv("TRELMO_PHYSICS_THREADS");
    if (!chosen || !*chosen)
        return PhysicsThreadsDefault();
    char* end = nullptr;
    long count = strtol(chosen, &end, 10);
    if (*end != '\0' || count < 1 || count > PhysicsThreadsMax) {
        static bool told = false;
        if (!told)
            VoskLog("TRELMO_PHYSICS_THREADS=\"%s\" is not a count from 1 to %d: using %d\n", chosen,
                    PhysicsThreadsMax, PhysicsThreadsDefault());
        told = true;
        return PhysicsThreadsDefault();
    }
    return (int)count;
}

int PhysicsThreadsStart(dWorldID world, int count)
{
    PhysicsThreadsStop();
    if (count <= 1 || !PhysicsPoolStart(count))
        return 1;
    PoolWorld = world;
    PoolThreads = count;
    PhysicsThreadsAttach(world, true);
    return count;
}

void PhysicsThreadsStop()
{
    if (!PoolWorld)
        return;
    PhysicsThreadsAttach(PoolWorld, false);
    PhysicsPoolStop();
    PoolWorld = nullptr;
    PoolThreads = 0;
}

bool PhysicsStep(dWorldID world, dReal seconds, int bikes)
{
    bool threaded = PhysicsThreadsPay(world, bikes);
    if (world == PoolWorld)
        PhysicsThreadsAttach(world, threaded);
    PhysicsMessagesHold();
    if (threaded)
        PhysicsPoolWake();
    dWorldStep(world, seconds);
    if (threaded)
        PhysicsPoolRest();
    PhysicsMessagesRelease();
    return threaded;
}

bool PhysicsThreadsPay(dWorldID world, int bikes) { return world == PoolWorld && bikes >= PhysicsThreadsLeastBikes; }

void PhysicsThreadsWakeAhead(dWorldID world, int bikes)
{
    if (PhysicsThreadsPay(world, bikes))
        PhysicsPoolWakeAhead(PhysicsThreadsAheadMicroseconds);
}

void PhysicsThreadsFor(int count, void (*work)(void* context, int index), void* context)
{
    PhysicsPoolWake();
    PhysicsPoolFor(count, work, context);
}

// A body's motion and its record's head (the joint list, which the next
// contacts write); the joints' limits, which the step sets, and motors,
// which the rider sets; their feedback.
void PhysicsBikeFetch(const Bike* bike)
{
    for (dBodyID body : bike->bodies) {
        const dReal* rotation = dBodyGetRotation(body);
        const void* lines[] = {body,
                               dBodyGetPosition(body),
                               rotation,
                               rotation + 11,
                               dBodyGetQuaternion(body),
                               dBodyGetLinearVel(body),
                               dBodyGetAngularVel(body),
                               dBodyGetForce(body),
                               dBodyGetTorque(body)};
        for (const void* line : lines)
            __builtin_prefetch(line, 1);
    }
    for (dJointID joint : bike->joints)
        for (int line = 0; joint && line < PhysicsJointLines; line++)
            __builtin_prefetch((const char*)joint + 64 * line, 1);
    for (size_t at = 0; at < sizeof bike->jointFeedback; at += 64)
        __builtin_prefetch((const char*)bike->jointFeedback + at, 1);
}
