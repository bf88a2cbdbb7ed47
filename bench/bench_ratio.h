// Timing a piece of work and reporting it against a reference timed in the
// same run.
#pragma once

#include <benchmark/benchmark.h>
#include <chrono>

inline double SecondsOf(auto&& work)
{
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Seconds per iteration of ours and of the reference; a goal of 0 is none.
inline void ReportRatio(benchmark::State& state, double ours, double reference, double goal)
{
    state.counters["ours_s"] = ours;
    state.counters["reference_s"] = reference;
    state.counters["ratio"] = ours / reference;
    if (goal > 0)
        state.counters["goal"] = goal;
}
