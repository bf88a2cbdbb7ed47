// PngRead of a 2048 x 2048 RGBA image, and of a small image behind a flood
// of 100,000 empty private chunks, each beside libpng's simplified
// png_image reader on the same file, in one run. Then PngRead alone of a
// small image behind zTXt chunks: 8 of nearly 1 MiB each, which are all
// kept; 1000 of them, the most libpng keeps; 1000 of 2 MiB each, past
// what one may unpack to.
#include "bench/bench_folder.h"
#include "media/image.h"
#include "tools/image_writers.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <png.h>
#include <string>
#include <vector>
#include <zlib.h>

namespace {

constexpr int Side = 2048;

// The path of the bytes written under name in the benchmark's folder.
std::string BenchWrite(const ByteVector& bytes, const char* name)
{
    static BenchFolder folder;
    std::string path = folder / name;
    if (!WriteBytesFile(bytes, path.c_str()))
        abort();
    return path;
}

// A picture rather than noise: smooth colour fields with grain and an
// alpha mask, compressed the way the generator writes its art.
const std::string& BenchFile()
{
    static std::string path = [] {
        std::vector<uint8_t> pixels((size_t)Side * Side * 4);
        uint32_t grain = 1;
        for (int y = 0; y < Side; y++)
            for (int x = 0; x < Side; x++) {
                grain = grain * 1103515245u + 12345u;
                uint8_t* p = &pixels[((size_t)y * Side + x) * 4];
                int g = (int)(grain >> 28);
                p[0] = (uint8_t)(128 + 100 * std::sin(x * 0.01) + g);
                p[1] = (uint8_t)(128 + 100 * std::sin(y * 0.013) + g);
                p[2] = (uint8_t)((x ^ y) & 255);
                p[3] = (uint8_t)((x + y) % 512 < 256 ? 255 : (x * 7) & 255);
            }
        return BenchWrite(ImageWriterPng(pixels.data(), Side, Side, 4), "bench.png");
    }();
    return path;
}

constexpr int FloodSide = 64;
constexpr int FloodChunks = 100000;

const std::string& FloodFile()
{
    static std::string path = [] {
        std::vector<uint8_t> pixels((size_t)FloodSide * FloodSide * 4);
        for (size_t i = 0; i < pixels.size(); i++)
            pixels[i] = (uint8_t)(i * 7919 >> 3);
        ByteVector plain = ImageWriterPng(pixels.data(), FloodSide, FloodSide, 4);
        const size_t afterHeader = 8 + 25;  // the signature and IHDR
        ByteVector png(plain.begin(), plain.begin() + afterHeader);
        for (int i = 0; i < FloodChunks; i++)
            ImageWriterPngChunk(png, "prVt", {});
        png.insert(png.end(), plain.begin() + afterHeader, plain.end());
        return BenchWrite(png, "flood.png");
    }();
    return path;
}

// A 64 x 64 image behind count zTXt chunks that unpack to bytes each.
std::string TextsFile(int count, size_t bytes, const char* name)
{
    std::vector<uint8_t> pixels((size_t)FloodSide * FloodSide * 4, 0x80);
    ByteVector plain = ImageWriterPng(pixels.data(), FloodSide, FloodSide, 4);
    const std::string text(bytes, 'x');
    ByteVector packed(compressBound((uLong)bytes));
    uLongf packedSize = (uLongf)packed.size();
    if (compress2(packed.data(), &packedSize, (const Bytef*)text.data(), (uLong)bytes, 9) != Z_OK)
        abort();
    // The keyword, its end and the method, then the stream.
    ByteVector data(9 + packedSize, 0);
    memcpy(data.data(), "Comment", 7);
    memcpy(data.data() + 9, packed.data(), packedSize);
    const size_t afterHeader = 8 + 25;
    ByteVector png(plain.begin(), plain.begin() + afterHeader);
    for (int i = 0; i < count; i++)
        ImageWriterPngChunk(png, "zTXt", data);
    png.insert(png.end(), plain.begin() + afterHeader, plain.end());
    return BenchWrite(png, name);
}

const std::string& TextsKeptFile()
{
    static std::string path = TextsFile(8, PngChunkBytesMax - 1024, "texts-kept.png");
    return path;
}

const std::string& TextFloodFile()
{
    static std::string path = TextsFile(PngStoredChunksMax, PngChunkBytesMax - 100, "text-flood.png");
    return path;
}

const std::string& LongTextsFile()
{
    static std::string path = TextsFile(PngStoredChunksMax, 2 * (size_t)PngChunkBytesMax, "long-texts.png");
    return path;
}

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Ours and png_image's seconds per read of the file, summed into the
// state's counters.
void PngReadAgainstPngImage(benchmark::State& state, const std::string& path, int side)
{
    std::vector<uint8_t> theirs((size_t)side * side * 4);
    double ours = 0, reference = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        uint8_t* pixels;
        int w, h, channels;
        char* options;
        if (!PngRead(path.c_str(), &pixels, &w, &h, &channels, &options))
            abort();
        benchmark::DoNotOptimize(pixels[0]);
        free(pixels);
        free(options);
        ours += Seconds(start);

        start = std::chrono::steady_clock::now();
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, path.c_str()))
            abort();
        image.format = PNG_FORMAT_RGBA;
        if (!png_image_finish_read(&image, nullptr, theirs.data(), 0, nullptr))
            abort();
        benchmark::DoNotOptimize(theirs[0]);
        reference += Seconds(start);
    }
    state.counters["ours_ms"] = 1000 * ours / (double)state.iterations();
    state.counters["png_image_ms"] = 1000 * reference / (double)state.iterations();
    // Our time over libpng's; the goal is 1.2 or less. Ours also builds the
    // MIP chain, which png_image does not.
    state.counters["ratio"] = ours / reference;
}

void BM_PngReadAgainstPngImage(benchmark::State& state) { PngReadAgainstPngImage(state, BenchFile(), Side); }
BENCHMARK(BM_PngReadAgainstPngImage)->Unit(benchmark::kMillisecond)->Iterations(8);

// The flood passes through whole: its cost should stay that of its 1.2 MB.
void BM_PngReadChunkFlood(benchmark::State& state) { PngReadAgainstPngImage(state, FloodFile(), FloodSide); }
BENCHMARK(BM_PngReadChunkFlood)->Unit(benchmark::kMillisecond)->Iterations(8);

// Options texts are what these files cost.
void PngReadTexts(benchmark::State& state, const std::string& path)
{
    size_t optionsBytes = 0;
    for (auto _ : state) {
        uint8_t* pixels;
        int w, h, channels;
        char* options;
        if (!PngRead(path.c_str(), &pixels, &w, &h, &channels, &options))
            abort();
        optionsBytes = strlen(options);
        free(pixels);
        free(options);
    }
    state.counters["options_MiB"] = (double)optionsBytes / (1 << 20);
}

void BM_PngReadTextsKept(benchmark::State& state) { PngReadTexts(state, TextsKeptFile()); }
BENCHMARK(BM_PngReadTextsKept)->Unit(benchmark::kMillisecond)->Iterations(8);

void BM_PngReadTextFlood(benchmark::State& state) { PngReadTexts(state, TextFloodFile()); }
BENCHMARK(BM_PngReadTextFlood)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_PngReadLongTexts(benchmark::State& state) { PngReadTexts(state, LongTextsFile()); }
BENCHMARK(BM_PngReadLongTexts)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    remove(BenchFile().c_str());
    remove(FloodFile().c_str());
    remove(TextsKeptFile().c_str());
    remove(TextFloodFile().c_str());
    remove(LongTextsFile().c_str());
    return 0;
}
