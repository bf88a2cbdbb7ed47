// The race scene of "ravorireve" with 20 robots, drawn in an 800 x 600
// window (run under Xvfb) from fixed camera places that see every bike,
// three seconds after the gate drop: each frame with one robot shown and
// with all twenty, side by side in one run. "ratio" is the twenty's frame
// time over the one's (goal: at most 2), and "ratio_no_roost" the same
// with every roost particle hidden, as the one-robot frame otherwise
// keeps the twenty's roost; "triangles_20" against
// "base_triangles_20" (levels of detail held at the base models) shows
// what the levels save (goal: at most a quarter).
//
// With TRELMO_BENCH_FRAMES=folder the frames are written there as PPM,
// and a bike just past each level's threshold drawn with that level, the
// level before and its base model. TRELMO_BENCH_BASE_MODELS=1 draws every
// frame from the base models, as the game drew before it had levels.
#include "bench/bench_race.h"
#include "bike/bike.h"
#include "bike/roost.h"
#include "bike/bike_setup.h"
#include "common/program_values.h"
#include "common/unit_math.h"
#include "game/race_state.h"
#include "game/scene_render.h"
#include "game/startup_gl.h"
#include "media/model_values.h"
#include "media/scene_values.h"
#include "media/view_projection.h"
#include "platform/vosk_window.h"
#include "settings/settings_store.h"
#include "terrain/terrain.h"
#include "terrain/terrain_values.h"
#include "tools/content_models.h"
#include "track/camera_rotation.h"
#include "track/scene_reads.h"
#include "track/timing_gates.h"
#include "track/track_objects.h"

#include <GL/gl.h>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ode/ode.h>
#include <string>
#include <vector>

