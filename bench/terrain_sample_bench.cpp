// Ground height and normal lookups over a 1025 x 1025 field, the way wheel
// and roost contacts call them: scattered points, many per tick.
#include "terrain/terrain.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>

namespace {

const std::vector<float>& BenchPoints()
{
    static std::vector<float> points = [] {
        Terrain* t = ActiveTerrain;
        // Size exponent 9 gives 2^10 + 1 = 1025 samples a side. The terrain is made before the
        // points because they are scaled by its extent, and it stays in ActiveTerrain for both
        // benchmarks.
        TerrainAllocate(t, 9, 2.0f);
        int s = t->samplesPerSide;
        for (int j = 0; j < s; j++)
            for (int i = 0; i < s; i++)
                t->heights[j * s + i] = 10.0f * std::sin(0.01f * (float)i) * std::cos(0.013f * (float)j);
        std::vector<float> p(2 * 4096);
        uint32_t x = 12345;
        for (float& v : p) {
            x = x * 1103515245u + 12345u;
            // Dropping 8 bits leaves 24, which a float holds exactly; divided by 2^24 they give a
            // fraction from 0 to just under 1.
            v = (float)(x >> 8) / 16777216.0f * t->extent;
        }
        return p;
    }();
    return points;
}

void BenchHeightAt(benchmark::State& state)
{
    const std::vector<float>& p = BenchPoints();
    size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(TerrainHeightAt(ActiveTerrain, p[k], p[k + 1]));
        // With 4096 coordinate pairs, k runs 0, 2, up to 8190 and back to 0, so k + 1 stays inside
        // the array.
        k = (k + 2) % p.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BenchHeightAt);

void BenchNormal(benchmark::State& state)
{
    const std::vector<float>& p = BenchPoints();
    size_t k = 0;
    float n[3];
    for (auto _ : state) {
        TerrainNormal(ActiveTerrain, p[k], p[k + 1], n);
        benchmark::DoNotOptimize(n);
        k = (k + 2) % p.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BenchNormal);

} // namespace

BENCHMARK_MAIN();
