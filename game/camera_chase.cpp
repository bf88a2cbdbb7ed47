// The chase camera: behind the viewed bike, turned by the bike's heading
// and travel for a local rider, by the spectator's orbit for any other.
#include "game/camera.h"

#include "bike/bike_setup.h"
#include "bike/physics_world.h"
#include "common/unit_math.h"
#include "game/control_map.h"
#include "game/race_state.h"
#include "game/run_options.h"
#include "game/scene_render.h"
#include "media/scene_values.h"
#include "settings/settings_store.h"
#include "terrain/terrain.h"
#include "terrain/terrain_values.h"

#include <ode/ode.h>

#include <algorithm>
#include <cmath>

namespace {

// Places a camera behind the viewed bike and draws the scene from it. Each frame picks a
// horizontal direction, from heading and travel or from the orbit angle, passes it through the
// kept direction so that it has a length, and turns it into an eye and a rotation. The kept
// direction lasts from frame to frame. The spectator's tick changes the orbit, distance and height
// that later frames read.
constexpr float BlendFromSpeed = 10;   // ft/s: the heading alone below
constexpr float BlendPerSpeed = 0.05f; // so travel alone from 30 ft/s
constexpr float TravelOnlySquared = 900;
constexpr float GroundClearance = 5;
constexpr float GroundDisc = 10;

// The direction the camera came from when the last one had no length.
float ChaseKept[2] = {0, 1};

} // namespace

// The result is not of unit length, and the velocity enters the blend in ft/s, so travel outweighs
// the unit heading early. At 20 ft/s k is 0.5: heading (0, 1) and velocity (20, 0) blend to (10,
// 0.5), already about 87 degrees round, and the result is (-10, -0.5). At 30 ft/s k reaches 1, so
// the two branches meet without a jump.
void ChaseLocalDirection(const float forward[3], const float velocity[3], int rigid, float direction[2])
{
    float f[2] = {forward[0], forward[2]};
    if (!rigid) {
        const float v[2] = {velocity[0], velocity[2]};
        float s2 = v[0] * v[0] + v[1] * v[1];
        if (s2 < TravelOnlySquared) {
            float k = std::clamp((std::sqrt(s2) - BlendFromSpeed) * BlendPerSpeed, 0.0f, 1.0f);
            for (int c = 0; c < 2; c++)
                f[c] += (v[c] - f[c]) * k;
        } else {
            f[0] = v[0], f[1] = v[1];
        }
    }
    direction[0] = -f[0], direction[1] = -f[1];
}

void ChaseOrbitDirection(float orbit, float direction[2])
{
    direction[0] = std::sin(orbit);
    direction[1] = std::cos(orbit);
}

void ChaseDirectionKeep(float direction[2], float kept[2])
{
    // Both parts are zero when, say, a rigid camera's bike points straight up. ChaseCameraPose
    // divides by the length, so it relies on this replacement.
    if (direction[0] == 0 && direction[1] == 0) {
        direction[0] = kept[0], direction[1] = kept[1];
        return;
    }
    kept[0] = direction[0], kept[1] = direction[1];
}

void ChaseCameraPose(const Terrain* terrain, const float aim[3], const float direction[2], float distance,
                     float height, float eye[3], float rotation[9])
{
    float length = std::sqrt(direction[0] * direction[0] + direction[1] * direction[1]);
    eye[0] = aim[0] + distance * direction[0] / length;
    eye[2] = aim[2] + distance * direction[1] / length;
    // The ground is sampled under the eye, so x and z must be set first. The axes are worked out
    // afterwards and so tilt down to the aim point when the ground lifts the eye.
    eye[1] = std::max(aim[1] + height, TerrainDiscAverage(terrain, eye[0], eye[2], GroundDisc) + GroundClearance);
    float z[3] = {eye[0] - aim[0], eye[1] - aim[1], eye[2] - aim[2]};
    Unit(z);
    // World up crossed with z: x stays horizontal, so the camera does not roll. This needs an eye
    // that is not straight above the aim point.
    float x[3] = {z[2], 0, -z[0]};
    Unit(x);
    float y[3] = {z[1] * x[2] - z[2] * x[1], z[2] * x[0] - z[0] * x[2], z[0] * x[1] - z[1] * x[0]};
    Unit(y);
    for (int r = 0; r < 3; r++) {
        rotation[3 * r] = x[r];
        rotation[3 * r + 1] = y[r];
        rotation[3 * r + 2] = z[r];
    }
}

void ChaseCamera()
{
    Bike* bike = RaceSlots[ViewedSlot].bike;
    if (!bike)
        return;
    dBodyID frame = BikeFrameBody(bike);
    dVector3 p;
    dBodyGetRelPointPos(frame, ChaseCenter[0], ChaseCenter[1], ChaseCenter[2], p);
    const float aim[3] = {(float)p[0], (float)p[1], (float)p[2]};
    const dReal* r = dBodyGetRotation(frame);
    const dReal* v = dBodyGetLinearVel(frame);
    const float velocity[3] = {(float)v[0], (float)v[1], (float)v[2]};
    float direction[2], distance, height;
    if (RaceSlots[ViewedSlot].controller == SlotLocal) {
        // The third column of ODE's four-wide rows, negated: the bike's forward is its frame's -z.
        const float forward[3] = {-(float)r[2], -(float)r[6], -(float)r[10]};
        ChaseLocalDirection(forward, velocity, SettingsStore.rigidCamera.index != 0, direction);
        distance = (float)SettingsStore.thirdPersonDistance.value;
        height = (float)SettingsStore.thirdPersonHeight.value;
    } else {
        ChaseOrbitDirection(SpectatorChase.orbit, direction);
        distance = SpectatorChase.distance;
        height = SpectatorChase.height;
    }
    ChaseDirectionKeep(direction, ChaseKept);
    float eye[3], rotation[9];
    ChaseCameraPose(ActiveTerrain, aim, direction, distance, height, eye, rotation);
    // Zero while the scene is drawn; the bike's velocity goes in after SceneRender, for later
    // readers.
    std::fill(SceneCamera.velocity, SceneCamera.velocity + 3, 0.0f);
    SceneRender(eye, rotation, (float)SettingsStore.fov.value, -1);
    std::copy(velocity, velocity + 3, SceneCamera.velocity);
}

void SpectatorChaseTick(SpectatorChaseState* chase, const float* channel)
{
    constexpr float OrbitPerTick = Pi / 512;
    constexpr float Step = 1.0f / 64;
    // With steer held at 1 a full circle takes 1024 ticks. The remainder keeps the angle within
    // -Pi to Pi.
    chase->orbit = std::remainder(chase->orbit + channel[ChannelSteer] * OrbitPerTick, 2 * Pi);
    // The 0.25 ft floor keeps the eye off the aim point's vertical, where the pose has no
    // direction.
    if (channel[ChannelThrottle] > 0.5f)
        chase->distance = std::max(chase->distance - Step, 0.25f);
    if (channel[ChannelFrontBrake] > 0.5f)
        chase->distance += Step;
    chase->height += (float)TickSeconds * channel[ChannelShift];
}
