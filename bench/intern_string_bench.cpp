// Interning the names of a track file that names every object apart (a
// megabyte of billboards or config lines gives some 60,000): the cost of
// one name, which must not grow with the names before it.
#include "common/strings.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace {

constexpr int DistinctNames = 60000;

void BM_InternDistinctNames(benchmark::State& state)
{
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::string> names;
        names.reserve(DistinctNames);
        for (int i = 0; i < DistinctNames; ++i)
            names.push_back("@round" + std::to_string(round) + "/name" + std::to_string(i) + ".png");
        ++round;
        state.ResumeTiming();
        for (const std::string& name : names)
            benchmark::DoNotOptimize(InternString(name.c_str()));
        // Found again: the second use of each name.
        for (const std::string& name : names)
            benchmark::DoNotOptimize(InternString(name.c_str()));
    }
    state.counters["ns_per_name"] =
        benchmark::Counter((double)DistinctNames * 2, benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
}
BENCHMARK(BM_InternDistinctNames)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
BENCHMARK_MAIN();
