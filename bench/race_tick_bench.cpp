// The race tick with 40 robots riding "ravorireve": the same ten seconds of
// one race, ridden with one physics thread and with TRELMO_PHYSICS_THREADS
// (else the machine's cores, at most 8). Per run: the mean time per
// tick and, timed inside the same ticks, the world step's share. "ratio" is
// the whole tick over the world step (goal with one thread: at most 1.3);
// "outside_us" the rest of the tick, which the threads must not make much
// dearer (goal: with N threads at most 1.15 x that with one);
// "real_time_factor" is how many times faster than the race's own clock
// the ticks run (goal with N threads: at least 10).
#include "bench/bench_race.h"
#include "bike/bike.h"
#include "bike/physics_threads.h"
#include "track/race_values.h"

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

void BenchRaceTick(benchmark::State& state)
{
    if (!BenchTrackReady()) {
        state.SkipWithError("no track list");
        return;
    }
    int threads = PhysicsThreadsStart(PhysicsWorld, (int)state.range(0));
    // Ridden to 5 s after the gate drop, so the timed ticks are ridden.
    if (!BenchRaceStart(Robots, 5)) {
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
    // The next run's race starts on an empty world, not beside this one's bikes.
    RaceSlotsFreeAll();
    double ticks = (double)state.iterations();
    state.counters["threads"] = threads;
    state.counters["tick_us"] = benchmark::Counter(whole * 1e6 / ticks);
    state.counters["bike_tick_us"] = benchmark::Counter(whole * 1e6 / ticks / Robots);
    state.counters["world_step_us"] = benchmark::Counter(StepSeconds * 1e6 / ticks);
    state.counters["outside_us"] = benchmark::Counter((whole - StepSeconds) * 1e6 / ticks);
    state.counters["ratio"] = benchmark::Counter(StepSeconds > 0 ? whole / StepSeconds : 0);
    state.counters["real_time_factor"] = benchmark::Counter(whole > 0 ? ticks * TickSeconds / whole : 0);
}
// Ten seconds of racing, with one thread and with N.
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
