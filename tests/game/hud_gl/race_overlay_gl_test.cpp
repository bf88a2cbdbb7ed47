// The race HUD drawn over the race scene of "ravorireve" under the test
// command's Xvfb: the rev counter bottom right, the position box bottom
// left, the map top right, the start caption and the lean indicator in the
// middle, the scoreboard's console line top left. The picture is kept
// beside the build as "race_overlay.png".
#include "bike/bike_laps.h"
#include "bike/bike_setup.h"
#include "bike/net_connection.h"
#include "common/console.h"
#include "game/race_outcome.h"
#include "game/race_overlay.h"
#include "game/race_state.h"
#include "game/scene_render.h"
#include "game/startup_gl.h"
#include "media/font.h"
#include "media/image.h"
#include "media/texture.h"
#include "media/view_projection.h"
#include "settings/settings_store.h"
#include "terrain/terrain_lod.h"
#include "tests/bike/track_fixture.h"
#include "tests/track/gl/scene_window.h"
#include "track/camera_rotation.h"
#include "track/timing_gates.h"
#include "track/track_load.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int Width = 640, Height = 480;
constexpr float FieldOfView = 90;

using Picture = std::vector<unsigned char>;  // RGB, bottom row first

struct RaceOverlayGl : RavorireveTest {
    SceneWindow window;
    bool open = false;
    std::vector<BikeHolder> bikes;
    float eye[3] = {}, rotation[9] = {};

    void SetUp() override
    {
        open = window.Open("Trelmo race overlay", Width, Height);
        if (!open)
            GTEST_SKIP() << "no display or no GL context";
        RavorireveTest::SetUp();
        FontsLoad();
        HudTextures.tach = TextureLoad("!@tach.png");
        HudTextures.shifter = TextureLoad("!@shifter.png");
        HudTextures.pitboard = TextureLoad("!@pitboard.png");
        RaceLength = {0, 5};
        TimeTrial = {};
        SettingsStore.setup.leanIndicator.index = 1;
    }
    void TearDown() override
    {
        if (!open)
            return;
        for (RaceSlot& s : RaceSlots)
            s = {nullptr, SlotRemote};
        Standings = {};
        bikes.clear();
        RavorireveTest::TearDown();
    }
    // A bike on start place p, tipped by roll so the lean band shows.
    Bike* Rider(int slot, int place, const char* number, float roll)
    {
        bikes.push_back(BikeMake("kx250f(2009)", number));
        Bike* b = bikes.back().get();
        BikeResetPose(b);
        const StartPlace& at = StartingGate.places[place];
        // The roll about the bike's own length, then the heading.
        dQuaternion turn, lean, q;
        dQFromAxisAndAngle(turn, 0, 1, 0, at.heading);
        dQFromAxisAndAngle(lean, 0, 0, 1, roll);
        dQMultiply0(q, turn, lean);
        double half = std::acos(std::clamp(q[0], -1.0, 1.0)), s = std::sin(half);
        if (s > 1e-9)
            BikeRotate(b, (float)(q[1] / s), (float)(q[2] / s), (float)(q[3] / s), (float)(2 * half));
        BikeTranslate(b, at.position[0], (float)TerrainHeightAt(terrain, at.position[0], at.position[2]) + 2,
                      at.position[2]);
        RaceSlots[slot] = {b, SlotRobot};
        return b;
    }
    Picture Render(bool hud)
    {
        for (int frame = 0; frame < 30; ++frame) {
            SceneRender(eye, rotation, FieldOfView, 0);
            TerrainRefresh(ActiveTerrain);
        }
        SceneRender(eye, rotation, FieldOfView, 0);
        if (hud) {
            DrawRaceOverlay(0);
            DrawScoreboard(0);
        }
        Picture rgb((size_t)Width * Height * 3);
        glFinish();
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, Width, Height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        return rgb;
    }
    // Pixels that differ by more than a little in the box (y up).
    static int Changed(const Picture& a, const Picture& b, int x0, int y0, int x1, int y1)
    {
        int changed = 0;
        for (int j = y0; j < y1; j++)
            for (int i = x0; i < x1; i++) {
                const unsigned char *p = &a[(size_t)(j * Width + i) * 3], *q = &b[(size_t)(j * Width + i) * 3];
                changed += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 24;
            }
        return changed;
    }
};

