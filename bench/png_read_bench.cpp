// PngRead of a 2048 x 2048 RGBA image beside libpng's simplified png_image
// reader on the same file, in one run.
#include "bench/bench_folder.h"
#include "media/image.h"
#include "tools/image_writers.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <png.h>
#include <string>
#include <vector>

namespace {

constexpr int Side = 2048;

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
        ByteVector png = ImageWriterPng(pixels.data(), Side, Side, 4);
        static BenchFolder folder;
        std::string name = folder / "bench.png";
        if (!WriteBytesFile(png, name.c_str()))
            abort();
        return name;
    }();
    return path;
}

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_PngReadAgainstPngImage(benchmark::State& state)
{
    const std::string& path = BenchFile();
    std::vector<uint8_t> theirs((size_t)Side * Side * 4);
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
BENCHMARK(BM_PngReadAgainstPngImage)->Unit(benchmark::kMillisecond)->Iterations(8);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    remove(BenchFile().c_str());
    return 0;
}
