// The race scene of "ravorireve" drawn whole with bikes in it under the
// test command's Xvfb: four numbered riders at the first turn, one of them
// down and the marshal there waving his flag, one spinning its rear wheel
// and throwing roost, and the viewed rider in its first-person forms.
// The pictures are kept beside the build as "race_scene_*.png".
#include "bike/bike_collide.h"
#include "bike/bike_setup.h"
#include "bike/bike_step.h"
#include "bike/dirt_values.h"
#include "bike/roost.h"
#include "common/random.h"
#include "game/scene_render.h"
#include "media/image.h"
#include "media/view_projection.h"
#include "terrain/terrain_lod.h"
#include "tests/bike/track_fixture.h"
#include "tests/track/gl/scene_window.h"
#include "track/camera_rotation.h"
#include "track/timing_gates.h"
#include "track/track_objects.h"
#include "media/view_projection.h"
#include "tests/support/display_missing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int Width = 640, Height = 480;
constexpr float FieldOfView = 80;

using Picture = std::vector<unsigned char>;  // RGB, bottom row first

struct RaceSceneGl : RavorireveTest {
    SceneWindow window;
    bool open = false;
    std::vector<BikeHolder> bikes;
    float eye[3] = {}, rotation[9] = {};

    void SetUp() override
    {
        open = window.Open("Trelmo race scene", Width, Height);
        if (!open)
            return DisplayMissing("no display or no GL context");
        RavorireveTest::SetUp();
        // The roost and rut options as the game's start-up leaves them.
        RoostFrequency = 250;
        ErodeStrength = 0.0f;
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
    // A bike numbered so in the slot, standing on the ground at (x, z), or
    // lying on its side when rolled.
    Bike* Rider(int slot, const char* number, float x, float z, float heading, float roll = 0)
    {
        bikes.push_back(BikeMake("kx250f(2009)", number));
        Bike* b = bikes.back().get();
        BikeResetPose(b);
        // The roll about the bike's own length, then the heading.
        dQuaternion turn, lean, q;
        dQFromAxisAndAngle(turn, 0, 1, 0, heading);
        dQFromAxisAndAngle(lean, 0, 0, 1, roll);
        dQMultiply0(q, turn, lean);
        double half = std::acos(std::clamp(q[0], -1.0, 1.0)), s = std::sin(half);
        if (s > 1e-9)
            BikeRotate(b, (float)(q[1] / s), (float)(q[2] / s), (float)(q[3] / s), (float)(2 * half));
        BikeTranslate(b, x, (float)TerrainHeightAt(terrain, x, z) - 1, z);
        while (BikeTerrainContacts(b)) {
            dJointGroupEmpty(ContactGroup);
            BikeTranslate(b, 0, 0.25f, 0);
        }
        dJointGroupEmpty(ContactGroup);
        BikeEnable(b);
        BikeSetClutch(b, 1);
        RaceSlots[slot] = {b, SlotRobot};
        return b;
    }
    // The race tick's order for the bikes: contacts, roost, step, roost moved.
    void Tick()
    {
        for (BikeHolder& b : bikes)
            BikeTerrainContacts(b.get());
        for (BikeHolder& b : bikes)
            BikeRoost(b.get(), 1);
        dWorldStep(PhysicsWorld, TickSeconds);
        dJointGroupEmpty(ContactGroup);
        for (BikeHolder& b : bikes)
            BikeStep(b.get(), 1);
        RoostUpdate();
        RaceClock.tick++;
    }
    // Frames until the ground textures have caught up with the eye.
    Picture Render(int viewedSlot)
    {
        for (int frame = 0; frame < 30; ++frame) {
            SceneRender(eye, rotation, FieldOfView, viewedSlot);
            TerrainRefresh(ActiveTerrain);
        }
        SceneRender(eye, rotation, FieldOfView, viewedSlot);
        Picture rgb((size_t)Width * Height * 3);
        glFinish();
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, Width, Height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        return rgb;
    }
    static void Keep(const Picture& rgb, const char* name)
    {
        std::string path = std::string(TRELMO_BINARY_DIR "/race_scene_") + name + ".png";
        EXPECT_EQ(PngWriteRgb(path.c_str(), rgb.data(), Width, Height), 1) << path;
    }
    // Where a world point lands in the picture (y up); false behind the eye.
    bool OnScreen(const dReal* p, int* px, int* py) const
    {
        float d[3] = {(float)p[0] - eye[0], (float)p[1] - eye[1], (float)p[2] - eye[2]};
        float v[3];
        for (int c = 0; c < 3; c++)
            v[c] = d[0] * rotation[c] + d[1] * rotation[3 + c] + d[2] * rotation[6 + c];
        if (v[2] >= 0)
            return false;
        *px = (int)std::lround(Width / 2.0 * (1 + v[0] / -v[2] / ScreenHalfWidth));
        *py = (int)std::lround(Height / 2.0 * (1 + v[1] / -v[2] / ScreenHalfHeight));
        return *px >= 0 && *px < Width && *py >= 0 && *py < Height;
    }
    // Pixels differing by more than a little within r of (x, y).
    static int Changed(const Picture& a, const Picture& b, int x, int y, int r)
    {
        int changed = 0;
        for (int j = std::max(0, y - r); j < std::min(Height, y + r + 1); j++)
            for (int i = std::max(0, x - r); i < std::min(Width, x + r + 1); i++) {
                const unsigned char *p = &a[(size_t)(j * Width + i) * 3], *q = &b[(size_t)(j * Width + i) * 3];
                changed += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 24;
            }
        return changed;
    }
};

// The marshal watching a checkpoint; null when there is none.
const Flagger* MarshalOf(int checkpoint)
{
    for (int i = 0; i < Flaggers.count; i++) {
        const Flagger* f = FlaggerAt(i);
        for (int c : f->checkpoints)
            if (c == checkpoint)
                return f;
    }
    return nullptr;
}

int ActiveRoost()
{
    int n = 0;
    for (const RoostParticle* p = RoostPool.active; p; p = p->next)
        n++;
    return n;
}

TEST_F(RaceSceneGl, BikesRidersRoostAndTheMarshalAtTheFirstTurn)
{
    // A rider who has passed two gates crosses checkpoint lapList[2] next.
    ASSERT_GE(TimingGates.firstLapCount, 3);
    const int next = TimingGates.lapList[2] % LapNoSection;
    const Flagger* marshal = MarshalOf(next);
    ASSERT_NE(marshal, nullptr) << "a marshal watches checkpoint " << next;
    const Billboard* flag = BillboardAt(marshal->billboard);
    const float* gate = TimingGates.checkpoints[next].point;

    // The riders stand across the track at the gate, the camera 20 ft back
    // from them on the far side from the marshal, who shows between them.
    float away[2] = {gate[0] - flag->x, gate[2] - flag->z};
    float length = std::hypot(away[0], away[1]);
    away[0] /= length, away[1] /= length;
    const float across[2] = {-away[1], away[0]};
    const float target[2] = {gate[0] + across[0] * 4, gate[2] + across[1] * 4};
    float x = target[0] + away[0] * 20, z = target[1] + away[1] * 20;
    eye[0] = x, eye[1] = (float)TerrainHeightAt(terrain, x, z) + 5, eye[2] = z;
    float look[3] = {target[0] - eye[0], (float)TerrainHeightAt(terrain, target[0], target[1]) + 2 - eye[1],
                     target[1] - eye[2]};
    float lookLength = std::sqrt(look[0] * look[0] + look[1] * look[1] + look[2] * look[2]);
    CameraBasisFromAngles(rotation, std::asin(look[1] / lookLength), std::atan2(look[0], look[2]));

    Picture empty = Render(-1);
    Keep(empty, "empty");
    EXPECT_EQ(flag->texture, marshal->idleTexture) << "nobody down";

    const float heading = std::atan2(across[0], across[1]);  // facing along the track
    struct Place {
        int slot;
        const char* number;
        float side;
        float turn;  // from the track's direction
        float roll;
    };
    // Left to right in the picture: the spinning bike, whose roost flies off
    // to the left, the viewed rider, another, and the fallen one on its side.
    const Place places[] = {
        {3, "7", -11, 0, 1.4f}, {17, "23", -5, 0, 0}, {40, "41", 6.5f, 0, 0}, {96, "99", 13, -0.9f, 0}};
    Bike* riders[4];
    for (int k = 0; k < 4; k++)
        riders[k] = Rider(places[k].slot, places[k].number, gate[0] + across[0] * places[k].side,
                          gate[2] + across[1] * places[k].side, heading + places[k].turn, places[k].roll);
    Bike *down = riders[0], *spinning = riders[3];
    const int viewed = places[2].slot;

    // The spinning bike's front brake holds it while the throttle spins the
    // rear wheel.
    RandomSeed(5489);
    BikeThrowRider(down);
    BikeSetFrontBrake(spinning, 1);
    BikeSetThrottle(spinning, 1);
    for (int t = 0; t < 160; t++)
        Tick();
    EXPECT_TRUE(BikeIsDown(down));
    ASSERT_GT(ActiveRoost(), 20) << "the spinning wheel throws roost";
    Standings.count = 4;
    for (int k = 0; k < 4; k++)
        Standings.rows[k] = {places[k].slot, 2, 0};

    Picture full = Render(-1);
    Keep(full, "full");
    EXPECT_EQ(flag->texture, marshal->alertTexture) << "the marshal of the fallen rider's next gate";
    int px, py;
    for (Bike* b : riders) {
        ASSERT_TRUE(OnScreen(dBodyGetPosition(b->bodies[FrameBody]), &px, &py));
        EXPECT_GT(Changed(empty, full, px, py, 6), 40) << "a bike at " << px << ", " << py;
    }
    // The roost shows where its particles fly, clear of the bikes.
    const dReal* rear = dBodyGetPosition(spinning->bodies[RearWheelBody]);
    int rearX, rearY, shown = 0, clear = 0;
    ASSERT_TRUE(OnScreen(rear, &rearX, &rearY));
    for (const RoostParticle* p = RoostPool.active; p; p = p->next) {
        RoostFlight flight = RoostParticleFlight(p);
        dReal at[3] = {flight.position[0], flight.position[1], flight.position[2]};
        if (!OnScreen(at, &px, &py) || px > rearX - 20)
            continue;
        clear++;
        shown += Changed(empty, full, px, py, 1) > 0;
    }
    ASSERT_GT(clear, 5);
    EXPECT_GT(shown, clear / 2) << "of " << clear << " particles in view";

    SceneSettingsFixture.hideFirstPersonRider = 0;
    Picture firstPerson = Render(viewed);
    Keep(firstPerson, "first_person");
    SceneSettingsFixture.hideFirstPersonRider = 1;
    Picture hidden = Render(viewed);
    Keep(hidden, "hidden_rider");
    ASSERT_TRUE(OnScreen(dBodyGetPosition(riders[2]->bodies[RiderBody]), &px, &py));
    EXPECT_GT(Changed(full, firstPerson, px, py, 12), 20) << "the first-person rider has no helmet";
    EXPECT_GT(Changed(firstPerson, hidden, px, py, 12), 40) << "no rider at all";
    for (int k : {0, 1, 3}) {
        ASSERT_TRUE(OnScreen(dBodyGetPosition(riders[k]->bodies[FrameBody]), &px, &py));
        EXPECT_EQ(Changed(full, hidden, px, py, 4), 0) << "the other riders stay";
    }
}

}  // namespace
