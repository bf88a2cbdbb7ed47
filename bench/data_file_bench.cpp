// DataFile against the C library and zlib on the same files, each as a
// ratio in one run: scanf "%f" over 50 MB of numbers (goal: at most 1.0
// times fscanf), a 100 MB gzip member (goal: at most 1.2 times gzread),
// and the data index over 20,000 loose files and a 5,000-member archive.
#include "bench/bench_folder.h"
#include "bench/bench_ratio.h"
#include "common/data_file.h"
#include "common/data_names.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <zlib.h>

namespace {

// Each benchmark writes its own input into a fresh folder before the timed loop, so making the
// files costs nothing in the result. The two reading benchmarks then time DataFile and its
// reference one after the other in each iteration, opening included, and hand both averages to
// ReportRatio. IndexBuild has no reference: it points the data folders at its own files through
// the environment and times the rebuild alone.
void ScanfAgainstFscanf(benchmark::State& state)
{
    BenchFolder folder;
    std::string path = folder / "numbers.txt";
    {
        FILE* out = fopen(path.c_str(), "wb");
        std::mt19937 random(5);
        long written = 0;
        while (written < 50L * 1000 * 1000)
            written += fprintf(out, "%d.%04u%s", (int)(random() % 20001) - 10000, (unsigned)(random() % 10000),
                               random() % 8 ? " " : "\n");
        fclose(out);
    }
    double ours = 0, theirs = 0;
    float sumOurs = 0, sumTheirs = 0;
    for (auto _ : state) {
        ours += SecondsOf([&] {
            DataFileHolder stream(DataFileOpen(path.c_str(), "rb"));
            float value;
            while (DataFileScanf(stream.get(), "%f", &value) == 1)
                sumOurs += value;
        });
        theirs += SecondsOf([&] {
            FILE* file = fopen(path.c_str(), "rb");
            float value;
            while (fscanf(file, "%f", &value) == 1)
                sumTheirs += value;
            fclose(file);
        });
    }
    benchmark::DoNotOptimize(sumOurs + sumTheirs);
    ReportRatio(state, ours / (double)state.iterations(), theirs / (double)state.iterations(), 1.0);
}
BENCHMARK(ScanfAgainstFscanf)->Iterations(2)->Unit(benchmark::kSecond);

// Both sides read the same compressed file through one shared buffer, so chunk size can't favour
// either. The totals count decoded bytes and are compared after the loop.
void GzipAgainstGzread(benchmark::State& state)
{
    BenchFolder folder;
    std::string path = folder / "member.bin.gz";
    {
        gzFile out = gzopen(path.c_str(), "wb6");
        std::mt19937 random(9);
        static const char* words[] = {"berm ", "whoop ", "holeshot ", "roost\n", "tabletop ", "rut "};
        std::string block;
        // Counts bytes before compression and stops with the first block that reaches 100,000,000,
        // so the file on disk is smaller than that.
        for (long written = 0; written < 100L * 1000 * 1000; written += (long)block.size()) {
            block.clear();
            for (int i = 0; i < 4096; ++i)
                block += words[random() % 6];
            // A random number ends each block of words, so the text isn't built from the six words
            // alone.
            block += std::to_string(random());
            gzwrite(out, block.data(), (unsigned)block.size());
        }
        gzclose(out);
    }
    static char buffer[65536];
    double ours = 0, theirs = 0;
    long totalOurs = 0, totalTheirs = 0;
    for (auto _ : state) {
        ours += SecondsOf([&] {
            // The name without ".gz" finds the member and decodes it.
            DataFileHolder stream(DataFileOpen((folder / "member.bin").c_str(), "rb"));
            int got;
            while ((got = DataFileRead(stream.get(), buffer, sizeof buffer)) > 0)
                totalOurs += got;
        });
        theirs += SecondsOf([&] {
            gzFile in = gzopen(path.c_str(), "rb");
            int got;
            // gzread gives 0 at the end and a negative value on an error; either ends the loop,
            // and a read cut short shows up as a smaller total.
            while ((got = gzread(in, buffer, sizeof buffer)) > 0)
                totalTheirs += got;
            gzclose(in);
        });
    }
    // Compares lengths only, not the decoded bytes.
    if (totalOurs != totalTheirs)
        state.SkipWithError("the two reads differ in length");
    // The goal of 1.2 is reported as a counter beside the ratio; exceeding it doesn't fail the
    // run.
    ReportRatio(state, ours / (double)state.iterations(), theirs / (double)state.iterations(), 1.2);
}
BENCHMARK(GzipAgainstGzread)->Iterations(3)->Unit(benchmark::kSecond);

// The 100 folders of 200 files make the 20,000 loose files, spread over two trees: home holds the
// data and user stays empty.
void IndexBuild(benchmark::State& state)
{
    BenchFolder user, home;
    for (int f = 0; f < 100; ++f) {
        std::filesystem::path sub = home.path / ("folder" + std::to_string(f));
        std::filesystem::create_directories(sub);
        for (int i = 0; i < 200; ++i) {
            FILE* out = fopen((sub / ("file" + std::to_string(i) + ".txt")).c_str(), "wb");
            fputs("x", out);
            fclose(out);
        }
    }
    {
        std::string directory, bytes;
        for (int i = 0; i < 5000; ++i) {
            // Each directory line gives a member's size and name; the 4 must match the length of
            // "data" appended below.
            directory += "4 archive/member" + std::to_string(i) + ".bin\n";
            bytes += "data";
        }
        FILE* out = fopen((home / "zzzz.qrb").c_str(), "wb");
        // A line with "-" ends the directory, and the members' bytes follow in the same order.
        fputs((directory + "-\n" + bytes).c_str(), out);
        fclose(out);
    }
    // Both variables are set before the first reset and build, so the index is made from these
    // folders and not from the player's own.
    setenv("XDG_DATA_HOME", user.path.c_str(), 1);
    setenv("ZQ_HOME", home.path.c_str(), 1);
    int entries = 0;
    for (auto _ : state) {
        // Drops the previous iteration's index, so each pass times a build from nothing.
        DataNamesReset();
        DataIndexBuild();
        entries = DataIndexCount();
    }
    // The folders are deleted when the function returns, so the index naming their files is
    // dropped first.
    DataNamesReset();
    state.counters["entries"] = entries;
}
BENCHMARK(IndexBuild)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
