// TerrainLoad of the largest terrain its bounds let in, from files of a few
// bytes: size exponent 12 (8193 x 8193 samples) with a raw height header
// and no samples, once with text shading and shadows that are headers
// alone, once with a predictive shading header and no shadows; both load,
// the text samples past the end read as -1, the predictive bytes as 255.
//
// Then a small terrain (n = 7) with hostile "decals": the 200,000 decals of
// size 600 of a small gzip member (the area bound stops the read after
// eleven), as many decals of a square foot as one file gives, all in one
// bucket, and a file of them at the decals' byte bound (the count stops its
// read). The counter "decals" is the count read.
#include "bench/bench_folder.h"
#include "common/data_names.h"
#include "terrain/decals.h"
#include "terrain/terrain.h"
#include "terrain/terrain_files.h"
#include "terrain/track_file_bounds.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <zlib.h>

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

// A terrain of n = 7, spacing 2, in full light.
void SmallTrack(const char* track)
{
    TrackWrite(track, "terrain.hf", "7 2 0 100\n:");
    TrackWrite(track, "texturelist", "dirt.png\n");
    TrackWrite(track, "tilemap", "");
    TrackWrite(track, "shading.ppm", "P3 257 257 255\n");
}

// Whole lines within bytes.
std::string Repeated(const std::string& line, int64_t bytes)
{
    std::string text;
    text.reserve((size_t)bytes);
    while ((int64_t)(text.size() + line.size()) <= bytes)
        text += line;
    return text;
}

// The counter "loaded" is TerrainLoad's result, "decals" the count read.
void Load(benchmark::State& state, const char* folder)
{
    int ok = 0, decals = 0;
    for (auto _ : state) {
        ok = TerrainLoad(ActiveTerrain, folder, 1);
        decals = ActiveTerrain->decals.count;
        TerrainFree(ActiveTerrain);
    }
    state.counters["loaded"] = ok;
    state.counters["decals"] = decals;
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

void BM_GzipOfLargeDecals(benchmark::State& state)
{
    SmallTrack("large");
    std::string text = Repeated("[100 100] 0 600 1 @a.png\n", 200000 * 25);
    std::string gzip((size_t)compressBound((uLong)text.size()) + 32, '\0');
    z_stream z{};
    if (deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        abort();
    z.next_in = (Bytef*)text.data(), z.avail_in = (uInt)text.size();
    z.next_out = (Bytef*)gzip.data(), z.avail_out = (uInt)gzip.size();
    if (deflate(&z, Z_FINISH) != Z_STREAM_END)
        abort();
    gzip.resize(z.total_out);
    deflateEnd(&z);
    TrackWrite("large", "decals.gz", gzip);
    Load(state, "@large");
}
BENCHMARK(BM_GzipOfLargeDecals)->Unit(benchmark::kMillisecond)->Iterations(3);

const std::string SmallDecal = "[10 10] 0 1 1 @a.png\n";

void SmallDecals(benchmark::State& state, const char* track, int64_t bytes)
{
    SmallTrack(track);
    TrackWrite(track, "decals", Repeated(SmallDecal, bytes));
    Load(state, (std::string("@") + track).c_str());
}

void BM_SmallDecalsAtTheirCount(benchmark::State& state)
{
    SmallDecals(state, "count", (int64_t)SmallDecal.size() * DecalFileMax);
}
BENCHMARK(BM_SmallDecalsAtTheirCount)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SmallDecalsAtTheByteBound(benchmark::State& state)
{
    SmallDecals(state, "bytes", TrackFileBytesMax("decals"));
}
BENCHMARK(BM_SmallDecalsAtTheByteBound)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
