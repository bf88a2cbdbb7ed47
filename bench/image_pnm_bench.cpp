// The text and predictive image readers on the largest files their size
// bounds let in: a 4096 x 4096 header with no samples (text and
// predictive), the same header before a byte no sample can start with,
// and, for scale, a valid 1024 x 1024 text image (about 12 MB).
#include "bench/bench_folder.h"
#include "common/data_file.h"
#include "media/image.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const BenchFolder& Folder()
{
    static BenchFolder folder;
    return folder;
}

std::string BenchWrite(const std::string& bytes, const char* name)
{
    std::string path = Folder() / name;
    FILE* out = fopen(path.c_str(), "wb");
    if (!out || fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() || fclose(out) != 0)
        abort();
    return path;
}

std::string ValidText()
{
    std::string bytes = "P3\n1024 1024\n255\n";
    for (unsigned k = 0; k < 1024 * 1024 * 3; k++)
        bytes += std::to_string(k * 7919u % 256) + (k % 12 == 11 ? "\n" : " ");
    return bytes;
}

// ImageReadRgb of the file at path; the counter "loaded" is its result.
void ReadRgb(benchmark::State& state, const std::string& path)
{
    int ok = 0;
    for (auto _ : state) {
        DataFileHolder file(DataFileOpen(path.c_str(), "rb"));
        uint8_t* pixels = nullptr;
        int w = 0, h = 0;
        ok = ImageReadRgb(file.get(), &pixels, &w, &h);
        free(pixels);
    }
    state.counters["loaded"] = ok;
}

void BM_TextHeaderOnly(benchmark::State& state)
{
    static std::string path = BenchWrite("P3 4096 4096 255\n", "header.ppm");
    ReadRgb(state, path);
}
BENCHMARK(BM_TextHeaderOnly)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_TextUnreadableSamples(benchmark::State& state)
{
    static std::string path = BenchWrite("P3 4096 4096 255\nx", "stuck.ppm");
    ReadRgb(state, path);
}
BENCHMARK(BM_TextUnreadableSamples)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PredictiveHeaderOnly(benchmark::State& state)
{
    static std::string path = BenchWrite("R6 4096 4096 ", "header.r6");
    ReadRgb(state, path);
}
BENCHMARK(BM_PredictiveHeaderOnly)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_TextValid1024(benchmark::State& state)
{
    static std::string path = BenchWrite(ValidText(), "valid.ppm");
    ReadRgb(state, path);
}
BENCHMARK(BM_TextValid1024)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
