// The island threads' calls as the physics library posts them: a call
// completes only when its function has returned and every call posted with
// it as dependent has completed; then its dependent's count drops, its
// wait is signalled and a failure reaches its summary.
#include "bike/physics_pool.h"

#include "bike/bike.h"
#include "bike/physics_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

struct PoolRound {
    const dThreadingFunctionsInfo* functions;
    dThreadingImplementationID impl;
    std::atomic<int> members{0}, children{0};
    std::atomic<int> childrenAtGroup{-1};
    int failing = -1;  // the member index whose child fails
};

int PoolChild(void* context, dcallindex_t index, dCallReleaseeID)
{
    PoolRound* round = (PoolRound*)context;
    round->children++;
    return (int)index != round->failing;
}

// Each member posts two children that it does not wait for: the group
// must still wait for them, as the library's island search does.
int PoolMember(void* context, dcallindex_t index, dCallReleaseeID self)
{
    PoolRound* round = (PoolRound*)context;
    round->members++;
    for (int child = 0; child < 2; child++) {
        round->functions->alter_call_dependencies_count(round->impl, self, 1);
        round->functions->post_call(round->impl, nullptr, nullptr, 0, self, nullptr, PoolChild, round,
                                    index + (dcallindex_t)child * 1000, "child");
    }
    return 1;
}

int PoolGroup(void* context, dcallindex_t, dCallReleaseeID)
{
    PoolRound* round = (PoolRound*)context;
    round->childrenAtGroup = round->children.load();
    return 1;
}

struct PhysicsPoolTest : testing::TestWithParam<int> {
    void SetUp() override { ASSERT_TRUE(PhysicsPoolStart(GetParam())); }
    void TearDown() override { PhysicsPoolStop(); }
};

TEST_P(PhysicsPoolTest, GroupCompletesAfterEveryMemberAndChildAndReportsAFailure)
{
    const dThreadingFunctionsInfo* functions = PhysicsPoolFunctions();
    dThreadingImplementationID impl = PhysicsPoolImplementation();
    EXPECT_EQ(functions->retrieve_thread_count(impl), (unsigned)GetParam());
    dCallWaitID wait = functions->alloc_call_wait(impl);
    constexpr int Members = 12;
    for (int pass = 0; pass < 300; pass++) {
        PoolRound round;
        round.functions = functions;
        round.impl = impl;
        round.failing = pass % 3 == 0 ? pass % Members : -1;
        int fault = -1;
        functions->preallocate_resources_for_calls(impl, 1 + 3 * Members);
        dCallReleaseeID group;
        functions->post_call(impl, &fault, &group, Members, nullptr, wait, PoolGroup, &round, 0, "group");
        for (int member = 0; member < Members; member++)
            functions->post_call(impl, nullptr, nullptr, 0, group, nullptr, PoolMember, &round, (dcallindex_t)member,
                                 "member");
        int status = 0;
        functions->wait_call(impl, &status, wait, nullptr, "wait");
        functions->reset_call_wait(impl, wait);
        ASSERT_EQ(status, 1);
        ASSERT_EQ(round.members.load(), Members);
        ASSERT_EQ(round.childrenAtGroup.load(), 2 * Members) << "the group ran before its members' children";
        ASSERT_EQ(fault, round.failing >= 0 ? 1 : 0) << "pass " << pass;
    }
    functions->free_call_wait(impl, wait);
}

// A call posted with dependencies runs once they are all taken off, and
// not before.
TEST_P(PhysicsPoolTest, CallWaitsForItsDependencies)
{
    const dThreadingFunctionsInfo* functions = PhysicsPoolFunctions();
    dThreadingImplementationID impl = PhysicsPoolImplementation();
    dCallWaitID wait = functions->alloc_call_wait(impl);
    PoolRound round;
    round.functions = functions;
    round.impl = impl;
    dCallReleaseeID call;
    functions->post_call(impl, nullptr, &call, 3, nullptr, wait, PoolChild, &round, 0, "held");
    functions->alter_call_dependencies_count(impl, call, -2);
    int status = 1;
    dThreadedWaitTime none = {0, 0};
    functions->wait_call(impl, &status, wait, &none, "early");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(round.children.load(), 0);
    functions->alter_call_dependencies_count(impl, call, -1);
    functions->wait_call(impl, &status, wait, nullptr, "wait");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(round.children.load(), 1);
    functions->free_call_wait(impl, wait);
}

// The loop hands each index out once, round after round, across the
// threads; calls posted for a round that has ended take nothing of the next.
struct PoolLoop {
    std::atomic<int> hits[64];
    std::atomic<bool> onWorker{false};
    std::thread::id caller;
};

