// The data index and the track list over one archive of 60,000 track
// folders ("tN/terrain.hf", no desc): a lookup of each track's "desc", and
// the track list's build, its order checked against an exchange sort timed
// in the same run.
#include "bench/bench_folder.h"
#include "bench/bench_ratio.h"
#include "common/data_names.h"
#include "game/track_list.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int BenchTracks = 60000;

// An archive of the given count of track folders in folder 1.
struct TrackArchive {
    BenchFolder user, home;
    explicit TrackArchive(int tracks)
    {
        std::string directory;
        for (int i = 0; i < tracks; ++i)
            directory += "0 t" + std::to_string(i) + "/terrain.hf\n";
        FILE* out = fopen((home / "aaaa.qrb").c_str(), "wb");
        fputs((directory + "-\n").c_str(), out);
        fclose(out);
        setenv("XDG_DATA_HOME", user.path.c_str(), 1);
        setenv("ZQ_HOME", home.path.c_str(), 1);
        DataNamesReset();
        DataIndexBuild();
    }
    ~TrackArchive() { DataNamesReset(); }
};

// What opening each track's "desc" asks of the index: a name that is not
// there, which a walk from the start of the index pays for in full.
void IndexLookup(benchmark::State& state)
{
    TrackArchive archive(BenchTracks);
    std::vector<std::string> names;
    for (int i = 0; i < BenchTracks; ++i)
        names.push_back("T" + std::to_string(i) + "/desc");
    int found = 0;
    for (auto _ : state) {
        int gzip;
        for (const std::string& name : names)
            found += DataIndexFind(name.c_str(), &gzip) != nullptr;
    }
    if (found)
        state.SkipWithError("a name that is not there was found");
    state.counters["entries"] = DataIndexCount();
    state.counters["lookups"] = BenchTracks;
}
BENCHMARK(IndexLookup)->Iterations(1)->Unit(benchmark::kMillisecond);

int TrackNameGreater(const std::string& a, const std::string& b) { return TrackNameCompare(a.c_str(), b.c_str()) > 0; }

// The whole build (names, display names, sort) against the exchange sort
// alone over the same tracks in found order; both orders must agree.
void TrackListOrder(benchmark::State& state)
{
    TrackArchive archive(BenchTracks);
    double ours = 0, exchange = 0;
    std::vector<std::string> listed;
    for (auto _ : state) {
        ours += SecondsOf([&] { TrackListBuild(); });
        listed.assign(TrackList.names, TrackList.names + TrackList.count);
    }
    std::vector<std::string> found;
    for (const char* const* name = DataNameList(); *name; ++name)
        if (strstr(*name, "/terrain.hf"))
            found.emplace_back(*name, (size_t)(strrchr(*name, '/') - *name));
    exchange = SecondsOf([&] {
        for (size_t i = 0; i + 1 < found.size(); ++i)
            for (size_t j = i + 1; j < found.size(); ++j)
                if (TrackNameGreater(found[i], found[j]))
                    std::swap(found[i], found[j]);
    });
    if (found != listed)
        state.SkipWithError("the list's order is not the exchange sort's");
    state.counters["tracks"] = (double)listed.size();
    state.counters["build_s"] = ours / (double)state.iterations();
    state.counters["exchange_sort_s"] = exchange;
}
BENCHMARK(TrackListOrder)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
