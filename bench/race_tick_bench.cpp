// The race tick with 40 robots riding "ravorireve": the same ten seconds of
// one race, ridden with the physics workers at 1 and at N (the count
// TRELMO_PHYSICS_THREADS or the machine gives). Per run: the mean time per
// tick and, timed inside the same ticks, the world step's share. "ratio" is
// the whole tick over the world step (goal with one worker: at most 1.3);
// "real_time" is how many times faster than the race's own clock the ticks
// run (goal with N workers: at least 10).
#include "bench/bench_folder.h"
#include "bike/bike.h"
#include "bike/object_grid_collide.h"
#include "bike/physics_threads.h"
#include "bike/physics_world.h"
#include "common/data_names.h"
#include "game/race_start.h"
#include "game/race_state.h"
#include "game/race_tick.h"
#include "game/track_list.h"
#include "settings/settings_store.h"
#include "terrain/terrain_values.h"
#include "bike/object_grid_collide.h"
#include "track/race_values.h"
#include "track/track_load.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ode/ode.h>

using Clock = std::chrono::steady_clock;

namespace {

double StepSeconds = 0;

} // namespace

// The program links with --wrap=dWorldStep: every world step the race
// tick takes comes through here.
extern "C" int __real_dWorldStep(dWorldID world, dReal step);
extern "C" int __wrap_dWorldStep(dWorldID world, dReal step)
{
    Clock::time_point before = Clock::now();
    int result = __real_dWorldStep(world, step);
    StepSeconds += std::chrono::duration<double>(Clock::now() - before).count();
    return result;
}

namespace {

constexpr int Robots = 40;

// The track and the world, once for the run.
bool TrackReady()
{
    static BenchFolder user;
    static bool ready = [] {
        setenv("XDG_DATA_HOME", user.path.c_str(), 1);
        PhysicsLibraryInit();
        PhysicsWorld = dWorldCreate();
        dWorldSetGravity(PhysicsWorld, 0, -32, 0);
        ContactGroup = dJointGroupCreate(0);
        DataNamesReset();
        if (TrackListBuild() == 0)
            return false;
        TrackChoiceFill();
        TrackChoiceSelect("ravorireve");
        ObjectGridScratchCreate();
        return true;
    }();
    return ready;
}

// A race of 40 robots as the game starts one, from the clock at 0, so
// each run rides the same start; then the ticks up to 5 s after the gate
// drop, so the timed ticks are ridden.
bool RaceReady()
{
    RaceStateReset(0);
    int32_t lineup[RaceSlotCount] = {};
    for (int slot = 0; slot < Robots; slot++)
        lineup[slot] = LineupRobot;
    RaceClock.tick = 0;
    RaceStart(lineup, 0, 0, 0, 1000, SettingsStore.robotSkill.index);
    int riders = 0;
    for (const RaceSlot& slot : RaceSlots)
        riders += slot.bike != nullptr;
    if (riders != Robots)
        return false;
    while (RaceClock.tick < RaceClock.startTick + 5 * TicksPerSecond)
        RaceTick();
    return true;
}

void BenchRaceTick(benchmark::State& state)
{
    if (!TrackReady()) {
        state.SkipWithError("no track list");
        return;
    }
    int threads = PhysicsThreadsStart(PhysicsWorld, (int)state.range(0));
    if (!RaceReady()) {
        state.SkipWithError("no race of 40 robots on ravorireve");
        return;
    }
    double whole = 0;
    StepSeconds = 0;
    for (auto _ : state) {
        Clock::time_point before = Clock::now();
        RaceTick();
        whole += std::chrono::duration<double>(Clock::now() - before).count();
    }
    PhysicsThreadsStop();
    double ticks = (double)state.iterations();
    state.counters["threads"] = threads;
    state.counters["tick_us"] = benchmark::Counter(whole * 1e6 / ticks);
    state.counters["bike_tick_us"] = benchmark::Counter(whole * 1e6 / ticks / Robots);
    state.counters["world_step_us"] = benchmark::Counter(StepSeconds * 1e6 / ticks);
    state.counters["ratio"] = benchmark::Counter(StepSeconds > 0 ? whole / StepSeconds : 0);
    state.counters["real_time"] = benchmark::Counter(whole > 0 ? ticks * TickSeconds / whole : 0);
}
// Ten seconds of racing, with one worker and with N.
BENCHMARK(BenchRaceTick)
    ->ArgName("threads")
    ->Apply([](benchmark::internal::Benchmark* b) {
        b->Arg(1);
        if (PhysicsThreadCount() > 1)
            b->Arg(PhysicsThreadCount());
    })
    ->Iterations(1280)
    ->Unit(benchmark::kMicrosecond);

} // namespace
BENCHMARK_MAIN();
