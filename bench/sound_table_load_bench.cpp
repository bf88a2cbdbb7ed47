// A sound table of 16 x 16 cells naming 256 distinct sample files, each a
// small gzip member unpacking to the sample file bound (8 MiB, 4 Mi
// samples): the table read from nothing cached, with the sound sample
// budget empty, and with the budget full but for one sample, as a file
// made to leave the least room would. Reported beside the time: what the
// budget holds after the read, and the cells the budget left silent.
#include "bench/bench_folder.h"
#include "common/data_names.h"
#include "common/load_budget.h"
#include "game/sound_table.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <zlib.h>

namespace {

constexpr int Side = 16;

BenchFolder& Folder()
{
    static BenchFolder folder;
    return folder;
}

void WriteZeros(const std::string& path, int64_t bytes)
{
    static const std::string block(1 << 16, '\0');
    gzFile out = gzopen(path.c_str(), "wb9");
    for (int64_t left = bytes; left > 0; left -= (int64_t)block.size())
        gzwrite(out, block.data(), (unsigned)(left < (int64_t)block.size() ? left : (int64_t)block.size()));
    gzclose(out);
}

// The folders and files, made once.
void FilesMake()
{
    static bool made = [] {
        std::filesystem::path data = Folder().path / "user/Trelmo";
        std::filesystem::create_directories(data);
        setenv("ZQ_HOME", Folder().path.c_str(), 1);
        setenv("XDG_DATA_HOME", (Folder() / "user").c_str(), 1);
        std::string text = "SOUNDTABLE 16 16\n";
        for (int r = 0; r < Side; ++r)
            text += std::to_string(1000 + 500 * r) + " ";
        text += "\n";
        for (int c = 0; c < Side; ++c)
            text += std::to_string(c) + " ";
        text += "\n";
        for (int cell = 0; cell < Side * Side; ++cell) {
            std::string name = "s" + std::to_string(cell) + ".raw";
            WriteZeros((data / (name + ".gz")).string(), (int64_t)SampleFileMaxSamples * 2);
            text += "-1 1 @" + name + "\n";
        }
        FILE* out = fopen((data / "t.table").c_str(), "wb");
        fwrite(text.data(), 1, text.size(), out);
        fclose(out);
        DataNamesReset();
        return true;
    }();
    (void)made;
}

void TableRead(benchmark::State& state, int64_t filler)
{
    FilesMake();
    // A player's table, loaded as the race start loads a bike's.
    LoadBudgetOwnerScope riders(LoadOwnerRiders);
    int silent = 0;
    int64_t held = 0;
    for (auto _ : state) {
        SoundTableListFree();
        LoadBudgetCharge(LoadBudgetSoundSamples, LoadOwnerRiders, filler, "filler", 0);
        const SoundTable* table = SoundTableSelect("@t.table");
        if (!table) {
            state.SkipWithError("the table did not load");
            break;
        }
        silent = 0;
        for (int cell = 0; cell < Side * Side; ++cell)
            silent += table->cells[cell].samples == SampleSilence;
        held = LoadBudgetUsed(LoadBudgetSoundSamples, LoadOwnerRiders) - filler;
        LoadBudgetRelease(LoadBudgetSoundSamples, LoadOwnerRiders, filler);
    }
    SoundTableListFree();
    state.counters["held_MiB"] = (double)held / (1 << 20);
    state.counters["silent_cells"] = silent;
}

void BM_TableOf256SamplesAtTheBound(benchmark::State& state) { TableRead(state, 0); }
BENCHMARK(BM_TableOf256SamplesAtTheBound)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TableOf256SamplesTheBudgetFullButForOne(benchmark::State& state)
{
    TableRead(state, LoadBudgetBound(LoadBudgetSoundSamples, LoadOwnerRiders) - 4);
}
BENCHMARK(BM_TableOf256SamplesTheBudgetFullButForOne)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