TEST_F(RaceOverlayGl, TheHudOverTheRaceOnRavorireve)
{
    ASSERT_GE(StartingGate.count, 2);
    ASSERT_NE(TrackMapTexture, 0u) << "ravorireve has a map";
    Bike* viewed = Rider(0, 0, "7", 0.8f);
    Rider(1, 1, "23", 0);
    BikeSetGear(viewed, 3);
    Standings.count = 2;
    Standings.rows[0] = {1, 0, 0};
    Standings.rows[1] = {0, 0, 0};
    ConsolePrint("Race on ravorireve");
    // Behind and above the viewed bike, looking along its heading.
    const StartPlace& at = StartingGate.places[0];
    float fx = -std::sin(at.heading), fz = -std::cos(at.heading);
    eye[0] = at.position[0] - fx * 12;
    eye[2] = at.position[2] - fz * 12;
    eye[1] = (float)TerrainHeightAt(terrain, eye[0], eye[2]) + 6;
    CameraBasisFromAngles(rotation, -0.25f, std::atan2(-fx, -fz));

    RaceClock.tick = 64;  // half a second: the caption shows
    Picture plain = Render(false);
    Picture hud = Render(true);
    std::string path = std::string(TRELMO_BINARY_DIR) + "/race_overlay.png";
    ASSERT_EQ(PngWriteRgb(path.c_str(), hud.data(), Width, Height), 1) << path;

    // Rows from the bottom: the rev counter's square of 0.2334 halfY, the
    // position box's 0.6227, the map's side of 0.4668 from the top.
    const int dial = (int)(Height / 2 * 0.2334025 * 2), box = (int)(Height / 2 * 0.6227179), map = (int)(Height / 2 * 0.466805);
    EXPECT_GT(Changed(plain, hud, Width - dial, 0, Width, dial), dial * dial / 3) << "rev counter";
    EXPECT_GT(Changed(plain, hud, 0, box / 8, box, box * 13 / 16), box * box / 4) << "position box";
    EXPECT_GT(Changed(plain, hud, Width - map, Height - map, Width, Height), map * map / 3) << "map";
    EXPECT_GT(Changed(plain, hud, Width / 2 - 60, Height / 2 - 10, Width / 2 + 60, Height / 2 + 20), 100)
        << "caption";
    EXPECT_GT(Changed(plain, hud, 0, Height - 24, 200, Height - 8), 100) << "the console line";
    EXPECT_EQ(Changed(plain, hud, Width / 2 - 40, 4, Width / 2 + 40, 40), 0) << "clear below the middle";
    // The needle is red on the dial.
    int red = 0;
    for (int j = 0; j < dial; j++)
        for (int i = Width - dial; i < Width; i++) {
            const unsigned char* p = &hud[(size_t)(j * Width + i) * 3];
            red += p[0] > 140 && p[1] < 60 && p[2] < 60;
        }
    EXPECT_GT(red, 20) << "the needle";

    // Three seconds on the caption has gone.
    RaceClock.tick = 384;
    Picture later = Render(true);
    EXPECT_LT(Changed(Render(false), later, Width / 2 - 60, Height / 2 - 10, Width / 2 + 60, Height / 2 + 20), 60);
}

// Online, over another rider, his name shows across the view near the
// bottom: the 29th of 30 rows (16 pixels each) from the top.
TEST_F(RaceOverlayGl, OnlineTheViewedRidersNameShowsNearTheBottom)
{
    Rider(0, 0, "7", 0);
    SettingsStore.setup.leanIndicator.index = 0;
    const StartPlace& at = StartingGate.places[0];
    eye[0] = at.position[0];
    eye[2] = at.position[2] + 12;
    eye[1] = (float)TerrainHeightAt(terrain, eye[0], eye[2]) + 6;
    CameraBasisFromAngles(rotation, -0.25f, 0);
    RaceClock.tick = 1000;
    NetConnection.riders[0].name = "Rival Rider";
    Picture offline = Render(true);
    NetConnection.socket = 99;  // only the value is read
    NetConnection.ownSlot = 1;
    Picture online = Render(true);
    NetConnection.ownSlot = 0;
    Picture own = Render(true);
    NetConnection = {};
    EXPECT_GT(Changed(offline, online, Width / 2 - 50, 16, Width / 2 + 50, 32), 80) << "the name";
    EXPECT_EQ(Changed(offline, online, Width / 2 - 50, 40, Width / 2 + 50, 200), 0) << "nothing above it";
    EXPECT_EQ(Changed(offline, own, Width / 2 - 50, 16, Width / 2 + 50, 32), 0) << "not over the own rider";
}

}  // namespace
