// The generated track "ravorireve" loaded and drawn whole by the scene
// renderer under the test command's Xvfb: its sky, ground, statues,
// billboards and flaggers from the start gate and from above the tabletop,
// the sun's flare in view and behind a hill, and the progress screen track
// load shows.
// The frames are written beside the build as "scene_*.ppm" to look at.
#include "game/scene_render.h"
#include "track/billboard_draw.h"
#include "track/camera_rotation.h"
#include "track/lighting.h"
#include "track/race_values.h"
#include "track/scene_reads.h"
#include "track/scene_settings.h"
#include "track/statue_draw.h"
#include "track/track_load.h"
#include "track/track_objects.h"

#include "common/program_values.h"
#include "media/font.h"
#include "media/gl_caps.h"
#include "media/model.h"
#include "media/scene_values.h"
#include "media/shaders.h"
#include "media/texture.h"
#include "media/view_projection.h"
#include "platform/vosk_window.h"
#include "terrain/terrain.h"
#include "terrain/terrain_files.h"
#include "terrain/terrain_lod.h"
#include "terrain/terrain_shade.h"
#include "terrain/terrain_values.h"

#include "tests/support/generated_data.h"
#include "tests/support/scene_settings_fixture.h"
#include "tests/track/gl/scene_window.h"
#include "tests/support/display_missing.h"
#include "tools/ravorireve_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int Width = 320, Height = 240;
constexpr float Pi = std::numbers::pi_v<float>;

struct Frame {
    std::vector<unsigned char> rgb;
    const unsigned char* At(int x, int y) const { return &rgb[(size_t)(y * Width + x) * 3]; }
};

Frame ReadFrame()
{
    Frame f;
    f.rgb.resize((size_t)Width * Height * 3);
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, Width, Height, GL_RGB, GL_UNSIGNED_BYTE, f.rgb.data());
    return f;
}

void WriteFrame(const Frame& f, const std::string& name)
{
    FILE* out = fopen((std::string(TRELMO_BINARY_DIR "/") + name + ".ppm").c_str(), "wb");
    if (!out)
        return;
    fprintf(out, "P6\n%d %d\n255\n", Width, Height);
    for (int y = Height - 1; y >= 0; --y)
        fwrite(f.At(0, y), 3, Width, out);
    fclose(out);
}

// Sky: bluish and bright. Ground: anything else.
bool SkyLike(const unsigned char* p) { return p[2] >= p[0] && p[2] > 150; }

struct TrackScene : SceneWindow {
    bool Open() { return SceneWindow::Open("ravorireve", Width, Height); }
    ~TrackScene() { TrackFree(); }
    // Frames until the ground textures have caught up with the eye.
    Frame Render(const float eye[3], const float rotation[9])
    {
        for (int frame = 0; frame < 40; ++frame) {
            SceneRender(eye, rotation, 90, -1);
            TerrainRefresh(ActiveTerrain);
        }
        SceneRender(eye, rotation, 90, -1);
        return ReadFrame();
    }
};

// Whether a vertex of any level of the statue's model lies inside the
// scene's last view, whichever way the statue is turned now.
bool AVertexInView(const Statue* s)
{
    const float* e = SceneCamera.eye;
    const float* r = SceneCamera.rotation;
    const float* f = s->frame;
    const float at[3] = {s->x, s->y, s->z};
    for (const ModelPart* level = s->model; level; level = level->nextLod)
        for (const ModelPart* part = level; part; part = part->next)
            for (int v = 0; v < part->vertexCount; ++v) {
                const float* p = part->positions + 3 * v;
                float d[3];
                for (int k = 0; k < 3; ++k)
                    d[k] = at[k] + f[3 * k] * p[0] + f[3 * k + 1] * p[1] + f[3 * k + 2] * p[2] - e[k];
                float x = d[0] * r[0] + d[1] * r[3] + d[2] * r[6];
                float y = d[0] * r[1] + d[1] * r[4] + d[2] * r[7];
                float ahead = -(d[0] * r[2] + d[1] * r[5] + d[2] * r[8]);
                if (ahead > 0.25f && std::fabs(x) <= ScreenHalfWidth * ahead && std::fabs(y) <= ScreenHalfHeight * ahead)
                    return true;
            }
    return false;
}

// The whole track through TrackLoad, or only its ground and light.
#define OPEN_TRACK_OR_SKIP(scene, whole)                                                                               \
    TrackScene scene;                                                                                                  \
    if (!scene.Open())                                                                                                 \
        return DisplayMissing("no display or no GL context");                                                          \
    if (whole) {                                                                                                       \
        TrackName.folder = strdup("ravorireve");                                                                       \
        ASSERT_EQ(TrackLoad(), 1);                                                                                     \
    } else {                                                                                                           \
        ASSERT_EQ(TerrainLoad(ActiveTerrain, "@ravorireve", 3), 1);                                                  \
        LightingRead("@ravorireve/lighting");                                                                          \
    }

float Ground(float x, float z) { return (float)TerrainHeightAt(ActiveTerrain, x, z); }