namespace {

constexpr int Width = 800, Height = 600, Robots = 20;
constexpr int FramesPerPlace = 9;  // the median of these is the place's time

using Clock = std::chrono::steady_clock;

struct CameraPlace {
    const char* name;
    float back, side, up;  // from the bikes' middle, along and across the gate's heading
};
// Behind the field as a following rider sees it, beside the start
// straight, and high over it; from each, every bike's frame is in view
// ("bikes_in_view" says so: at 45 ft behind one was not).
constexpr CameraPlace Places[] = {
    {"behind", -55, 0, 8},
    {"beside", 15, 70, 12},
    {"above", -60, 20, 70},
};

Bike* SlotBike(int slot) { return RaceSlots[slot].bike; }

const dReal* BikePosition(Bike* bike) { return dBodyGetPosition(BikeFrameBody(bike)); }

// A race of 20 robots in the benchmark's window, run to 3 s after the drop.
bool RaceReady()
{
    static bool ready = [] {
        MainWindow = VoskGlOpen("Trelmo frame benchmark", Width, Height, 0x100, 0, 16, 0, 0);
        return MainWindow && StartupFirstFrame(MainWindow) && BenchTrackReady() && BenchRaceStart(Robots, 3);
    }();
    return ready;
}

// The bikes' middle and the gate's heading as a unit (x, z).
void FieldMiddle(float middle[3], float along[2])
{
    middle[0] = middle[1] = middle[2] = 0;
    for (int slot = 0; slot < Robots; slot++)
        for (int k = 0; k < 3; k++)
            middle[k] += (float)BikePosition(SlotBike(slot))[k] / Robots;
    float heading = StartingGate.count > 0 ? StartingGate.places[0].heading : 0;
    along[0] = -std::sin(heading);
    along[1] = -std::cos(heading);
}

// The eye of a place looking at the bikes' middle.
void PlaceCamera(const CameraPlace& place, float eye[3], float rotation[9])
{
    float middle[3], along[2];
    FieldMiddle(middle, along);
    eye[0] = middle[0] + place.back * along[0] - place.side * along[1];
    eye[2] = middle[2] + place.back * along[1] + place.side * along[0];
    eye[1] = std::max(middle[1], (float)TerrainHeightAt(ActiveTerrain, eye[0], eye[2])) + place.up;
    float dx = middle[0] - eye[0], dy = middle[1] - eye[1], dz = middle[2] - eye[2];
    CameraBasisFromAngles(rotation, std::atan2(dy, std::hypot(dx, dz)), std::atan2(dx, dz));
}

// Bikes whose frame lies inside the view's frustum.
int BikesInView(const float eye[3], const float rotation[9])
{
    float tanHalf = std::tan((float)SettingsStore.fov.value * Pi / 360);
    int seen = 0;
    for (int slot = 0; slot < Robots; slot++) {
        const dReal* p = BikePosition(SlotBike(slot));
        float d[3] = {(float)p[0] - eye[0], (float)p[1] - eye[1], (float)p[2] - eye[2]};
        // The rotation's columns are the view's right, up and back.
        float x = d[0] * rotation[0] + d[1] * rotation[3] + d[2] * rotation[6];
        float y = d[0] * rotation[1] + d[1] * rotation[4] + d[2] * rotation[7];
        float z = -(d[0] * rotation[2] + d[1] * rotation[5] + d[2] * rotation[8]);
        seen += z > 0 && std::fabs(x) < z * tanHalf && std::fabs(y) < z * tanHalf * Height / Width;
    }
    return seen;
}

// One frame as the game draws the chase view, finished on the GL.
double Frame(const float eye[3], const float rotation[9], int* triangles)
{
    Clock::time_point before = Clock::now();
    VoskGlBeginFrame(MainWindow);
    FrameWidth = Width;
    FrameHeight = Height;
    SceneRender(eye, rotation, (float)SettingsStore.fov.value, -1);
    glFinish();
    *triangles = RenderStats.models.triangles;
    double seconds = std::chrono::duration<double>(Clock::now() - before).count();
    VoskGlEndFrame(MainWindow);
    return seconds;
}

// Only the first robot's bike drawn while shown is 1: the others are
// taken out of their slots for the frame.
struct ShownBikes {
    Bike* kept[RaceSlotCount] = {};
    explicit ShownBikes(int shown)
    {
        for (int slot = shown; slot < Robots; slot++)
            std::swap(kept[slot], RaceSlots[slot].bike);
    }
    ~ShownBikes()
    {
        for (int slot = 0; slot < Robots; slot++)
            if (kept[slot])
                std::swap(kept[slot], RaceSlots[slot].bike);
    }
};

// The roost particles' billboards hidden for a frame. The one-robot frame
// keeps the roost all twenty threw, as the twenty's does, so frames
// without any roost show the bikes' own share without it.
struct HiddenRoost {
    std::vector<std::pair<Billboard*, unsigned>> kept;
    explicit HiddenRoost(bool hide)
    {
        for (RoostParticle* p = RoostPool.active; hide && p; p = p->next)
            if (p->billboard >= 0 && p->billboard < Billboards.count) {
                Billboard* billboard = BillboardAt(p->billboard);
                kept.emplace_back(billboard, billboard->texture);
                billboard->texture = 0;
            }
    }
    ~HiddenRoost()
    {
        for (auto [billboard, texture] : kept)
            billboard->texture = texture;
    }
};

double Median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void WriteFrame(const std::string& path)
{
    std::vector<unsigned char> pixels((size_t)Width * Height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, Width, Height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    if (FILE* f = fopen(path.c_str(), "wb")) {
        fprintf(f, "P6\n%d %d\n255\n", Width, Height);
        for (int row = Height - 1; row >= 0; row--)
            fwrite(pixels.data() + (size_t)row * Width * 3, 1, (size_t)Width * 3, f);
        fclose(f);
    }
}

// The frame of a place drawn into the back buffer and kept.
void KeepFrame(const char* folder, const std::string& name, const float eye[3], const float rotation[9])
{
    FrameWidth = Width;
    FrameHeight = Height;
    VoskGlBeginFrame(MainWindow);
    SceneRender(eye, rotation, (float)SettingsStore.fov.value, -1);
    WriteFrame(std::string(folder) + "/" + name + ".ppm");
    VoskGlEndFrame(MainWindow);
}

// The first robot seen from just past each level's threshold, with its
// level, with the level before it (what the change shows) and with the
// base model.
void KeepLevelPairs(const char* folder)
{
    ShownBikes one(1);
    const dReal* p = BikePosition(SlotBike(0));
    float bias = ModelLodBias;
    for (int level = ContentModelFirstLevel; level <= ContentModelLastLevel; level++) {
        float distance = (float)(1 << level) * 1.02f;
        float eye[3] = {(float)p[0] + distance * 0.8f, (float)p[1] + distance * 0.2f, (float)p[2] + distance * 0.56f};
        float rotation[9];
        float dx = (float)p[0] - eye[0], dy = (float)p[1] - eye[1], dz = (float)p[2] - eye[2];
        CameraBasisFromAngles(rotation, std::atan2(dy, std::hypot(dx, dz)), std::atan2(dx, dz));
        std::string name = "level" + std::to_string(level);
        KeepFrame(folder, name, eye, rotation);
        ModelLodBias = -0.04f * (float)(1 << level);
        KeepFrame(folder, name + "_finer", eye, rotation);
        ModelLodBias = -1e9f;
        KeepFrame(folder, name + "_base", eye, rotation);
        ModelLodBias = bias;
    }
}

void BenchFrame(benchmark::State& state)
{
    if (!RaceReady()) {
        state.SkipWithError("no window, or no race of 20 robots on ravorireve");
        return;
    }
    const char* folder = getenv("TRELMO_BENCH_FRAMES");
    if (getenv("TRELMO_BENCH_BASE_MODELS"))
        ModelLodBias = -1e9f;
    double one = 0, all = 0, bareOne = 0, bareAll = 0;
    long trianglesOne = 0, trianglesAll = 0, baseAll = 0;
    int inView = Robots;
    for (auto _ : state) {
        for (const CameraPlace& place : Places) {
            float eye[3], rotation[9];
            PlaceCamera(place, eye, rotation);
            inView = std::min(inView, BikesInView(eye, rotation));
            // By bikes shown (1 or 20) and roost hidden.
            std::vector<double> times[2][2];
            int triangles[2] = {};
            for (int frame = 0; frame < FramesPerPlace; frame++)
                for (int bare : {0, 1})
                    for (int shown : {1, Robots}) {
                        ShownBikes bikes(shown);
                        HiddenRoost roost(bare);
                        times[shown == Robots][bare].push_back(Frame(eye, rotation, &triangles[shown == Robots]));
                    }
            one += Median(times[0][0]);
            all += Median(times[1][0]);
            bareOne += Median(times[0][1]);
            bareAll += Median(times[1][1]);
            trianglesOne += triangles[0];
            trianglesAll += triangles[1];
            float bias = ModelLodBias;
            ModelLodBias = -1e9f;
            int base = 0;
            Frame(eye, rotation, &base);
            ModelLodBias = bias;
            baseAll += base;
            if (folder)
                KeepFrame(folder, place.name, eye, rotation);
        }
    }
    if (folder)
        KeepLevelPairs(folder);
    double frames = (double)state.iterations() * std::size(Places);
    state.counters["ms_1"] = one * 1e3 / frames;
    state.counters["ms_20"] = all * 1e3 / frames;
    state.counters["ratio"] = all / one;
    state.counters["goal"] = 2.0;
    state.counters["ms_1_no_roost"] = bareOne * 1e3 / frames;
    state.counters["ms_20_no_roost"] = bareAll * 1e3 / frames;
    state.counters["ratio_no_roost"] = bareAll / bareOne;
    state.counters["triangles_1"] = (double)trianglesOne / frames;
    state.counters["triangles_20"] = (double)trianglesAll / frames;
    state.counters["base_triangles_20"] = (double)baseAll / frames;
    state.counters["triangle_share"] = (double)trianglesAll / (double)baseAll;
    state.counters["bikes_in_view"] = inView;
}
BENCHMARK(BenchFrame)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
