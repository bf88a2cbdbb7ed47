// The world's island threads and the step that uses them.
#include "bike/physics_threads.h"

#include "bike/bike.h"
#include "bike/physics_pool.h"
#include "platform/vosk_base.h"

#include <cstdlib>
#include <thread>

namespace {

dWorldID PoolWorld;

// The machine's cores, at most PhysicsThreadsMax: the stepping thread is
// one of them.
int PhysicsThreadsDefault()
{
    unsigned cores = std::thread::hardware_concurrency();
    return cores < 1 ? 1 : cores > (unsigned)PhysicsThreadsMax ? PhysicsThreadsMax : (int)cores;
}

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
    dWorldSetStepThreadingImplementation(world, PhysicsPoolFunctions(), PhysicsPoolImplementation());
    dWorldSetStepIslandsProcessingMaxThreadCount(world, (unsigned)count);
    PoolWorld = world;
    return count;
}

void PhysicsThreadsStop()
{
    if (!PoolWorld)
        return;
    dWorldSetStepThreadingImplementation(PoolWorld, nullptr, nullptr);
    PhysicsPoolStop();
    PoolWorld = nullptr;
}

void PhysicsStep(dWorldID world, dReal seconds)
{
    PhysicsMessagesHold();
    PhysicsPoolWake();
    dWorldStep(world, seconds);
    PhysicsPoolRest();
    PhysicsMessagesRelease();
}
