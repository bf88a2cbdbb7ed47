// The ground work that needs no window, each as a ratio in one run: a full
// node-error pass over a 1025 x 1025 field in calls of 8000 units against
// one unlimited call (goal: at most 1.1), and the processor composition of
// one 256 x 256 ground texture with the pixel spans against the plain
// loops.
#include "bench/bench_ratio.h"
#include "terrain/decals.h"
#include "terrain/ground_texture.h"
#include "terrain/terrain.h"
#include "terrain/terrain_lod.h"

#include "media/image.h"
#include "media/pixel_spans.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Rolling hills, 64 tiles of 64 x 64 texels in a pattern, varied light and
// a decal every 40 feet.
Terrain* BenchField()
{
    // Static because the decals are given a pointer into it, which has to outlive this call.
    static std::vector<unsigned char> decalImage;
    Terrain* t = ActiveTerrain;
    if (t->heights)
        return t;
    TerrainAllocate(t, 9, 2.0f);
    int s = t->samplesPerSide;
    // Extremes the wrong way round, so the first sample replaces both.
    t->minHeight = 1e30f, t->maxHeight = -1e30f;
    for (int j = 0; j < s; j++)
        for (int i = 0; i < s; i++) {
            // Hills of at most 30 either way with a ripple of at most 2, so heights stay within
            // -32..32.
            float h = 30.0f * std::sin(0.011f * (float)i) * std::cos(0.007f * (float)j) +
                      2.0f * std::sin(0.3f * (float)(i + j));
            t->heights[j * s + i] = h;
            t->minHeight = std::min(t->minHeight, h), t->maxHeight = std::max(t->maxHeight, h);
            // Three bytes a sample, each from 80 to 199.
            for (int c = 0; c < 3; c++)
                t->shading[3 * (j * s + i) + c] = (unsigned char)(80 + (i * 3 + j * 5 + c * 17) % 120);
        }
    t->lodThreshold = 0.0025f;
    t->method = 1;
    t->groundTextureSize = 256;
    t->tileCount = 64;
    // A different image for each tile: the first channel is k * 4, at most 252, while the second
    // wraps round, p = 37 giving 259 - 256 = 3.
    for (int k = 0; k < 64; k++) {
        unsigned char* image = MipChainAlloc(64, 64, 4);
        for (int64_t p = 0; p < MipChainPixels(64, 64); p++) {
            image[4 * p] = (unsigned char)(k * 4), image[4 * p + 1] = (unsigned char)(p * 7);
            image[4 * p + 2] = (unsigned char)(255 - k), image[4 * p + 3] = 255;
        }
        t->tileImages[k] = image;
        t->tileImageWidths[k] = t->tileImageHeights[k] = 64;
    }
    int cells = TerrainCellsPerSideFor(9);
    // The remainder keeps each index below tileCount, and neighbouring cells differ, by 3 along a
    // row and 7 between rows (modulo 64).
    for (int r = 0; r < cells; r++)
        for (int c = 0; c < cells; c++)
            t->tileMap[r * cells + c] = (unsigned char)((r * 7 + c * 3) % 64);
    DecalListsCreate(t);
    decalImage.assign((size_t)MipChainPixels(128, 128) * 4, 0);
    // Each fourth byte, the alpha, climbs from 0 to 255 and starts again, so a decal has texels of
    // every opacity to blend.
    for (size_t p = 0; p < decalImage.size(); p++)
        decalImage[p] = (unsigned char)(p % 4 == 3 ? (p / 4) % 256 : p * 13);
    // A grid of 20 by 20: k = 47 is column 7 of row 2, at x = 300, z = 100, turned by 4.7.
    for (int k = 0; k < 400; k++) {
        Decal decal{};
        decal.pixels = decalImage.data();
        decal.width = decal.height = 128;
        decal.x = 20.0f + 40.0f * (float)(k % 20), decal.z = 20.0f + 40.0f * (float)(k / 20);
        decal.size = 12.0f, decal.aspect = 1.5f, decal.angle = 0.1f * (float)k;
        DecalInsert(t, DecalAppend(t, decal, "@bench/decal.png"));
    }
    // Completes the first error pass here, so that it falls in neither benchmark's timed sections.
    TerrainUpdateErrors(t, TerrainErrorBudgetAll);
    return t;
}

void ErrorPassInFrameBudgets(benchmark::State& state)
{
    Terrain* t = BenchField();
    double ours = 0, reference = 0;
    long calls = 0;
    for (auto _ : state) {
        // A new version makes the errors stale and so starts a fresh pass; it is raised again
        // before the reference, which would otherwise find the work already done.
        t->version++;
        ours += SecondsOf([&] {
            // Each call resumes the pass where the budget stopped the last one, until one returns
            // true.
            while (!TerrainUpdateErrors(t, TerrainErrorBudgetFrame))
                calls++;
        });
        t->version++;
        reference += SecondsOf([&] { TerrainUpdateErrors(t, TerrainErrorBudgetAll); });
    }
    state.counters["calls"] = (double)calls / (double)state.iterations();
    ReportRatio(state, ours / (double)state.iterations(), reference / (double)state.iterations(), 1.1);
}
BENCHMARK(ErrorPassInFrameBudgets)->Iterations(5)->Unit(benchmark::kMillisecond);

void ComposeWithSpans(benchmark::State& state)
{
    Terrain* t = BenchField();
    double ours = 0, reference = 0;
    int region = 0;
    for (auto _ : state) {
        // Steps through 16 places, four along x and then the next z: region 6 gives x = 128, z =
        // 64. Fifty iterations visit each at least three times.
        int x = 64 * (region % 4), z = 64 * (region / 4 % 4);
        region++;
        // The flag selects the pixel spans at 1 and the plain loops at 0. Both compose the same
        // place, so only the loops differ, and it is set anew in each iteration.
        MmxAvailable = 1;
        ours += SecondsOf([&] { GroundTextureCompose(t, x, z, 16); });
        benchmark::DoNotOptimize(t->composeBuffer[0]);
        MmxAvailable = 0;
        reference += SecondsOf([&] { GroundTextureCompose(t, x, z, 16); });
        benchmark::DoNotOptimize(t->composeBuffer[0]);
    }
    state.counters["decals"] = t->decalDrawCount;
    // This comparison has no stated goal, hence the 0.
    ReportRatio(state, ours / (double)state.iterations(), reference / (double)state.iterations(), 0);
}
BENCHMARK(ComposeWithSpans)->Iterations(50)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
