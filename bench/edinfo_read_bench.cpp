// EdinfoRead of files of the shortest records (a gradient line and its one
// point, 39 bytes): 32k to 256k of them, where time and the bytes held
// should double with the count, not more; then files of half and the whole
// of the edinfo bound, whose reads stop at the most the save could write
// back within the bound (some 2.1 million records), so both cost the same.
// The counter "held" is the allocator's bytes in use after the read.
#include "bench/bench_folder.h"
#include "editor/editor.h"
#include "editor/gradient.h"
#include "terrain/terrain.h"
#include "terrain/track_file_bounds.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <malloc.h>
#include <map>
#include <string>

namespace {

const std::string Record = "add_gradient 0 0 1 0\nadd_point 0 0.5 2\n";

const BenchFolder& Folder()
{
    static BenchFolder folder;
    return folder;
}

// An "edinfo" (its name picks its bound) of count records in folder,
// written a block at a time: the largest is hundreds of megabytes.
std::string EdinfoWriteRecords(int64_t count, const std::string& folder)
{
    constexpr int64_t BlockRecords = 1 << 14;
    std::string block;
    for (int64_t i = 0; i < BlockRecords; ++i)
        block += Record;
    std::filesystem::create_directory(Folder().path / folder);
    std::string path = (Folder().path / folder / "edinfo").string();
    FILE* out = fopen(path.c_str(), "wb");
    if (!out)
        abort();
    for (int64_t left = count; left > 0; left -= BlockRecords) {
        size_t bytes = (size_t)(left < BlockRecords ? left : BlockRecords) * Record.size();
        if (fwrite(block.data(), 1, bytes, out) != bytes)
            abort();
    }
    if (fclose(out) != 0)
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

void BM_EdinfoRecords(benchmark::State& state)
{
    static std::map<int64_t, std::string> paths;
    int64_t count = state.range(0);
    if (!paths.count(count))
        paths[count] = EdinfoWriteRecords(count, "records" + std::to_string(count));
    Read(state, paths[count]);
}
BENCHMARK(BM_EdinfoRecords)->RangeMultiplier(2)->Range(1 << 15, 1 << 18)->Unit(benchmark::kMillisecond);

void BM_EdinfoHalfBound(benchmark::State& state)
{
    static std::string path =
        EdinfoWriteRecords(TrackFileBytesMax("edinfo") / 2 / (int64_t)Record.size(), "half");
    Read(state, path);
}
BENCHMARK(BM_EdinfoHalfBound)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_EdinfoAtBound(benchmark::State& state)
{
    static std::string path = EdinfoWriteRecords(TrackFileBytesMax("edinfo") / (int64_t)Record.size(), "whole");
    Read(state, path);
}
BENCHMARK(BM_EdinfoAtBound)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

BENCHMARK_MAIN();
