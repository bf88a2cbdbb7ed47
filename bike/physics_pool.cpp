// The island threads: posted calls, their dependency counts, the waits,
// and the workers that run them.
#include "bike/physics_pool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <thread>
#include <vector>

namespace {

struct PoolCall {
    // Dependencies still to complete; while the function runs it counts
    // as one of them, so the call completes when its function has
    // returned and every call posted with it as dependent has completed.
    std::atomic<intptr_t> pending;
    std::atomic<bool> started;
    std::atomic<int> fault;
    PoolCall* dependent;
    struct PoolWait* wait;
    int* faultOut;
    dThreadedCallFunction* function;
    void* context;
    dcallindex_t index;
    PoolCall* next;  // in the free list
};

struct PoolWait {
    std::atomic<bool> done;
};

// Short critical sections only: a few pointer moves.
struct PoolSpin {
    std::atomic<bool> held{false};
    void lock()
    {
        while (held.exchange(true, std::memory_order_acquire))
            while (held.load(std::memory_order_relaxed))
                PoolPause();
    }
    void unlock() { held.store(false, std::memory_order_release); }
    static void PoolPause()
    {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
};

// The stepper holds these around a few pointer moves (a body's geoms
// marked moved), far too short to sleep on.
struct PoolMutexes {
    std::unique_ptr<PoolSpin[]> mutexes;
};

struct PoolState {
    int threads = 0;
    std::vector<std::thread> workers;
    std::atomic<bool> stopping{false};
    dThreadingFunctionsInfo functions;
    // Ready calls any thread may take; the calls a running call makes
    // ready go to its own thread's list instead (PoolLocal). Each of these
    // on a line of its own: idle workers poll readyCount.
    alignas(64) std::atomic<int> readyCount{0};
    alignas(64) PoolSpin readyLock;
    std::vector<PoolCall*> ready;
    // Sleepers wait for the epoch to move; stepping while the world steps.
    alignas(64) std::atomic<uint32_t> epoch{0};
    std::atomic<bool> stepping{false};
    std::atomic<int64_t> awakeUntil{0};  // steady clock counts: woken ahead till then
    std::atomic<int> sleepers{0};
    alignas(64) PoolSpin freeLock;
    PoolCall* freeCalls = nullptr;
    std::vector<std::unique_ptr<PoolCall>> allCalls;  // guarded by freeLock
};
PoolState* Pool;

// The one loop PhysicsPoolFor runs. Its indices are handed out by one
// word: the round, the count and the next index, so that a worker posted
// for an earlier round that wakes late finds the word changed and takes
// nothing, and work and context hold while an index of theirs is out.
struct PoolForRound {
    alignas(64) std::atomic<uint64_t> claim{0};
    alignas(64) std::atomic<int> done{0};
    std::atomic<void (*)(void*, int)> work{nullptr};
    std::atomic<void*> context{nullptr};
};
PoolForRound PoolFor;
constexpr int PoolForCountBits = 16;
constexpr uint64_t PoolForMask = (1u << PoolForCountBits) - 1;

// The longest a worker spins in one go, should a step never end.
constexpr auto PoolSpinLimit = std::chrono::milliseconds(2);

thread_local std::vector<PoolCall*>* PoolLocal = nullptr;

// Each thread keeps the calls it frees, so that the shared list is seldom
// touched; a thread that gathers too many hands half of them back.
// A list left from an earlier pool is dropped: its calls went with it.
struct PoolFreeList {
    PoolCall* calls = nullptr;
    int count = 0;
    unsigned pool = 0;
};
thread_local PoolFreeList PoolFreeLocal;
constexpr int PoolFreeBatch = 64;
unsigned PoolStarts = 0;

PoolFreeList& PoolFreeMine()
{
    PoolFreeList& mine = PoolFreeLocal;
    if (mine.pool != PoolStarts)
        mine = {nullptr, 0, PoolStarts};
    return mine;
}

PoolCall* PoolAllocate()
{
    PoolFreeList& mine = PoolFreeMine();
    if (!mine.calls) {
        std::lock_guard<PoolSpin> hold(Pool->freeLock);
        for (int i = 0; i < PoolFreeBatch; i++) {
            PoolCall* call = Pool->freeCalls;
            if (!call) {
                Pool->allCalls.push_back(std::make_unique<PoolCall>());
                call = Pool->allCalls.back().get();
            } else {
                Pool->freeCalls = call->next;
            }
            call->next = mine.calls;
            mine.calls = call;
            mine.count++;
        }
    }
    PoolCall* call = mine.calls;
    mine.calls = call->next;
    mine.count--;
    return call;
}

void PoolFree(PoolCall* call)
{
    PoolFreeList& mine = PoolFreeMine();
    call->next = mine.calls;
    mine.calls = call;
    if (++mine.count < 2 * PoolFreeBatch)
        return;
    std::lock_guard<PoolSpin> hold(Pool->freeLock);
    for (int i = 0; i < PoolFreeBatch; i++) {
        PoolCall* back = mine.calls;
        mine.calls = back->next;
        back->next = Pool->freeCalls;
        Pool->freeCalls = back;
    }
    mine.count -= PoolFreeBatch;
}

// Wakes one sleeper, which wakes the rest (PoolWork): waking them all
// from here would keep the stepping thread in the kernel for tens of
// microseconds.
void PoolRouse()
{
    Pool->epoch.fetch_add(1);
    if (Pool->sleepers.load() > 0)
        Pool->epoch.notify_one();
}

void PoolReady(PoolCall* call)
{
    if (PoolLocal) {
        PoolLocal->push_back(call);
        return;
    }
    {
        std::lock_guard<PoolSpin> hold(Pool->readyLock);
        Pool->ready.push_back(call);
    }
    Pool->readyCount.fetch_add(1);
    // Within a step the workers are awake or being woken one by another.
    if (!Pool->stepping.load(std::memory_order_relaxed))
        PoolRouse();
}

PoolCall* PoolTake()
{
    if (Pool->readyCount.load(std::memory_order_acquire) == 0)
        return nullptr;
    std::lock_guard<PoolSpin> hold(Pool->readyLock);
    if (Pool->ready.empty())
        return nullptr;
    PoolCall* call = Pool->ready.back();
    Pool->ready.pop_back();
    Pool->readyCount.fetch_sub(1);
    return call;
}

// Takes count off call's pending dependencies; at none, a call not yet
// run becomes ready, and one that has run completes and passes the
// completion to its dependent.
void PoolRelease(PoolCall* call, intptr_t count)
{
    while (call) {
        if (call->pending.fetch_sub(count, std::memory_order_acq_rel) != count)
            return;
        if (!call->started.load(std::memory_order_relaxed)) {
            PoolReady(call);
            return;
        }
        int fault = call->fault.load(std::memory_order_relaxed);
        if (call->faultOut)
            *call->faultOut = fault;
        PoolCall* dependent = call->dependent;
        PoolWait* wait = call->wait;
        PoolFree(call);
        if (dependent && fault)
            dependent->fault.store(1, std::memory_order_relaxed);
        if (wait)
            wait->done.store(true, std::memory_order_release);
        call = dependent;
        count = 1;
    }
}

void PoolRun(PoolCall* call)
{
    call->pending.store(1, std::memory_order_relaxed);
    call->started.store(true, std::memory_order_relaxed);
    if (!call->function(call->context, call->index, (dCallReleaseeID)call))
        call->fault.store(1, std::memory_order_relaxed);
    PoolRelease(call, 1);
}

// Runs call and then every call it made ready on this thread.
void PoolRunAll(PoolCall* call, std::vector<PoolCall*>& local)
{
    PoolRun(call);
    while (!local.empty()) {
        PoolCall* next = local.back();
        local.pop_back();
        PoolRun(next);
    }
}

void PoolWork()
{
    std::vector<PoolCall*> local;
    local.reserve(64);
    PoolLocal = &local;
    using Clock = std::chrono::steady_clock;
    while (!Pool->stopping.load(std::memory_order_acquire)) {
        if (PoolCall* call = PoolTake()) {
            PoolRunAll(call, local);
            continue;
        }
        // Within a step a worker looks for work without sleeping, as the
        // islands are handed out soon after the step begins; between steps
        // it sleeps, unless woken ahead for work due in a few tens of
        // microseconds. A worker spinning through the rest of the race
        // tick made that part slower than the spinning saved.
        auto awake = [] {
            return Pool->stepping.load() || Clock::now().time_since_epoch().count() < Pool->awakeUntil.load();
        };
        uint32_t seen = Pool->epoch.load();
        Clock::time_point until = Clock::now() + PoolSpinLimit;
        bool found = false;
        for (int round = 1; !found && awake() && Clock::now() < until; round++) {
            for (int i = 0; i < 64 && !found; i++) {
                PoolSpin::PoolPause();
                found = Pool->readyCount.load(std::memory_order_relaxed) > 0;
            }
            // On a busy machine the core is better lent to whoever waits for it.
            if (round % 8 == 0)
                sched_yield();
        }
        if (found)
            continue;
        Pool->sleepers.fetch_add(1);
        if (Pool->readyCount.load() == 0 && !awake() && !Pool->stopping.load())
            Pool->epoch.wait(seen);
        if (Pool->sleepers.fetch_sub(1) > 1)
            Pool->epoch.notify_all();
    }
    PoolLocal = nullptr;
}

// Takes indices of the current round until none is left.
void PoolForTake()
{
    uint64_t word = PoolFor.claim.load(std::memory_order_acquire);
    while ((word & PoolForMask) < ((word >> PoolForCountBits) & PoolForMask)) {
        if (!PoolFor.claim.compare_exchange_weak(word, word + 1, std::memory_order_acq_rel))
            continue;
        PoolFor.work.load(std::memory_order_relaxed)(PoolFor.context.load(std::memory_order_relaxed),
                                                     (int)(word & PoolForMask));
        PoolFor.done.fetch_add(1, std::memory_order_release);
        word = PoolFor.claim.load(std::memory_order_acquire);
    }
}

int PoolForCall(void*, dcallindex_t, dCallReleaseeID)
{
    PoolForTake();
    return 1;
}

// The stepper's own work inside one island is split into groups of calls
// that share it out by atomic counters; split over threads, the stage
// that links each body's joints fills the lists in whichever order the
// threads reach them, and each body's constraint force is summed in that
// order, so the race would differ in the last bits from run to run. A
// member of one of the stepper's groups ("StepIsland ..." posted with
// nothing to wait for) is run at once by the thread posting it: it takes
// the whole stage in order, as one thread would, and the members after it
// and the poster's own share find nothing left. Islands still go to
// different threads.
bool PoolStepperMember(ddependencycount_t dependencies, dCallReleaseeID* postReleasee, dCallWaitID wait,
                       const char* name)
{
    return dependencies == 0 && !postReleasee && !wait && name && strncmp(name, "StepIsland ", 11) == 0;
}

void PoolPost(dThreadingImplementationID, int* faultOut, dCallReleaseeID* postReleasee,
              ddependencycount_t dependencies, dCallReleaseeID dependent, dCallWaitID wait,
              dThreadedCallFunction* function, void* context, dcallindex_t index, const char* name)
{
    if (PoolStepperMember(dependencies, postReleasee, wait, name)) {
        bool done = function(context, index, nullptr) != 0;
        if (faultOut)
            *faultOut = !done;
        if (PoolCall* after = (PoolCall*)dependent) {
            if (!done)
                after->fault.store(1, std::memory_order_relaxed);
            PoolRelease(after, 1);
        }
        return;
    }
    PoolCall* call = PoolAllocate();
    call->pending.store((intptr_t)dependencies, std::memory_order_relaxed);
    call->started.store(false, std::memory_order_relaxed);
    call->fault.store(0, std::memory_order_relaxed);
    call->dependent = (PoolCall*)dependent;
    call->wait = (PoolWait*)wait;
    call->faultOut = faultOut;
    call->function = function;
    call->context = context;
    call->index = index;
    if (postReleasee)
        *postReleasee = (dCallReleaseeID)call;
    if (dependencies == 0)
        PoolReady(call);
}

void PoolAlter(dThreadingImplementationID, dCallReleaseeID target, ddependencychange_t change)
{
    PoolCall* call = (PoolCall*)target;
    if (change > 0)
        call->pending.fetch_add((intptr_t)change, std::memory_order_relaxed);
    else if (change < 0)
        PoolRelease(call, (intptr_t)-change);
}

// The stepping thread takes calls while it waits, and spins rather than
// sleeps: a step is over in well under a millisecond.
void PoolWaitCall(dThreadingImplementationID, int* status, dCallWaitID target, const dThreadedWaitTime* timeout,
                  const char*)
{
    PoolWait* wait = (PoolWait*)target;
    using Clock = std::chrono::steady_clock;
    bool timed = timeout != nullptr;
    Clock::time_point until = Clock::now();
    if (timed)
        until += std::chrono::seconds(timeout->wait_sec) + std::chrono::nanoseconds(timeout->wait_nsec);
    std::vector<PoolCall*>* outer = PoolLocal;
    thread_local std::vector<PoolCall*> local;
    PoolLocal = &local;
    bool done = wait->done.load(std::memory_order_acquire);
    for (unsigned idle = 1; !done && (!timed || Clock::now() < until); idle++) {
        if (PoolCall* call = PoolTake())
            PoolRunAll(call, local);
        else if (idle % 1024 == 0)
            sched_yield();  // a worker it waits for may want this core
        else
            PoolSpin::PoolPause();
        done = wait->done.load(std::memory_order_acquire);
    }
    PoolLocal = outer;
    if (status)
        *status = done;
}

dCallWaitID PoolWaitAllocate(dThreadingImplementationID)
{
    PoolWait* wait = new PoolWait;
    wait->done.store(false);
    return (dCallWaitID)wait;
}

void PoolWaitReset(dThreadingImplementationID, dCallWaitID wait) { ((PoolWait*)wait)->done.store(false); }

void PoolWaitFree(dThreadingImplementationID, dCallWaitID wait) { delete (PoolWait*)wait; }

dMutexGroupID PoolMutexesAllocate(dThreadingImplementationID, dmutexindex_t count, const char* const*)
{
    PoolMutexes* group = new PoolMutexes;
    group->mutexes = std::make_unique<PoolSpin[]>(count);
    return (dMutexGroupID)group;
}

void PoolMutexesFree(dThreadingImplementationID, dMutexGroupID group) { delete (PoolMutexes*)group; }

void PoolMutexLock(dThreadingImplementationID, dMutexGroupID group, dmutexindex_t index)
{
    ((PoolMutexes*)group)->mutexes[index].lock();
}

void PoolMutexUnlock(dThreadingImplementationID, dMutexGroupID group, dmutexindex_t index)
{
    ((PoolMutexes*)group)->mutexes[index].unlock();
}

unsigned PoolThreadCount(dThreadingImplementationID) { return (unsigned)Pool->threads; }

// Called before each step's calls are posted; only the loop's, which take
// nothing once it has returned, may still be waiting.
int PoolPreallocate(dThreadingImplementationID, ddependencycount_t calls)
{
    std::lock_guard<PoolSpin> hold(Pool->freeLock);
    while (Pool->allCalls.size() < calls) {
        Pool->allCalls.push_back(std::make_unique<PoolCall>());
        Pool->allCalls.back()->next = Pool->freeCalls;
        Pool->freeCalls = Pool->allCalls.back().get();
    }
    return 1;
}

} // namespace

bool PhysicsPoolStart(int threads)
{
    PhysicsPoolStop();
    if (threads < 2)
        return false;
    Pool = new PoolState;
    PoolStarts++;
    Pool->threads = threads;
    Pool->functions = {};
    Pool->functions.struct_size = sizeof(Pool->functions);
    Pool->functions.alloc_mutex_group = PoolMutexesAllocate;
    Pool->functions.free_mutex_group = PoolMutexesFree;
    Pool->functions.lock_group_mutex = PoolMutexLock;
    Pool->functions.unlock_group_mutex = PoolMutexUnlock;
    Pool->functions.alloc_call_wait = PoolWaitAllocate;
    Pool->functions.reset_call_wait = PoolWaitReset;
    Pool->functions.free_call_wait = PoolWaitFree;
    Pool->functions.post_call = PoolPost;
    Pool->functions.alter_call_dependencies_count = PoolAlter;
    Pool->functions.wait_call = PoolWaitCall;
    Pool->functions.retrieve_thread_count = PoolThreadCount;
    Pool->functions.preallocate_resources_for_calls = PoolPreallocate;
    // No signal may reach a worker.
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    bool started = true;
    for (int i = 1; i < threads && started; i++) {
        std::thread worker;
        try {
            worker = std::thread(PoolWork);
        } catch (const std::system_error&) {
            started = false;
        }
        if (started)
            Pool->workers.push_back(std::move(worker));
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (!started) {
        PhysicsPoolStop();
        return false;
    }
    return true;
}

void PhysicsPoolStop()
{
    if (!Pool)
        return;
    Pool->stopping.store(true);
    PoolRouse();
    Pool->epoch.notify_all();
    for (std::thread& worker : Pool->workers)
        worker.join();
    delete Pool;
    Pool = nullptr;
}

const dThreadingFunctionsInfo* PhysicsPoolFunctions() { return Pool ? &Pool->functions : nullptr; }

dThreadingImplementationID PhysicsPoolImplementation() { return (dThreadingImplementationID)Pool; }

void PhysicsPoolWake()
{
    if (!Pool)
        return;
    Pool->stepping.store(true);
    PoolRouse();
}

void PhysicsPoolWakeAhead(int microseconds)
{
    if (!Pool)
        return;
    auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(microseconds);
    Pool->awakeUntil.store(until.time_since_epoch().count());
    PoolRouse();
}

void PhysicsPoolRest()
{
    if (Pool)
        Pool->stepping.store(false, std::memory_order_relaxed);
}

void PhysicsPoolFor(int count, void (*work)(void* context, int index), void* context)
{
    if (!Pool || count < 2 || count > (int)PoolForMask) {
        for (int i = 0; i < count; i++)
            work(context, i);
        return;
    }
    uint64_t round = (PoolFor.claim.load(std::memory_order_relaxed) >> (2 * PoolForCountBits)) + 1;
    PoolFor.work.store(work, std::memory_order_relaxed);
    PoolFor.context.store(context, std::memory_order_relaxed);
    PoolFor.done.store(0, std::memory_order_relaxed);
    PoolFor.claim.store(round << (2 * PoolForCountBits) | (uint64_t)count << PoolForCountBits,
                        std::memory_order_release);
    int helpers = std::min(Pool->threads - 1, count - 1);
    for (int i = 0; i < helpers; i++)
        PoolPost(nullptr, nullptr, nullptr, 0, nullptr, nullptr, PoolForCall, nullptr, 0, "For");
    PoolForTake();
    while (PoolFor.done.load(std::memory_order_acquire) < count)
        PoolSpin::PoolPause();
}
