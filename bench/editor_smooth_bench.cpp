// One Smooth application of the editor (Strength 5, so a disc of radius 32
// samples, and Radius 128 pixels) on the generated "ravorireve", against a
// direct mean over the same discs (goal: a ratio of at most 0.25).
#include "bench/bench_ratio.h"
#include "common/data_file.h"
#include "editor/editor.h"
#include "editor/editor_panel.h"
#include "editor/editor_tools.h"
#include "media/image.h"
#include "terrain/terrain.h"
#include "track/scene_reads.h"
#include "ui/menu_state.h"

#include <benchmark/benchmark.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// The track's heights from its files in the build's own data.
Terrain* Ravorireve()
{
    // Google Benchmark may call the benchmark function several times, so a field that already has
    // heights is returned as it is, with the editor still open from the first call.
    Terrain* t = ActiveTerrain;
    if (t->heights)
        return t;
    int n = 0;
    float spacing = 0, low = 0, high = 0;
    DataFileHolder header(DataFileOpen("@ravorireve/terrain.hf", "rb"));
    uint16_t* samples = nullptr;
    int width = 0, height = 0;
    // The tests run left to right: the header must yield all four values before the field is
    // allocated from n and spacing, and the image is read last.
    if (!header || DataFileScanf(header.get(), "%d %f %f %f ", &n, &spacing, &low, &high) != 4 ||
        !TerrainAllocate(t, n, spacing) || !PngReadGray16("@ravorireve/terrain.png", &samples, &width, &height))
        abort();
    int s = t->samplesPerSide;
    // Maps 0..65535 linearly onto low..high, so with 0 and 100 a sample of 13107 gives 20. Past
    // the image's edge its last row or column is repeated.
    for (int j = 0; j < s; ++j)
        for (int i = 0; i < s; ++i)
            t->heights[j * s + i] =
                low + (float)samples[std::min(j, height - 1) * width + std::min(i, width - 1)] * (high - low) / 65535;
    free(samples);
    FrameWidth = 800;
    FrameHeight = 600;
    MouseX = 400;
    MouseY = 300;
    EditorOpen(nullptr, t);
    EditorModeSet(EditorSmooth);
    // DirectMeans has the matching disc radius of 32 written in, so a change of strength needs a
    // change there too; the brush radius it reads from the panel.
    EditorPanel.strength.value = 5;
    EditorPanel.radius.value = 128;
    EditorPanel.focus.value = 1;
    return t;
}

// The same discs summed sample by sample.
float DirectMeans(const Terrain* t, const float c[2])
{
    int s = t->samplesPerSide, r = 32;
    float radius = (float)EditorPanel.radius.value * EditorPixelSize();
    float sp = t->spacing, total = 0;
    // Reads the stroke's base, which the results never overwrite. Clamping repeats the border
    // samples, so a disc at the edge averages as many values as one inside.
    auto base = [&](int x, int z) { return Editor.strokeBase[std::clamp(z, 0, s - 1) * s + std::clamp(x, 0, s - 1)]; };
    // The square round the brush, rounded outwards and cut to the field; the distance test below
    // drops its corners.
    for (int iz = std::max(0, (int)std::floor((c[1] - radius) / sp)); iz <= std::min(s - 1, (int)std::ceil((c[1] + radius) / sp)); ++iz)
        for (int ix = std::max(0, (int)std::floor((c[0] - radius) / sp)); ix <= std::min(s - 1, (int)std::ceil((c[0] + radius) / sp)); ++ix) {
            if (std::hypot(c[0] - (float)ix * sp, c[1] - (float)iz * sp) >= radius)
                continue;
            float sum = 0;
            int count = 0;
            for (int dz = -(r - 1); dz < r; ++dz) {
                // Half the width of the disc's row: at dz 0 it is 32, giving 65 samples; at dz 31
                // it is the root of 63 cut to 7, giving 15.
                int hw = (int)std::sqrt((double)r * r - (double)dz * dz);
                for (int x = ix - hw; x <= ix + hw; ++x, ++count)
                    sum += base(x, iz + dz);
            }
            total += sum / (float)count;
        }
    return total;
}

void BenchSmooth(benchmark::State& state)
{
    Terrain* t = Ravorireve();
    size_t bytes = (size_t)t->samplesPerSide * (size_t)t->samplesPerSide * sizeof(float);
    float c[2];
    EditorCursor(c);
    double ours = 0, reference = 0;
    for (auto _ : state) {
        // Puts the unsmoothed heights back outside both timed sections, so that no application
        // starts from an already smoothed field.
        memcpy(t->heights, Editor.strokeBase, bytes);
        ours += SecondsOf([&] { EditorBrushApply(c); });
        reference += SecondsOf([&] { benchmark::DoNotOptimize(DirectMeans(t, c)); });
    }
    double count = (double)state.iterations();
    ReportRatio(state, ours / count, reference / count, 0.25);
}
BENCHMARK(BenchSmooth)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
