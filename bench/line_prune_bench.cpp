// The racing lines of "ravorireve" at the bounds: the prune of a first-lap
// section holding the most points a file may give, 45 lines of 888, laid
// out three ways (on one straight, every box test failing; all at one
// spot; 45 wavy lanes side by side), none crossing another, so every pair
// of lines is tested in full; and the load of that many points as the
// writer writes them, and padded with spaces to the byte bound. Counter
// "left": the lines the prune leaves.
#include "bench/bench_folder.h"
#include "common/data_names.h"
#include "common/memory.h"
#include "robots/line_memory.h"
#include "terrain/terrain_values.h"
#include "track/timing_gates.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int PointsPerLine = LinePointsPerFileMax / LineSlotsPerSection;
char Folder[] = "ravorireve";

enum Layout : int { OneStraight, OneSpot, Lanes };

// The default track's store from the archive beside the program, its
// files written to and read from a fresh per-user folder; 0 without it.
bool StoreReady()
{
    static BenchFolder user;
    static bool ready = [] {
        setenv("XDG_DATA_HOME", user.path.c_str(), 1);
        DataNamesReset();
        TrackName.folder = Folder;
        TimingGatesRead("@ravorireve/timing_gates");
        return LineMemoryExists() && TimingGates.firstLapGates > 0;
    }();
    return ready;
}

LinePoint PointOf(Layout layout, int line, int k)
{
    // Coordinates of five digits, as wide as the writer's for a long track.
    uint32_t hash = (uint32_t)(line * 7919 + k) * 2654435761u;
    switch (layout) {
    case OneStraight:
        return {(float)(hash % 40000) + 0.25f, 12.5f, 10000.5f, 55.125f, 0.0625f};
    case OneSpot:
        return {0, 0, 0, 0, 0};
    case Lanes:
        break;
    }
    return {10000.0f + 10.0f * (float)line + 3.0f * std::sin((float)k * 0.1f), 12.5f, 10000.0f + 2.5f * (float)k,
            55.125f, 0.0625f};
}

// Section 0 full: 45 lines of the layout, the later ones a little slower.
void StoreFill(Layout layout)
{
    LineMemoryClear();
    LineSlot* slots = LineSectionSlots(0);
    for (int i = 0; i < LineSlotsPerSection; ++i) {
        LineSlot& slot = slots[i];
        slot.points = (LinePoint*)MustMalloc(sizeof(LinePoint) * PointsPerLine);
        for (int k = 0; k < PointsPerLine; ++k)
            slot.points[k] = PointOf(layout, i, k);
        slot.count = PointsPerLine;
        slot.learnTime = 2000 + i;
        slot.learnTime2 = 4000 + i;
    }
}

int UsedInSection0()
{
    int used = 0;
    for (int i = 0; i < LineSlotsPerSection; ++i)
        used += LineSectionSlots(0)[i].count > 0;
    return used;
}

void BenchPrune(benchmark::State& state)
{
    if (!StoreReady()) {
        state.SkipWithError("no store for ravorireve");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        StoreFill((Layout)state.range(0));
        state.ResumeTiming();
        LineMemoryPrune();
    }
    state.counters["left"] = UsedInSection0();
}

std::string ExpertFile()
{
    return std::string(getenv("XDG_DATA_HOME")) + "/Trelmo/ravorireve/" + LineSkillFileNames[2];
}

// The store of one straight written by the game's writer; padded, every
// line break followed by spaces until the file all but reaches the bound.
void FileWrite(bool padded)
{
    StoreFill(OneStraight);
    RacingLinesWrite(LineSkillFileNames[2], 1);
    if (!padded)
        return;
    std::ifstream in(ExpertFile());
    std::stringstream text;
    text << in.rdbuf();
    std::string written = text.str();
    size_t breaks = (size_t)std::count(written.begin(), written.end(), '\n');
    std::string pad(((size_t)LineFileBytesMax - written.size()) / breaks, ' ');
    std::string out;
    for (char c : written) {
        out += c;
        if (c == '\n')
            out += pad;
    }
    std::ofstream(ExpertFile(), std::ios::binary) << out;
}

void BenchLoad(benchmark::State& state)
{
    if (!StoreReady()) {
        state.SkipWithError("no store for ravorireve");
        return;
    }
    FileWrite(state.range(0) != 0);
    state.counters["bytes"] = (double)std::filesystem::file_size(ExpertFile());
    for (auto _ : state) {
        LineMemoryClear();
        LineMemoryLoad(2);
    }
    state.counters["points"] = UsedInSection0() * (double)PointsPerLine;
}

} // namespace

BENCHMARK(BenchPrune)->ArgName("layout")->DenseRange(OneStraight, Lanes)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BenchLoad)->ArgName("padded")->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