TEST(RavorireveGl, SkyGroundStatuesBillboardsAndFlaggersFromTheGateAndFromAbove)
{
    OPEN_TRACK_OR_SKIP(scene, 1);
    struct View {
        const char* name;
        float x, above, z, pitch, yaw;
    } views[] = {{"scene_start_gate", RavorireveStartGate.x, 6, RavorireveStartGate.z + 20, -0.12f, Pi},
                 {"scene_above_tabletop", 500, 80, 420, -0.2f, Pi * 0.8f}};
    // From above the tabletop the view clears the bank round the field.
    for (const View& v : views) {
        const float eye[3] = {v.x, Ground(v.x, v.z) + v.above, v.z};
        float rotation[9];
        CameraBasisFromAngles(rotation, v.pitch, v.yaw);
        Frame f = scene.Render(eye, rotation);
        WriteFrame(f, v.name);
        if (v.x == RavorireveStartGate.x) {
            const Billboard* starter = BillboardAt(StartFlagger.billboard);
            ASSERT_NE(starter, nullptr);
            EXPECT_LT(starter->drawKey, BillboardEyeKey) << "the starter in front of the gate";
            EXPECT_EQ(starter->texture, StartFlagger.poses[0]);
        }
        int skyTop = 0, groundBottom = 0;
        for (int x = 0; x < Width; ++x) {
            skyTop += SkyLike(f.At(x, Height - 2));
            groundBottom += !SkyLike(f.At(x, 2));
        }
        EXPECT_GT(skyTop, Width * 9 / 10) << v.name << ": sky along the top";
        EXPECT_GT(groundBottom, Width * 9 / 10) << v.name << ": ground along the bottom";
        EXPECT_GT(ActiveTerrain->groundPolygonCount, 500) << v.name;
        EXPECT_GT(RenderStats.billboardsDrawn, 20) << v.name << ": banners, trees and flaggers";
        // The frame draws the statues in view, each one that shows.
        std::vector<int32_t> chosen;
        StatuesChoose(StatueSceneView(), eye, SettingModelDetail, StatueFrameTriangleMax, &chosen);
        EXPECT_GT(RenderStats.models.triangles, 0) << v.name << ": statues";
        int shown = 0;
        for (int i = 0; i < Statues.count; ++i)
            if (AVertexInView(StatueAt(i))) {
                shown++;
                EXPECT_TRUE(std::binary_search(chosen.begin(), chosen.end(), i)) << v.name << ": statue " << i;
            }
        EXPECT_GE(shown, 3) << v.name;
        EXPECT_LT((int)chosen.size(), Statues.count) << v.name << ": those out of view are not drawn";
        // Grass and dirt both show in the lower half.
        int grass = 0, dirt = 0;
        for (int y = 0; y < Height / 2; ++y)
            for (int x = 0; x < Width; ++x) {
                const unsigned char* p = f.At(x, y);
                grass += p[1] > p[0] + 20;
                dirt += p[0] > p[1] && p[1] > p[2];
            }
        EXPECT_GT(grass, Width * Height / 200) << v.name;
        EXPECT_GT(dirt, Width * Height / 200) << v.name;
    }
}

// The yaw and pitch that look along a direction.
void LookAlong(const float d[3], float rotation[9])
{
    float pitch = std::asin(d[1]), yaw = std::atan2(d[0], d[2]);
    CameraBasisFromAngles(rotation, pitch, yaw);
}

TEST(RavorireveGl, SunFlareShowsInTheSkyAndHidesBehindAHill)
{
    OPEN_TRACK_OR_SKIP(scene, 0);
    ASSERT_GT(LensFlares.count, 0);
    LensFlare* sun = (LensFlare*)DynArrayAt(&LensFlares, 0);
    ASSERT_NE(sun->kind, 0);
    float rotation[9];
    LookAlong(Lighting.sunVector, rotation);
    const float open[3] = {500, Ground(500, 500) + 40, 500};
    Frame lit = scene.Render(open, rotation);
    WriteFrame(lit, "scene_sun");
    EXPECT_GT(sun->visibility, 0.9f) << "the sun in open sky";

    // A hill raised 30 ft ahead towards the sun, 50 ft high, hides it.
    const float* s = Lighting.sunVector;
    float across = std::sqrt(s[0] * s[0] + s[2] * s[2]);
    const float hidden[3] = {open[0], Ground(open[0], open[2]) + 2, open[2]};
    TerrainDeform(ActiveTerrain, open[0] + 30 * s[0] / across, open[2] + 30 * s[2] / across, 40, 50);
    Frame shaded = scene.Render(hidden, rotation);
    WriteFrame(shaded, "scene_sun_hidden");
    EXPECT_EQ(sun->visibility, 0) << "behind the hill";
}

}  // namespace

namespace {

int TextQuads = 0;
void CountTextQuads(int quads) { TextQuads += quads; }

// The frame track load draws is swapped away at once; what it held is the
// progress screen's, drawn here over a frame of its own (the screen itself
// is read back in the scene's tests).
TEST(RavorireveGl, TrackLoadShowsItsProgress)
{
    TrackScene scene;
    if (!scene.Open())
        return DisplayMissing("no display or no GL context");
    FontsLoad();
    VoskGlEndFrame(scene.window);
    MainWindow = scene.window;
    TrackName.folder = strdup("ravorireve");
    TextDrawSetBatchHook(CountTextQuads);
    ASSERT_EQ(TrackLoad(), 1);
    TextDrawSetBatchHook(nullptr);
    MainWindow = nullptr;
    ASSERT_NE(VoskGlBeginFrame(scene.window), nullptr);
    // "Loading track..." and the version line with its shadow.
    std::string version = GameVersionText;
    size_t blanks = (size_t)std::count(version.begin(), version.end(), ' ');
    int glyphs = (int)strlen("Loadingtrack...") + 2 * (int)(version.size() - blanks);
    EXPECT_EQ(TextQuads, glyphs);
    TrackFree();

    // Without a window there is no frame to draw in.
    TextQuads = 0;
    TrackName.folder = strdup("ravorireve");
    TextDrawSetBatchHook(CountTextQuads);
    ASSERT_EQ(TrackLoad(), 1);
    TextDrawSetBatchHook(nullptr);
    EXPECT_EQ(TextQuads, 0);
    TrackFree();
}

}  // namespace
