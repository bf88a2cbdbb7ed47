// The race tick with 40 robots riding "ravorireve" from race start: the
// mean time per tick and, timed inside the same ticks, the world step's
// share with the tick's contacts. "ratio" is the whole tick over the world
// step (goal: at most 1.5); "ticks_per_s" is set against the 128 a second
// the game needs.
#include "bench/bench_folder.h"
#include "bike/bike.h"
#include "bike/object_grid_collide.h"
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

// A race of 40 robots as the game starts one, once for the run; then the
// ticks up to 5 s after the gate drop, so the timed ticks are ridden.
bool RaceReady()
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
        RaceStateReset(0);
        int32_t lineup[RaceSlotCount] = {};
        for (int slot = 0; slot < Robots; slot++)
            lineup[slot] = LineupRobot;
        RaceClock.tick = 0;
        TrackName = {};
        RaceStart(lineup, 0, 0, 0, 1000, SettingsStore.robotSkill.index);
        int riders = 0;
        for (const RaceSlot& slot : RaceSlots)
            riders += slot.bike != nullptr;
        if (riders != Robots)
            return false;
        while (RaceClock.tick < RaceClock.startTick + 5 * TicksPerSecond)
            RaceTick();
        return true;
    }();
    return ready;
}

void BenchRaceTick(benchmark::State& state)
{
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
    double ticks = (double)state.iterations();
    state.counters["tick_us"] = benchmark::Counter(whole * 1e6 / ticks);
    state.counters["world_step_us"] = benchmark::Counter(StepSeconds * 1e6 / ticks);
    state.counters["ratio"] = benchmark::Counter(StepSeconds > 0 ? whole / StepSeconds : 0);
    state.counters["goal"] = 1.5;
    state.counters["ticks_per_s"] = benchmark::Counter(whole > 0 ? ticks / whole : 0);
    state.counters["needed_per_s"] = TicksPerSecond;
}
// Ten seconds of racing.
BENCHMARK(BenchRaceTick)->Iterations(1280)->Unit(benchmark::kMicrosecond);

} // namespace
BENCHMARK_MAIN();
