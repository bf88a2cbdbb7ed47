// The racing lines at the bounds, in a store of 13 first-lap sections (the
// most the file bound fills) and 4 normal-lap ones: the prune of one
// section holding the most points a section may, 45 lines of 364; the
// prune of the most points a file may give, spread over the first lap's
// sections, each at the section bound but the last; both laid out three
// ways (on one straight, every box test failing; all at one spot; 45 wavy
// lanes side by side), none crossing another, so every pair of lines is
// tested in full; and the load of the file's points as the writer writes
// them, and padded with spaces to the byte bound. Counter "left": the
// lines the prune leaves.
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

constexpr int FirstLapSections = LinePointsPerFileMax / LinePointsPerSectionMax + 1;
constexpr int NormalLapSections = 4;
constexpr int PointsPerLine = LinePointsPerSectionMax / LineSlotsPerSection;
char Folder[] = "linebench";

enum Layout : int { OneStraight, OneSpot, Lanes };

// The store made by hand, its files written to and read from a fresh
// per-user folder.
void StoreMake()
{
    static BenchFolder user;
    setenv("XDG_DATA_HOME", user.path.c_str(), 1);
    DataNamesReset();
    TrackName.folder = Folder;
    TimingGatesFree();
    TimingGatesBlock& g = TimingGates;
    int sections = FirstLapSections + NormalLapSections;
    g.firstLapCount = g.firstLapGates = FirstLapSections;
    g.normalLapCount = g.normalLapGates = NormalLapSections;
    g.lines.slots = (LineSlot*)MustCalloc((size_t)sections * LineSlotsPerSection, sizeof(LineSlot));
    g.lines.chosenIds = (int32_t*)MustCalloc((size_t)sections * LineSkillCount, sizeof(int32_t));
    for (int i = 0; i < sections * LineSlotsPerSection; ++i)
        LineSlotReset(&g.lines.slots[i]);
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

// Section s full: 45 lines of the layout of points each, the later ones a
// little slower.
void SectionFill(int s, Layout layout, int points)
{
    LineSlot* slots = LineSectionSlots(s);
    for (int i = 0; i < LineSlotsPerSection; ++i) {
        LineSlot& slot = slots[i];
        slot.points = (LinePoint*)MustMalloc(sizeof(LinePoint) * (size_t)points);
        for (int k = 0; k < points; ++k)
            slot.points[k] = PointOf(layout, i, k);
        slot.count = points;
        slot.learnTime = 2000 + i;
        slot.learnTime2 = 4000 + i;
    }
}

// Section 0 at the section bound, or the first lap's sections filled in
// turn until the file bound.
void StoreFill(Layout layout, bool wholeFile)
{
    LineMemoryClear();
    int left = wholeFile ? LinePointsPerFileMax : LineSlotsPerSection * PointsPerLine;
    for (int s = 0; s < FirstLapSections && left >= LineSlotsPerSection; ++s) {
        int points = std::min(PointsPerLine, left / LineSlotsPerSection);
        SectionFill(s, layout, points);
        left -= points * LineSlotsPerSection;
    }
}

int UsedInStore()
{
    int used = 0;
    for (int s = 0; s < FirstLapSections; ++s)
        for (int i = 0; i < LineSlotsPerSection; ++i)
            used += LineSectionSlots(s)[i].count > 0;
    return used;
}

void BenchPrune(benchmark::State& state, bool wholeFile)
{
    StoreMake();
    for (auto _ : state) {
        state.PauseTiming();
        StoreFill((Layout)state.range(0), wholeFile);
        state.ResumeTiming();
        LineMemoryPrune();
    }
    state.counters["left"] = UsedInStore();
}

void BenchPruneSection(benchmark::State& state) { BenchPrune(state, false); }
void BenchPruneFile(benchmark::State& state) { BenchPrune(state, true); }

std::string ExpertFile()
{
    return std::string(getenv("XDG_DATA_HOME")) + "/Trelmo/" + Folder + "/" + LineSkillFileNames[2];
}

// The file-bound store of one straight written by the game's writer;
// padded, every line break followed by spaces until the file all but
// reaches the bound.
void FileWrite(bool padded)
{
    StoreFill(OneStraight, true);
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
    StoreMake();
    FileWrite(state.range(0) != 0);
    state.counters["bytes"] = (double)std::filesystem::file_size(ExpertFile());
    for (auto _ : state) {
        LineMemoryClear();
        LineMemoryLoad(2);
    }
    state.counters["points"] = (double)LinePointsHeld(0).store;
}

} // namespace

BENCHMARK(BenchPruneSection)
    ->ArgName("layout")
    ->DenseRange(OneStraight, Lanes)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BenchPruneFile)->ArgName("layout")->DenseRange(OneStraight, Lanes)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BenchLoad)->ArgName("padded")->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
