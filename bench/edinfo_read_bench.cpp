// EdinfoRead of files of the shortest gradient lines, each with one point,
// at half and at the whole of the edinfo bound (64 MiB, some 1.7 million
// gradients): time and the bytes held should both double, not more. The
// counter "held" is the allocator's bytes in use after the read.
#include "bench/bench_folder.h"
#include "editor/editor.h"
#include "editor/gradient.h"
#include "terrain/terrain.h"
#include "terrain/track_file_bounds.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <string>

namespace {

const BenchFolder& Folder()
{
    static BenchFolder folder;
    return folder;
}

// A file of whole records within bytes.
std::string EdinfoWriteBytes(int64_t bytes, const char* name)
{
    const std::string record = "add_gradient 0 0 1 0\nadd_point 0 0.5 2\n";
    std::string text;
    while ((int64_t)(text.size() + record.size()) <= bytes)
        text += record;
    std::string path = Folder() / name;
    FILE* out = fopen(path.c_str(), "wb");
    if (!out || fwrite(text.data(), 1, text.size(), out) != text.size() || fclose(out) != 0)
        abort();
    return path;
}

void Read(benchmark::State& state, const std::string& path)
{
    Terrain* t = ActiveTerrain;
    if (!t->heights && !TerrainAllocate(t, 3, 1.0f))
        abort();
    size_t held = 0;
    for (auto _ : state) {
        state.PauseTiming();
        EditorOpen(nullptr, t);
        size_t before = mallinfo2().uordblks;
        state.ResumeTiming();
        EdinfoRead(path.c_str());
        state.PauseTiming();
        held = mallinfo2().uordblks - before;
        state.counters["gradients"] = Editor.gradients.count;
        EditorClose();
        state.ResumeTiming();
    }
    state.counters["held"] = (double)held;
}

void BM_EdinfoHalfBound(benchmark::State& state)
{
    static std::string path = EdinfoWriteBytes(TrackFileBytesMax("edinfo") / 2, "half");
    Read(state, path);
}
BENCHMARK(BM_EdinfoHalfBound)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_EdinfoAtBound(benchmark::State& state)
{
    static std::string path = EdinfoWriteBytes(TrackFileBytesMax("edinfo"), "whole");
    Read(state, path);
}
BENCHMARK(BM_EdinfoAtBound)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

BENCHMARK_MAIN();
