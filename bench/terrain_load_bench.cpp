// TerrainLoad of the largest terrain its bounds let in, from files of a few
// bytes: size exponent 12 (8193 x 8193 samples) with a raw height header
// and no samples, once with text shading and shadows that are headers
// alone, once with a predictive shading header (every byte past the end
// reads as 255) and no shadows, which loads.
#include "bench/bench_folder.h"
#include "common/data_names.h"
#include "terrain/terrain.h"
#include "terrain/terrain_files.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct BenchUser {
    BenchFolder user, home;
    BenchUser()
    {
        setenv("XDG_DATA_HOME", user.path.c_str(), 1);
        setenv("ZQ_HOME", home.path.c_str(), 1);
        DataNamesReset();
    }
};

void TrackWrite(const char* track, const char* name, const std::string& bytes)
{
    static BenchUser folders;
    std::filesystem::path folder = folders.user.path / "Trelmo" / track;
    std::filesystem::create_directories(folder);
    FILE* out = fopen((folder / name).c_str(), "wb");
    if (!out || fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() || fclose(out) != 0)
        abort();
}

void LargestTrack(const char* track)
{
    TrackWrite(track, "terrain.hf", "12 1 0 100\n:");
    TrackWrite(track, "texturelist", "dirt.png\n");
    TrackWrite(track, "tilemap", "");
}

// The counter "loaded" is TerrainLoad's result.
void Load(benchmark::State& state, const char* folder)
{
    int ok = 0;
    for (auto _ : state) {
        ok = TerrainLoad(ActiveTerrain, folder, 1);
        TerrainFree(ActiveTerrain);
    }
    state.counters["loaded"] = ok;
}

void BM_TextShadingAndShadowsHeaderOnly(benchmark::State& state)
{
    LargestTrack("text");
    TrackWrite("text", "shadingx2.ppm", "P3 8193 8193 255\n");
    TrackWrite("text", "shadows.pgm", "P2 8193 8193 255\n");
    Load(state, "@text");
}
BENCHMARK(BM_TextShadingAndShadowsHeaderOnly)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PredictiveShadingHeaderOnly(benchmark::State& state)
{
    LargestTrack("pred");
    TrackWrite("pred", "shadingx2.ppm", "R6 8193 8193 ");
    Load(state, "@pred");
}
BENCHMARK(BM_PredictiveShadingHeaderOnly)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

BENCHMARK_MAIN();
