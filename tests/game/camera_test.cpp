// The cameras' rules without a window: the chase camera's blend, rigid
// heading, ground floor and kept direction, the spectator's orbit and
// distance, the free camera's flight and following, the keyframe flight,
// and the ground's disc average they all keep above.
#include "game/camera.h"

#include "bike/physics_world.h"
#include "game/control_map.h"
#include "terrain/terrain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <numbers>
#include <string>

namespace {

constexpr float Pi = std::numbers::pi_v<float>;

// A terrain of 2^(n+1)+1 samples a side, shaped by h(x, z).
struct Field {
    std::unique_ptr<Terrain> record = std::make_unique<Terrain>();  // too big for the stack
    Terrain& terrain = *record;
    Field(int n, float spacing, const std::function<float(float, float)>& h)
    {
        TerrainSetUnloaded(&terrain);
        EXPECT_EQ(TerrainAllocate(&terrain, n, spacing), 1);
        int s = terrain.samplesPerSide;
        for (int j = 0; j < s; j++)
            for (int i = 0; i < s; i++)
                terrain.heights[j * s + i] = h((float)i * spacing, (float)j * spacing);
    }
    ~Field() { TerrainRelease(&terrain); }
};

TEST(TerrainDiscAverage, FlatCornerAndRamp)
{
    Field flat(4, 2, [](float, float) { return 7.0f; });
    EXPECT_FLOAT_EQ(TerrainDiscAverage(&flat.terrain, 30, 30, 10), 7);
    EXPECT_FLOAT_EQ(TerrainDiscAverage(&flat.terrain, 0, 0, 10), 7) << "the edge repeats outside";

    // One corner sample of 10 in a field of 0: every point off the field
    // round the corner repeats it.
    Field corner(4, 2, [](float x, float z) { return x == 0 && z == 0 ? 10.0f : 0.0f; });
    EXPECT_NEAR(TerrainDiscAverage(&corner.terrain, 0, 0, 10), 3.09989f, 1e-5f);

    Field ramp(5, 2, [](float x, float) { return x / 2; });
    EXPECT_NEAR(TerrainDiscAverage(&ramp.terrain, 100, 60, 10), 50, 1e-4f);
    // Between samples too.
    EXPECT_NEAR(TerrainDiscAverage(&ramp.terrain, 61, 61, 10), 30.5f, 1e-3f);
}

TEST(ChaseCamera, LocalDirectionBlendsHeadingIntoTravel)
{
    // Heading -z, travelling along +x: the camera sits at +z (behind) until
    // 10 ft/s, then swings towards -x (behind the travel).
    const float forward[3] = {0, 0, -1};
    struct Case {
        float speed;
        int rigid;
        float x, z;
    } cases[] = {
        {0, 0, 0, 1},    {10, 0, 0, 1},   {20, 0, -10, 0.5f}, {25, 0, -18.75f, 0.25f},
        {30, 0, -30, 0}, {45, 0, -45, 0}, {45, 1, 0, 1},      {20, 1, 0, 1},
    };
    for (const Case& c : cases) {
        const float velocity[3] = {c.speed, -7, 0};  // the vertical part plays no part
        float d[2];
        ChaseLocalDirection(forward, velocity, c.rigid, d);
        EXPECT_NEAR(d[0], c.x, 1e-5f) << c.speed << " rigid " << c.rigid;
        EXPECT_NEAR(d[1], c.z, 1e-5f) << c.speed << " rigid " << c.rigid;
    }
    // A bike pointing straight up at rest has no direction: the previous
    // one stays, +z before any.
    const float up[3] = {0, 1, 0}, still[3] = {0, 0, 0};
    float kept[2] = {0, 1}, d[2];
    ChaseLocalDirection(up, still, 0, d);
    ChaseDirectionKeep(d, kept);
    EXPECT_EQ(d[0], 0);
    EXPECT_EQ(d[1], 1);
    float turned[2] = {3, -4};
    ChaseDirectionKeep(turned, kept);
    ChaseLocalDirection(up, still, 1, d);
    ChaseDirectionKeep(d, kept);
    EXPECT_EQ(d[0], 3);
    EXPECT_EQ(d[1], -4);
}

TEST(ChaseCamera, PoseLooksAtTheAimFromDistanceAndHeightAboveTheFloor)
{
    Field flat(5, 2, [](float, float) { return 0.0f; });
    const float aim[3] = {60, 2.52f, 60}, behind[2] = {0, 2};
    float eye[3], r[9];
    ChaseCameraPose(&flat.terrain, aim, behind, 10, 5, eye, r);
    EXPECT_FLOAT_EQ(eye[0], 60);
    EXPECT_FLOAT_EQ(eye[1], 7.52f);
    EXPECT_FLOAT_EQ(eye[2], 70);
    // Columns x, y, z: z from the aim to the eye, x level, y their cross.
    const float z[3] = {0, 5 / std::sqrt(125.0f), 10 / std::sqrt(125.0f)};
    for (int row = 0; row < 3; row++) {
        EXPECT_NEAR(r[3 * row + 2], z[row], 1e-6f);
        EXPECT_NEAR(r[3 * row], row == 0 ? 1 : 0, 1e-6f);
    }
    EXPECT_EQ(r[3], 0) << "the right axis stays level";
    EXPECT_NEAR(r[1] * r[2] + r[4] * r[5] + r[7] * r[8], 0, 1e-6f);
    EXPECT_NEAR(r[1] * r[1] + r[4] * r[4] + r[7] * r[7], 1, 1e-6f);
    EXPECT_GT(r[4], 0) << "up is up";

    // Over raised ground the camera keeps 5 ft above its disc average.
    Field hill(5, 2, [](float, float) { return 20.0f; });
    const float buried[3] = {60, 2, 60}, side[2] = {-1, 0};
    ChaseCameraPose(&hill.terrain, buried, side, 10, 5, eye, r);
    EXPECT_FLOAT_EQ(eye[0], 50);
    EXPECT_FLOAT_EQ(eye[1], 25);
    EXPECT_FLOAT_EQ(eye[2], 60);
}

TEST(ChaseCamera, SpectatorOrbitWrapsAndDistanceKeepsItsFloor)
{
    float d[2];
    ChaseOrbitDirection(Pi / 2, d);
    EXPECT_NEAR(d[0], 1, 1e-6f);
    EXPECT_NEAR(d[1], 0, 1e-6f);

    float channel[ControlChannelCount] = {};
    SpectatorChaseState chase = {Pi - 0.001f, 0.26f, 5};
    channel[ChannelSteer] = 1;
    channel[ChannelThrottle] = 1;
    channel[ChannelShift] = -1;
    SpectatorChaseTick(&chase, channel);
    EXPECT_NEAR(chase.orbit, -Pi - 0.001f + 0.0061359233f, 1e-5f) << "wrapped past pi";
    EXPECT_FLOAT_EQ(chase.distance, 0.25f);
    EXPECT_FLOAT_EQ(chase.height, 5 - 1.0f / 128);
    SpectatorChaseTick(&chase, channel);
    EXPECT_FLOAT_EQ(chase.distance, 0.25f) << "no nearer";
    channel[ChannelSteer] = -1;
    for (int t = 0; t < 3; t++)
        SpectatorChaseTick(&chase, channel);
    EXPECT_NEAR(chase.orbit, Pi - 0.001f - 0.0061359233f, 1e-5f) << "and back";
    channel[ChannelThrottle] = 0;
    channel[ChannelFrontBrake] = 1;
    SpectatorChaseTick(&chase, channel);
    EXPECT_FLOAT_EQ(chase.distance, 0.25f + 1.0f / 64);
}

struct FreeFlight : ::testing::Test {
    Field flat{5, 2, [](float, float) { return 10.0f; }};
    float channel[ControlChannelCount] = {};
    FreeCameraState camera = {{60, 30, 10}, 0, 0, 0, 0, 0};
    void Fly(int ticks, const FreeCameraTarget* target = nullptr, int paused = 0)
    {
        for (int t = 0; t < ticks; t++)
            FreeCameraFly(&camera, channel, target, paused, &flat.terrain);
    }
};

TEST_F(FreeFlight, AtRestStaysPut)
{
    const FreeCameraState before = camera;
    Fly(200);
    EXPECT_EQ(memcmp(&camera, &before, sizeof camera), 0);
}

TEST_F(FreeFlight, ThrottleGivesTwentyFeetPerSecondSquaredUpToItsCap)
{
    channel[ChannelThrottle] = 1;
    Fly(1);
    EXPECT_FLOAT_EQ(camera.speed, 20.0f / 128);
    EXPECT_FLOAT_EQ(camera.position[2], 10 + 20.0f / 128 / 128) << "along +z at yaw 0";
    Fly(128 * 6);
    EXPECT_FLOAT_EQ(camera.speed, 99.53125f) << "the cap of 100 comes before the drag";
    channel[ChannelThrottle] = 0;
    Fly(128 * 2);
    EXPECT_FLOAT_EQ(camera.speed, 0) << "the drag stops it";
    channel[ChannelFrontBrake] = 1;
    Fly(1);
    EXPECT_FLOAT_EQ(camera.speed, -20.0f / 128) << "backwards";
}

TEST_F(FreeFlight, NeverBelowTwoFeetOverTheGroundWhileMoving)
{
    camera.position[1] = 11;
    camera.pitch = -Pi / 2;
    channel[ChannelThrottle] = 1;
    Fly(64);
    EXPECT_FLOAT_EQ(camera.position[1], 12);
}

TEST_F(FreeFlight, ManualRatesSlewByPiPerSecond)
{
    channel[ChannelSteer] = 1;
    channel[ChannelShift] = 1;
    Fly(1);
    EXPECT_NEAR(camera.yawRate, Pi / 128, 1e-6f);
    EXPECT_NEAR(camera.pitchRate, Pi / 128, 1e-6f);
    Fly(128);
    EXPECT_FLOAT_EQ(camera.yawRate, 1.1780972f);
    EXPECT_FLOAT_EQ(camera.pitchRate, 0.7853982f);
    camera.pitch = 1.5f;
    Fly(64);
    EXPECT_FLOAT_EQ(camera.pitch, Pi / 2) << "held at straight up";
}

// The command, seen as the rate that a rate already at it keeps.
float YawCommand(FreeFlight* f, float guess, const FreeCameraTarget& target, int paused = 0)
{
    f->camera.yawRate = guess + 0.01f;
    f->Fly(1, &target, paused);
    return f->camera.yawRate;
}

TEST_F(FreeFlight, FollowingTurnsTowardsTheBike)
{
    channel[ChannelSitDab] = 0.5f;
    const float* at = camera.position;
    struct Case {
        const char* what;
        float offset[3];
        float velocity[3];
        int paused;
        float command;
    } cases[] = {
        {"to the side", {10, 0, 0}, {0, 0, 0}, 0, Pi / 2},
        {"behind: the error held to pi/2", {1, 0, -10}, {0, 0, 0}, 0, Pi / 2},
        {"ahead", {0, 0, 10}, {0, 0, 0}, 0, 0},
        {"half left, moving back across: the feed-forward dropped", {10, 0, 10}, {-100, 0, 0}, 0, Pi / 4},
        {"half left, moving on: feed-forward added", {10, 0, 10}, {100, 0, 0}, 0,
         Pi / 4 + (std::atan2(10 + 100.0f / 128, 10.0f) - Pi / 4) * 128},
        {"paused: no feed-forward", {10, 0, 10}, {100, 0, 0}, 1, Pi / 4},
    };
    for (const Case& c : cases) {
        camera.yaw = 0;
        FreeCameraTarget target = {{at[0] + c.offset[0], at[1] + c.offset[1], at[2] + c.offset[2]},
                                   {c.velocity[0], c.velocity[1], c.velocity[2]}};
        EXPECT_NEAR(YawCommand(this, c.command, target, c.paused), c.command, 1e-3f) << c.what;
    }
    // Above it the pitch turns up at pi/4 of its error.
    camera.yaw = 0, camera.pitch = 0, camera.pitchRate = 0;
    FreeCameraTarget above = {{at[0], at[1] + 10, at[2] + 10}, {0, 0, 0}};
    camera.pitchRate = Pi / 4 * Pi / 4 + 0.01f;
    Fly(1, &above);
    EXPECT_NEAR(camera.pitchRate, Pi / 4 * Pi / 4, 1e-4f);
    // Without sit/dab it flies by the channels again.
    channel[ChannelSitDab] = 0.125f;
    camera.yawRate = 0;
    Fly(1, &above);
    EXPECT_EQ(camera.yawRate, 0);
}

CameraKeyframe Key(int32_t tick, float x, float angle, float fov, float sign = 1)
{
    return {{x, 2 * x, 3 * x}, {0, sign * std::sin(angle / 2), 0, sign * std::cos(angle / 2)}, fov, tick};
}

// The scene's rotation for a camera turned by angle about y: the view runs
// along (-sin, 0, -cos) turned half round, so along (sin, 0, cos).
void ExpectTurnedBy(const float r[9], float angle, const char* what)
{
    const float view[3] = {-r[2], -r[5], -r[8]};
    EXPECT_NEAR(view[0], std::sin(angle), 1e-5f) << what;
    EXPECT_NEAR(view[1], 0, 1e-5f) << what;
    EXPECT_NEAR(view[2], std::cos(angle), 1e-5f) << what;
    EXPECT_NEAR(r[4], 1, 1e-5f) << what;
}

TEST(KeyframeCamera, HoldsTheEndsAndFliesBetween)
{
    const CameraKeyframe keys[] = {Key(100, 0, 0, 60), Key(300, 10, Pi / 2, 100)};
    struct Case {
        int32_t tick;
        float x, angle, fov;
    } cases[] = {
        {0, 0, 0, 60},     {100, 0, 0, 60},       {200, 5, Pi / 4, 80},
        {250, 7.5f, 2 * std::atan2(0.75f * std::sin(Pi / 4), 0.25f + 0.75f * std::cos(Pi / 4)), 90}, {300, 10, Pi / 2, 100}, {5000, 10, Pi / 2, 100},
    };
    for (const Case& c : cases) {
        float eye[3], r[9], fov;
        ASSERT_EQ(KeyframeCameraPose(keys, 2, c.tick, eye, r, &fov), 1);
        EXPECT_NEAR(eye[0], c.x, 1e-5f) << c.tick;
        EXPECT_NEAR(eye[2], 3 * c.x, 1e-4f) << c.tick;
        EXPECT_NEAR(fov, c.fov, 1e-4f) << c.tick;
        ExpectTurnedBy(r, c.angle, std::to_string(c.tick).c_str());
    }
    float eye[3], r[9], fov;
    EXPECT_EQ(KeyframeCameraPose(keys, 0, 0, eye, r, &fov), 0);
}

TEST(KeyframeCamera, OppositeSignsOfOneRotationDoNotFlip)
{
    const CameraKeyframe keys[] = {Key(0, 0, 0.7f, 90), Key(128, 0, 0.7f, 90, -1)};
    for (int32_t tick : {0, 32, 64, 96, 127}) {
        float eye[3], r[9], fov;
        ASSERT_EQ(KeyframeCameraPose(keys, 2, tick, eye, r, &fov), 1);
        ExpectTurnedBy(r, 0.7f, std::to_string(tick).c_str());
    }
}

} // namespace
