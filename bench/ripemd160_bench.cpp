// RIPEMD-160 throughput over 64 MiB, ours beside OpenSSL's in one run.
#include "common/ripemd160.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <openssl/ripemd.h>
#include <vector>

namespace {

constexpr size_t BenchBytes = 64u << 20;

const std::vector<unsigned char>& BenchInput()
{
    // Filled once, on the first call, from a fixed seed, so both hashes and every run read the
    // same bytes.
    static std::vector<unsigned char> input = [] {
        std::vector<unsigned char> v(BenchBytes);
        uint32_t x = 12345;
        for (unsigned char& b : v) {
            x = x * 1103515245u + 12345u;
            // The low bits of a generator like this repeat after short periods, so the byte is
            // taken from bits 16 to 23.
            b = (unsigned char)(x >> 16);
        }
        return v;
    }();
    return input;
}

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_Ripemd160AgainstOpenSsl(benchmark::State& state)
{
    // Fetched ahead of the loop, so building the 64 MiB falls outside both timings.
    const auto& input = BenchInput();
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        // Each pass times the two hashes one after the other over the same buffer. The benchmark's
        // own time covers both together, so only the counters tell them apart.
        auto start = std::chrono::steady_clock::now();
        Ripemd160Context context;
        Ripemd160Init(&context);
        Ripemd160Update(&context, input.data(), input.size());
        Ripemd160Final(&context);
        benchmark::DoNotOptimize(context.digest);
        ours += Seconds(start);

        start = std::chrono::steady_clock::now();
        RIPEMD160_CTX reference;
        unsigned char digest[20];
        RIPEMD160_Init(&reference);
        RIPEMD160_Update(&reference, input.data(), input.size());
        RIPEMD160_Final(digest, &reference);
        benchmark::DoNotOptimize(digest);
        theirs += Seconds(start);
    }
    // Decimal megabytes, not MiB: five passes of 67,108,864 bytes make about 335.5.
    double megabytes = (double)state.iterations() * BenchBytes / 1e6;
    state.counters["ours_MBps"] = megabytes / ours;
    state.counters["openssl_MBps"] = megabytes / theirs;
    // Our throughput as a share of OpenSSL's; the goal is 0.8 or more.
    state.counters["ratio"] = theirs / ours;
}
BENCHMARK(BM_Ripemd160AgainstOpenSsl)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
