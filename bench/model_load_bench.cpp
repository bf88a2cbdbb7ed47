// ModelRead with a GL context current (run by hand under Xvfb), so each
// part is compiled into a display list as in the game:
// - the worst model the bounds admit: skinned with the most bones, the most
//   parts, and the most vertices and triangles over them, within the bytes;
// - a small gzip member of twenty parts each of a million vertices and two
//   million triangles (560 MB unpacked);
// - a plain file of 300,000 parts of one vertex each;
// - a small model found with fifty gzip levels beside it, each of a part at
//   the vertex and triangle bounds;
// - a hundred distinct models of such a part in the per-user folder asked
//   for in one track's load.
#include "bench/bench_folder.h"
#include "common/data_names.h"
#include "common/load_budget.h"
#include "media/gl_caps.h"
#include "media/model.h"
#include "platform/vosk_window.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <zlib.h>

namespace {

VoskWindow* BenchWindow()
{
    static VoskWindow* window = [] {
        VoskWindow* w = VoskGlOpen("Trelmo model benchmark", 320, 240, 0x100, 8, 16, 0, 0);
        if (w && VoskGlBeginFrame(w))
            GlCapsProbe();
        return w;
    }();
    return window;
}

BenchFolder& Folder()
{
    static BenchFolder folder;
    return folder;
}

// Writes through stdio or zlib alike.
struct BenchOut {
    FILE* plain;
    gzFile packed;
    void Put(const char* text)
    {
        if (plain)
            fputs(text, plain);
        else
            gzputs(packed, text);
    }
};

std::string BenchWrite(const char* name, int gzip, void (*write)(BenchOut*))
{
    std::string path = Folder() / name;
    BenchOut out = {nullptr, nullptr};
    if (gzip)
        out.packed = gzopen((path + ".gz").c_str(), "wb1");
    else
        out.plain = fopen(path.c_str(), "wb");
    if (!out.plain && !out.packed)
        abort();
    write(&out);
    if (gzip)
        gzclose(out.packed);
    else
        fclose(out.plain);
    return path;
}

void WriteWorstAdmitted(BenchOut* out)
{
    constexpr int Vertices = ModelVertexMax / ModelPartMax;
    constexpr int Triangles = ModelTriangleMax / ModelPartMax;
    char line[256];
    snprintf(line, sizeof line, "KW2\n%d skeleton\n", ModelBoneMax);
    out->Put(line);
    for (int p = 0; p < ModelPartMax; ++p) {
        snprintf(line, sizeof line, "%d 1 0.5 0.5 0.5 %d %d\n", p % 2 ? -1 : 40, Vertices, Triangles);
        out->Put(line);
        for (int v = 0; v < Vertices; ++v) {
            float a = (float)v / Vertices;
            snprintf(line, sizeof line, "%.7f %.7f %.7f 0.0000000 1.0000000 0.0000000 %.7f %.7f", a, 1 - a, a * a, a,
                     1 - a);
            out->Put(line);
            for (int b = 0; b < ModelBoneMax; ++b)
                out->Put(b == v % ModelBoneMax ? " 0.7000000" : " 0.1000000");
            out->Put("\n");
        }
        for (int t = 0; t < Triangles; ++t) {
            int k = t % (Vertices - 2);
            snprintf(line, sizeof line, "%d %d %d\n", k, k + 1, k + 2);
            out->Put(line);
        }
    }
}

void WriteTwentyFullParts(BenchOut* out)
{
    out->Put("KW1\n");
    for (int p = 0; p < 20; ++p) {
        out->Put("1 1 1 1 1 1000000 2000000\n");
        for (int v = 0; v < 1000000; ++v)
            out->Put("0 0 0 0 0 0 0 0\n");
        for (int t = 0; t < 2000000; ++t)
            out->Put("0 0 0\n");
    }
}

void WriteManyParts(BenchOut* out)
{
    out->Put("KW1\n");
    for (int p = 0; p < 300000; ++p)
        out->Put("1 1 1 1 1 1 0\n0 0 0 0 0 0 0 0\n");
}

// Reads the model again and again; the counter says whether it was read.
void ModelReadOf(benchmark::State& state, const std::string& path)
{
    if (!BenchWindow())
        state.SkipWithError("no window");
    int read = 0;
    for (auto _ : state) {
        ModelPart* model = ModelRead(path.c_str());
        read = model != nullptr;
        ModelFree(model);
    }
    state.counters["read"] = read;
    std::error_code plain;
    auto bytes = std::filesystem::file_size(path, plain);
    if (plain)
        bytes = std::filesystem::file_size(path + ".gz");
    state.counters["file_MB"] = (double)bytes / (1 << 20);
}

void BM_ModelReadWorstAdmitted(benchmark::State& state)
{
    static std::string path = BenchWrite("worst.kw", 0, WriteWorstAdmitted);
    ModelReadOf(state, path);
}
BENCHMARK(BM_ModelReadWorstAdmitted)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ModelReadTwentyFullParts(benchmark::State& state)
{
    static std::string path = BenchWrite("twenty.kw", 1, WriteTwentyFullParts);
    ModelReadOf(state, path);
}
BENCHMARK(BM_ModelReadTwentyFullParts)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ModelReadManyParts(benchmark::State& state)
{
    static std::string path = BenchWrite("many.kw", 0, WriteManyParts);
    ModelReadOf(state, path);
}
BENCHMARK(BM_ModelReadManyParts)->Unit(benchmark::kMillisecond)->Iterations(1);

void WriteFullLevel(BenchOut* out)
{
    char line[64];
    snprintf(line, sizeof line, "KW1\n1 1 1 1 1 %d %d\n", ModelVertexMax, ModelTriangleMax);
    out->Put(line);
    for (int v = 0; v < ModelVertexMax; ++v)
        out->Put("0 0 0 0 0 0 0 0\n");
    for (int t = 0; t < ModelTriangleMax; ++t)
        out->Put("0 0 0\n");
}

void WriteSmall(BenchOut* out) { out->Put("KW1\n1 1 1 1 1 3 1\n0 0 0 0 0 1 0 0\n1 0 0 0 0 1 1 0\n0 1 0 0 0 1 0 1\n0 1 2\n"); }

// The data folder: a small model with fifty gzip levels beside it; the
// per-user folder: a hundred models each of a part at the vertex and
// triangle bounds, the player's, which the track's budgets weigh.
void DataFolderReady()
{
    static const int ready = [] {
        std::filesystem::create_directories(Folder().path / "levels");
        std::filesystem::create_directories(Folder().path / "user/Trelmo/hundred");
        BenchWrite("levels/a.kw", 0, WriteSmall);
        std::string level = BenchWrite("level.kw", 1, WriteFullLevel) + ".gz";
        for (int k = 0; k < 50; ++k) {
            std::string name = "levels/a_lod1_" + std::to_string(k) + ".kw.gz";
            std::filesystem::copy_file(level, Folder() / name.c_str());
        }
        for (int k = 0; k < 100; ++k)
            std::filesystem::copy_file(level,
                                       Folder() / ("user/Trelmo/hundred/m" + std::to_string(k) + ".kw.gz").c_str());
        setenv("ZQ_HOME", Folder().path.c_str(), 1);
        setenv("XDG_DATA_HOME", (Folder() / "user").c_str(), 1);
        DataNamesReset();
        return 1;
    }();
    (void)ready;
}

// Loads the model by its data name and frees it with its levels; the
// counters say how many levels and vertices it held.
void BM_ModelLoadFiftyLevels(benchmark::State& state)
{
    if (!BenchWindow())
        state.SkipWithError("no window");
    DataFolderReady();
    int levels = 0, vertices = 0;
    for (auto _ : state) {
        ModelCache.generation++;
        ModelPart* model = ModelLoad("@levels/a.kw");
        levels = vertices = 0;
        for (ModelPart* level = model; level; level = level->nextLod, ++levels)
            for (ModelPart* part = level; part; part = part->next)
                vertices += part->vertexCount;
        ModelCache.generation++;
        ModelPurge();
    }
    state.counters["levels"] = levels - 1;
    state.counters["vertices"] = vertices;
}
BENCHMARK(BM_ModelLoadFiftyLevels)->Unit(benchmark::kMillisecond)->Iterations(3);

// One track's load asks for a hundred distinct models of the player's at
// the bounds, as its statues may: what the track's budgets admit is read,
// the rest refused from their counts; then the purge. The counters say how
// many were read and what they held.
void BM_ModelLoadHundredAtTheBounds(benchmark::State& state)
{
    if (!BenchWindow())
        state.SkipWithError("no window");
    DataFolderReady();
    LoadBudgetOwnerScope track(LoadOwnerTrack);
    int loaded = 0;
    int64_t vertices = 0;
    for (auto _ : state) {
        ModelCache.generation++;
        loaded = 0;
        for (int k = 0; k < 100; ++k)
            loaded += ModelLoad(("@hundred/m" + std::to_string(k) + ".kw").c_str()) != nullptr;
        vertices = LoadBudgetUsed(LoadBudgetModelVertices, LoadOwnerTrack);
        ModelCache.generation++;
        ModelPurge();
    }
    state.counters["loaded"] = loaded;
    state.counters["vertices"] = (double)vertices;
}
BENCHMARK(BM_ModelLoadHundredAtTheBounds)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