void PoolLoopStep(void* context, int index)
{
    PoolLoop* loop = (PoolLoop*)context;
    loop->hits[index]++;
    if (std::this_thread::get_id() != loop->caller)
        loop->onWorker = true;
    // Long enough that the workers get a share.
    std::atomic<int> spin{0};
    while (spin.fetch_add(1, std::memory_order_relaxed) < 20000) {
    }
}

TEST_P(PhysicsPoolTest, ForRunsEveryIndexOnceRoundAfterRound)
{
    PoolLoop loop;
    loop.caller = std::this_thread::get_id();
    PhysicsPoolWake();
    for (int round = 0; round < 200; round++) {
        int count = 1 + round % 40;
        for (std::atomic<int>& hit : loop.hits)
            hit = 0;
        PhysicsPoolFor(count, PoolLoopStep, &loop);
        for (int i = 0; i < 64; i++)
            ASSERT_EQ(loop.hits[i].load(), i < count ? 1 : 0) << "round " << round << " index " << i;
    }
    PhysicsPoolRest();
    EXPECT_TRUE(loop.onWorker.load()) << "no index ran on a worker";
}

// Workers woken ahead look for work only so long, then sleep: over a
// quiet tenth of a second after that the process burns next to no time
// (one worker spinning would burn the whole tenth).
TEST_P(PhysicsPoolTest, WorkersWokenAheadSleepAgain)
{
    auto cpuSeconds = [] {
        timespec t;
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return (double)t.tv_sec + 1e-9 * (double)t.tv_nsec;
    };
    PhysicsPoolWakeAhead(5000);
    usleep(30000);
    double before = cpuSeconds();
    usleep(100000);
    EXPECT_LT(cpuSeconds() - before, 0.03);
    // And a loop after the wake still hands out every index.
    PoolLoop loop;
    for (std::atomic<int>& hit : loop.hits)
        hit = 0;
    loop.caller = std::this_thread::get_id();
    PhysicsPoolWakeAhead(50);
    PhysicsPoolWake();
    PhysicsPoolFor(10, PoolLoopStep, &loop);
    PhysicsPoolRest();
    for (int i = 0; i < 10; i++)
        EXPECT_EQ(loop.hits[i].load(), 1);
}

INSTANTIATE_TEST_SUITE_P(Threads, PhysicsPoolTest, testing::Values(2, 8),
                         [](const testing::TestParamInfo<int>& param) {
                             return std::to_string(param.param) + "Threads";
                         });

TEST(PhysicsPool, OneThreadIsNoPool)
{
    EXPECT_FALSE(PhysicsPoolStart(1));
    EXPECT_EQ(PhysicsPoolFunctions(), nullptr);
    PhysicsPoolWake();
    // Without workers the loop runs here, in order.
    std::vector<int> order;
    PhysicsPoolFor(5, [](void* context, int index) { ((std::vector<int>*)context)->push_back(index); }, &order);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

// A race of fewer bikes than PhysicsThreadsLeastBikes steps on the calling
// thread; one that crosses the count either way moves to the bit as a
// world without the threads.
TEST(PhysicsThreads, FewBikesStepOnTheCallingThread)
{
    PhysicsLibraryInit();
    dWorldID worlds[2] = {dWorldCreate(), dWorldCreate()};
    dBodyID bodies[2];
    for (int w = 0; w < 2; w++) {
        dWorldSetGravity(worlds[w], 0, -32, 0);
        bodies[w] = dBodyCreate(worlds[w]);
        dBodySetAngularVel(bodies[w], 1, 2, 3);
        dBodySetLinearVel(bodies[w], 4, 5, 6);
    }
    ASSERT_EQ(PhysicsThreadsStart(worlds[1], 4), 4);
    for (int bikes : {1, PhysicsThreadsLeastBikes - 1, PhysicsThreadsLeastBikes, 40, 2, 40}) {
        EXPECT_FALSE(PhysicsStep(worlds[0], 1.0 / 128, bikes));
        EXPECT_EQ(PhysicsStep(worlds[1], 1.0 / 128, bikes), bikes >= PhysicsThreadsLeastBikes) << bikes;
        EXPECT_EQ(memcmp(dBodyGetPosition(bodies[0]), dBodyGetPosition(bodies[1]), 3 * sizeof(dReal)), 0);
        EXPECT_EQ(memcmp(dBodyGetQuaternion(bodies[0]), dBodyGetQuaternion(bodies[1]), 4 * sizeof(dReal)), 0);
    }
    PhysicsThreadsStop();
    for (dWorldID world : worlds)
        dWorldDestroy(world);
}

} // namespace
