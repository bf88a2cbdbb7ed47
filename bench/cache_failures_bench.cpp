// A damaged file named many times in one load, as a track's billboards and
// statues name one texture, model and shape: each iteration starts a new
// generation and asks for the name Requests times through its cache.
// - a model of 255 parts of 1,000 vertices, its last part damaged;
// - a shape of 4,095 spheres and 4 MiB of text, its last sphere short;
// - a 4096 x 4096 RGBA PNG of zeros cut short in its last rows, as an image.
// Then 65,536 distinct damaged images, each asked for twice in one
// generation, as the billboards of a track at their record bound may name
// them: the failures are found by hash, not by a walk of the others.
#include "bench/bench_folder.h"
#include "media/model.h"
#include "media/shapes.h"
#include "media/texture.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>
#include <zlib.h>

namespace {

constexpr int Requests = 64;

BenchFolder& Folder()
{
    static BenchFolder folder;
    return folder;
}

std::string WriteGzip(const char* name, const std::string& text)
{
    std::string path = Folder() / name;
    gzFile out = gzopen((path + ".gz").c_str(), "wb1");
    gzwrite(out, text.data(), (unsigned)text.size());
    gzclose(out);
    return path;
}

std::string Chunk(const char* type, const std::string& data)
{
    std::string chunk;
    for (int shift = 24; shift >= 0; shift -= 8)
        chunk += (char)(data.size() >> shift);
    std::string body = type + data;
    uLong crc = crc32(0, (const Bytef*)body.data(), (uInt)body.size());
    chunk += body;
    for (int shift = 24; shift >= 0; shift -= 8)
        chunk += (char)(crc >> shift);
    return chunk;
}

std::string WriteCutPng(const char* name, int side)
{
    std::string raw((size_t)side * (1 + (size_t)side * 4), '\0');
    uLongf packedBytes = compressBound((uLong)raw.size());
    std::string packed(packedBytes, '\0');
    compress2((Bytef*)packed.data(), &packedBytes, (const Bytef*)raw.data(), (uLong)raw.size(), 9);
    packed.resize(packedBytes);
    std::string header;
    for (int value : {side, side})
        for (int shift = 24; shift >= 0; shift -= 8)
            header += (char)(value >> shift);
    header += std::string("\x08\x06\0\0\0", 5);
    std::string png = "\x89PNG\r\n\x1a\n" + Chunk("IHDR", header) + Chunk("IDAT", packed);
    png.resize(png.size() - packed.size() / 32);  // the last rows and the end are missing
    std::string path = Folder() / name;
    FILE* out = fopen(path.c_str(), "wb");
    fwrite(png.data(), 1, png.size(), out);
    fclose(out);
    return path;
}

// Each iteration a new generation of the cache, then the name asked for.
template <typename Request>
void RequestedOften(benchmark::State& state, int* generation, const std::string& name, Request request)
{
    for (auto _ : state) {
        ++*generation;
        for (int i = 0; i < Requests; ++i)
            request(name.c_str());
    }
}

void BM_DamagedModelNamedOften(benchmark::State& state)
{
    std::string part = "10 1 1 1 1 1000 2000\n";
    for (int v = 0; v < 1000; ++v)
        part += "0 0 0 0 0 1 0 0\n";
    for (int t = 0; t < 2000; ++t)
        part += "0 1 2\n";
    std::string text = "KW1\n";
    for (int p = 0; p < 255; ++p)
        text += part;
    text += "10 1 1 1 1 1 1\n0 0 0 0 0 1 0 0\n0 0 7\n";
    RequestedOften(state, &ModelCache.generation, WriteGzip("model.kw", text),
                   [](const char* name) { benchmark::DoNotOptimize(ModelLoad(name)); });
}
BENCHMARK(BM_DamagedModelNamedOften)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DamagedShapeNamedOften(benchmark::State& state)
{
    std::string text = "4096\n";
    for (int s = 0; s < 4095; ++s)
        text += "0 0 0 0.5 1 3000 300\n";
    text.resize((size_t)ShapeFileBytesMax - 32, ' ');
    text += "0 0 0 0.5 1 3000\n";
    RequestedOften(state, &ModelCache.generation, WriteGzip("shape.shp", text),
                   [](const char* name) { benchmark::DoNotOptimize(ShapeFileLoad(name)); });
}
BENCHMARK(BM_DamagedShapeNamedOften)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DamagedImageNamedOften(benchmark::State& state)
{
    RequestedOften(state, &TextureTable.generation, WriteCutPng("image.png", 4096), [](const char* name) {
        uint8_t* pixels = nullptr;
        int width = 0, height = 0;
        benchmark::DoNotOptimize(ImageLoad(name, &pixels, &width, &height));
    });
}
BENCHMARK(BM_DamagedImageNamedOften)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DistinctDamagedImagesNamedTwice(benchmark::State& state)
{
    constexpr int Files = 65536;
    std::filesystem::create_directory(Folder() / "damaged");
    std::vector<std::string> names;
    for (int i = 0; i < Files; ++i) {
        names.push_back(Folder() / ("damaged/" + std::to_string(i) + ".ppm").c_str());
        FILE* out = fopen(names.back().c_str(), "wb");
        fputs("P6 x 1 255\n", out);
        fclose(out);
    }
    for (auto _ : state) {
        ++TextureTable.generation;
        for (int ask = 0; ask < 2; ++ask)
            for (const std::string& name : names) {
                uint8_t* pixels = nullptr;
                int width = 0, height = 0;
                benchmark::DoNotOptimize(ImageLoad(name.c_str(), &pixels, &width, &height));
            }
    }
}
BENCHMARK(BM_DistinctDamagedImagesNamedTwice)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
