// The world's worker pool and the step that uses it.
#include "bike/physics_threads.h"

#include "bike/bike.h"
#include "bike/physics_pool.h"
#include "platform/vosk_base.h"

#include <cstdlib>

namespace {

dWorldID PoolWorld;

// One worker unless asked: with the pool's cost of waking a worker for
// each island stage, the 40-robot race ran at 2.7 times real time on 8
// workers against 4.2 to 5.1 on one (a quiet 15-core machine), so more
// workers would slow the player's race.
constexpr int PhysicsThreadsDefault = 1;

} // namespace

int PhysicsThreadCount()
{
    const char* chosen = getenv("TRELMO_PHYSICS_THREADS");
    if (!chosen || !*chosen)
        return PhysicsThreadsDefault;
    char* end = nullptr;
    long count = strtol(chosen, &end, 10);
    if (*end != '\0' || count < 1 || count > PhysicsThreadsMax) {
        static bool told = false;
        if (!told)
            VoskLog("TRELMO_PHYSICS_THREADS=\"%s\" is not a count from 1 to %d: using %d\n", chosen,
                    PhysicsThreadsMax, PhysicsThreadsDefault);
        told = true;
        return PhysicsThreadsDefault;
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
    PhysicsMessagesRelease();
}
