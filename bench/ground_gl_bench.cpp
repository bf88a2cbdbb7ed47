// The terrain drawn in a 1280 x 720 window (run by hand under Xvfb), each
// as a ratio in one run against a reference timed beside it:
// - a fly-over of "ravorireve" with the mesh against the full-resolution
//   field drawn with the same ground textures (ms per frame, triangles);
// - TerrainRefresh during a running error pass against that frame's
//   TerrainDraw (goal: at most 0.1);
// - one ground texture rendered with each method against TerrainDraw.
#include "bench/bench_ratio.h"

#include "common/unit_math.h"
#include "media/gl_caps.h"
#include "platform/vosk_window.h"
#include "terrain/ground_texture.h"
#include "terrain/terrain.h"
#include "terrain/terrain_files.h"
#include "terrain/terrain_lod.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int Width = 1280, Height = 720;

VoskWindow* BenchWindow()
{
    static VoskWindow* window = [] {
        VoskWindow* w = VoskGlOpen("Trelmo ground benchmark", Width, Height, 0x100, 8, 16, 0, 0);
        if (w && VoskGlBeginFrame(w))
            GlCapsProbe();
        return w;
    }();
    return window;
}

// The track with the given method; 0 when no window or no data.
Terrain* BenchTrack(int method)
{
    static int loaded = 0;
    Terrain* t = ActiveTerrain;
    if (!BenchWindow())
        return nullptr;
    if (loaded != method) {
        loaded = TerrainLoad(t, "@ravorireve", method) ? method : 0;
        if (!loaded)
            return nullptr;
    }
    return t;
}

// Camera k of a loop round the field at 25 feet above the ground.
void FlyTo(Terrain* t, int k)
{
    float angle = 0.01f * (float)k;
    float middle = t->extent / 2, radius = t->extent * 0.3f;
    float x = middle + radius * std::cos(angle), z = middle + radius * std::sin(angle);
    float heading = angle + 1.5707963f;  // along the loop
    t->cameraPosition[0] = x;
    t->cameraPosition[1] = (float)TerrainHeightAt(t, x, z) + 25.0f;
    t->cameraPosition[2] = z;
    t->viewDirection[0] = -std::sin(heading) * 0.96f;
    t->viewDirection[1] = -0.28f;
    t->viewDirection[2] = std::cos(heading) * 0.96f;
}

void Frame(Terrain* t, int k)
{
    FlyTo(t, k);
    GroundTexturesUpdate(t);
    glViewport(0, 0, Width, Height);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    double top = 0.5 * std::tan(0.5236), right = top * Width / Height;
    glFrustum(-right, right, -top, top, 0.5, 4000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const float* v = t->viewDirection;
    float pitch = std::asin(-v[1]) * DegreesPerRadianFloat, yaw = std::atan2(v[0], -v[2]) * DegreesPerRadianFloat;
    glRotatef(pitch, 1, 0, 0);
    glRotatef(yaw, 0, 1, 0);
    glTranslatef(-t->cameraPosition[0], -t->cameraPosition[1], -t->cameraPosition[2]);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);
    TerrainDraw(t);
    glFinish();
}

// Frames until the ground-texture window has filled.
void WarmUp(Terrain* t, int k)
{
    for (int i = 0; i < 120; i++)
        Frame(t, k);
}

void FlyOverAgainstFullResolution(benchmark::State& state)
{
    Terrain* t = BenchTrack(3);
    if (!t) {
        state.SkipWithError("no window or no \"ravorireve\"");
        return;
    }
    size_t nodes = (size_t)TerrainNodeCountFor(t->sizeExponent);
    std::vector<float> errors(t->nodeErrors, t->nodeErrors + nodes);
    std::vector<float> everything(nodes, FLT_MAX);
    double ours = 0, reference = 0, triangles = 0, fullTriangles = 0;
    int k = 0;
    WarmUp(t, k);
    for (auto _ : state) {
        k++;
        std::copy(errors.begin(), errors.end(), t->nodeErrors);
        ours += SecondsOf([&] { Frame(t, k); });
        triangles += t->groundPolygonCount;
        std::copy(everything.begin(), everything.end(), t->nodeErrors);
        reference += SecondsOf([&] { Frame(t, k); });
        fullTriangles += t->groundPolygonCount;
    }
    std::copy(errors.begin(), errors.end(), t->nodeErrors);
    double n = (double)state.iterations();
    state.counters["ms_per_frame"] = 1000 * ours / n;
    state.counters["full_ms_per_frame"] = 1000 * reference / n;
    state.counters["triangles"] = triangles / n;
    state.counters["full_triangles"] = fullTriangles / n;
    ReportRatio(state, ours / n, reference / n, 0);
}
BENCHMARK(FlyOverAgainstFullResolution)->Iterations(200)->Unit(benchmark::kMillisecond);

void RefreshAgainstDraw(benchmark::State& state)
{
    Terrain* t = BenchTrack(3);
    if (!t) {
        state.SkipWithError("no window or no \"ravorireve\"");
        return;
    }
    double ours = 0, reference = 0;
    int k = 1000;
    WarmUp(t, k);
    for (auto _ : state) {
        k++;
        if (TerrainUpdateErrors(t, 0))
            t->version++;  // keep a pass running
        reference += SecondsOf([&] { Frame(t, k); });
        ours += SecondsOf([&] { TerrainRefresh(t); });
    }
    double n = (double)state.iterations();
    ReportRatio(state, ours / n, reference / n, 0.1);
}
BENCHMARK(RefreshAgainstDraw)->Iterations(200)->Unit(benchmark::kMillisecond);

void GroundTextureAgainstDraw(benchmark::State& state)
{
    int method = (int)state.range(0);
    Terrain* t = BenchTrack(method);
    if (!t || t->method != method) {
        state.SkipWithError("no window, no \"ravorireve\" or no such method");
        return;
    }
    double ours = 0, reference = 0;
    int k = 2000;
    WarmUp(t, k);
    unsigned int texture = t->windowTextures[3][1][1];
    for (auto _ : state) {
        k++;
        reference += SecondsOf([&] { Frame(t, k); });
        ours += SecondsOf([&] {
            GroundTextureRender(t, texture, 8 * (k % 16), 8 * (k / 16 % 16), 8);
            glFinish();
        });
    }
    double n = (double)state.iterations();
    state.counters["texels"] = t->groundTextureSize;
    ReportRatio(state, ours / n, reference / n, 0);
}
BENCHMARK(GroundTextureAgainstDraw)->Arg(1)->Arg(2)->Arg(3)->Iterations(100)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
