// The world's worker pool and the step that uses it.
#include "bike/physics_threads.h"

#include "bike/bike.h"
#include "platform/vosk_base.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <pthread.h>

namespace {

struct PhysicsPool {
    dWorldID world;
    dThreadingImplementationID threading;
    dThreadingThreadPoolID pool;
    const dThreadingFunctionsInfo* library;  // the pool's own functions
    dThreadingFunctionsInfo functions;       // the same with PhysicsPostCall
};
PhysicsPool Pool;

int PhysicsCallFailed(void*, dcallindex_t, dCallReleaseeID) { return 0; }

// Islands go to the workers, but the stepper's work inside one island
// stays on the worker that has it. Split over workers, its stage that
// links each body's joints fills the lists in whichever order the workers
// reach them, and each body's constraint force is summed in that order:
// the race would then differ in the last bits from run to run. A member
// of one of the stepper's groups ("StepIsland ..." posted with nothing to
// wait for) is run at once by the thread posting it: it takes the whole
// stage in order, as one thread would, and the members after it and the
// poster's own share find nothing left. The call it was to release is
// released as if it had run on a worker.
void PhysicsPostCall(dThreadingImplementationID impl, int* summaryFault, dCallReleaseeID* postReleasee,
                     ddependencycount_t dependencies, dCallReleaseeID dependent, dCallWaitID wait,
                     dThreadedCallFunction* call, void* context, dcallindex_t index, const char* name)
{
    bool stepperMember = dependencies == 0 && !postReleasee && !wait && name && strncmp(name, "StepIsland ", 11) == 0;
    if (!stepperMember) {
        Pool.library->post_call(impl, summaryFault, postReleasee, dependencies, dependent, wait, call, context,
                                index, name);
        return;
    }
    if (call(context, index, nullptr)) {
        if (dependent)
            Pool.library->alter_call_dependencies_count(impl, dependent, -1);
        return;
    }
    Pool.library->post_call(impl, summaryFault, nullptr, 0, dependent, nullptr, PhysicsCallFailed, nullptr, index,
                            name);
}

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
    if (count <= 1)
        return 1;
    dThreadingImplementationID threading = dThreadingAllocateMultiThreadedImplementation();
    if (!threading)
        return 1;
    // No signal may reach this thread while the pool starts.
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    dThreadingThreadPoolID pool = dThreadingAllocateThreadPool((unsigned)count, 0, dAllocateMaskAll, nullptr);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (!pool) {
        dThreadingFreeImplementation(threading);
        return 1;
    }
    dThreadingThreadPoolServeMultiThreadedImplementation(pool, threading);
    Pool.library = dThreadingImplementationGetFunctions(threading);
    Pool.functions = *Pool.library;
    Pool.functions.post_call = PhysicsPostCall;
    dWorldSetStepThreadingImplementation(world, &Pool.functions, threading);
    dWorldSetStepIslandsProcessingMaxThreadCount(world, (unsigned)count);
    Pool.world = world;
    Pool.threading = threading;
    Pool.pool = pool;
    return count;
}

void PhysicsThreadsStop()
{
    if (!Pool.pool)
        return;
    dWorldSetStepThreadingImplementation(Pool.world, nullptr, nullptr);
    dThreadingImplementationShutdownProcessing(Pool.threading);
    dThreadingFreeThreadPool(Pool.pool);
    dThreadingFreeImplementation(Pool.threading);
    Pool = {};
}

void PhysicsStep(dWorldID world, dReal seconds)
{
    PhysicsMessagesHold();
    dWorldStep(world, seconds);
    PhysicsMessagesRelease();
}
