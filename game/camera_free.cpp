// The free camera: flown by the controls, or turning to follow the viewed
// bike, with rates that slew towards their commands and a speed that
// thrust raises against a drag.
#include "game/camera.h"

#include "bike/bike_setup.h"
#include "bike/physics_world.h"
#include "common/unit_math.h"
#include "game/control_map.h"
#include "game/race_state.h"
#include "game/scene_render.h"
#include "media/scene_values.h"
#include "settings/settings_store.h"
#include "terrain/terrain.h"
#include "terrain/terrain_values.h"
#include "track/camera_rotation.h"

#include <ode/ode.h>

#include <algorithm>
#include <cmath>

namespace {

// Flies a camera that belongs to no bike, and draws from it. Each tick in view mode 4 turns the
// control channels, or the viewed bike's position and velocity, into yaw and pitch commands, slews
// the rates towards them, then updates the angles, the speed and the position in that order. The
// frame step draws from that state unless a keyframe flight takes its place. In view mode 3 the
// same tick entry passes the channels to the chase camera instead.
constexpr float FollowFrom = 0.125f;       // channel 6 above this follows the bike
constexpr float YawPerSteer = 3 * Pi / 8;  // rad/s
constexpr float PitchPerShift = Pi / 4;
constexpr float Thrust = 80, Drag = 60, TopSpeed = 100;  // ft/s^2, ft/s^2, ft/s
constexpr float GroundClearance = 2;
constexpr float GroundDisc = 10;

// Brings an angle into -Pi to Pi, so a difference of 3.5 becomes about -2.78 and the camera turns
// the short way.
float Wrap(float angle) { return std::remainder(angle, 2 * Pi); }

// v moved towards 0 by step, never past it.
float Towards0(float v, float step) { return v > 0 ? std::max(v - step, 0.0f) : std::min(v + step, 0.0f); }

// The feed-forward rate is dropped when it would turn against the error.
float Agreeing(float feedForward, float error) { return feedForward * error < 0 ? 0 : feedForward; }

// The angle the target moves in one tick, as a rate in rad/s, limited to one turn a second. Paused
// gives 0, so the bike's velocity adds no lead.
float FeedForward(float from, float to, float dt, int paused)
{
    return paused ? 0 : std::clamp(Wrap(to - from) / dt, -2 * Pi, 2 * Pi);
}

// Yaw 0 looks along +z and grows towards +x, matching the sine and cosine that move the camera in
// FreeCameraFly.
float YawTo(const float r[3]) { return std::atan2(r[0], r[2]); }
float PitchTo(const float r[3]) { return std::atan2(r[1], std::sqrt(r[0] * r[0] + r[2] * r[2])); }

} // namespace

// Sets the position alone: angles, rates and speed stay as they were.
void FreeCameraOver(Bike* bike)
{
    const dReal* p = dBodyGetPosition(BikeFrameBody(bike));
    FreeCamera.position[0] = (float)p[0];
    FreeCamera.position[1] = (float)p[1] + 5;
    FreeCamera.position[2] = (float)p[2];
}

void FreeCameraFly(FreeCameraState* camera, const float* channel, const FreeCameraTarget* target, int paused,
                   const Terrain* terrain)
{
    const float dt = (float)TickSeconds;
    float yawCommand, pitchCommand;
    if (channel[ChannelSitDab] > FollowFrom && target) {
        float r[3], ahead[3];
        // Both vectors start at the camera's present position; ahead ends where the bike would be
        // one tick later.
        for (int k = 0; k < 3; k++) {
            r[k] = target->position[k] - camera->position[k];
            ahead[k] = target->position[k] + target->velocity[k] * dt - camera->position[k];
        }
        float yawError = Wrap(YawTo(r) - camera->yaw);
        float yawAhead = Agreeing(FeedForward(YawTo(r), YawTo(ahead), dt, paused), yawError);
        // The error acts as a rate: 1 rad off asks for 1 rad/s, and 2 rad off is held to about
        // 1.57.
        yawCommand = yawAhead + std::clamp(yawError, -Pi / 2, Pi / 2);
        float pitchError = PitchTo(r) - camera->pitch;
        float pitchAhead = Agreeing(FeedForward(PitchTo(r), PitchTo(ahead), dt, paused), pitchError);
        pitchCommand = pitchError * (Pi / 4) + pitchAhead;
    } else {
        yawCommand = channel[ChannelSteer] * YawPerSteer;
        pitchCommand = channel[ChannelShift] * PitchPerShift;
    }
    // The gap between rate and command shrinks by at most Pi * dt. At 128 ticks a second, a rate
    // of 0 under a command of 1 becomes about 0.025, and a rate within one step of its command
    // lands on it exactly.
    camera->yawRate = yawCommand + Towards0(camera->yawRate - yawCommand, Pi * dt);
    camera->yaw = Wrap(camera->yaw + camera->yawRate * dt);
    camera->pitchRate = pitchCommand + Towards0(camera->pitchRate - pitchCommand, Pi * dt);
    camera->pitch = std::clamp(camera->pitch + camera->pitchRate * dt, -Pi / 2, Pi / 2);

    float s = camera->speed;
    if (channel[ChannelThrottle] > 0.5f)
        s = std::min(s + Thrust * dt, TopSpeed);
    if (channel[ChannelFrontBrake] > 0.5f)
        s = std::max(s - Thrust * dt, -TopSpeed);
    // Drag comes after the thrust and its limit. At 128 ticks a second thrust adds 0.625 and drag
    // takes 0.469, a net gain of 0.156 a tick, and full thrust settles at about 99.5 ft/s, not
    // 100.
    camera->speed = Towards0(s, Drag * dt);

    if (std::fabs(camera->speed) > 0.0001f) {
        float step = camera->speed * dt, cp = std::cos(camera->pitch);
        camera->position[0] += step * std::sin(camera->yaw) * cp;
        camera->position[1] += step * std::sin(camera->pitch);
        camera->position[2] += step * std::cos(camera->yaw) * cp;
        // Sampled after the move, at the new x and z. The floor can lift the camera but does not
        // pull it down.
        float floor = TerrainDiscAverage(terrain, camera->position[0], camera->position[2], GroundDisc) +
                      GroundClearance;
        camera->position[1] = std::max(camera->position[1], floor);
    }
}

void FreeCameraDraw()
{
    float eye[3], rotation[9], fieldOfView;
    // An empty list makes KeyframeCameraPose return 0, and drawing falls through to the free
    // camera.
    if (KeyframeSwitch && KeyframeCameraPose((const CameraKeyframe*)CameraKeyframes.data, CameraKeyframes.count,
                                             RaceClock.tick, eye, rotation, &fieldOfView)) {
        SceneRender(eye, rotation, fieldOfView, -1);
        return;
    }
    CameraBasisFromAngles(rotation, FreeCamera.pitch, FreeCamera.yaw);
    std::fill(SceneCamera.velocity, SceneCamera.velocity + 3, 0.0f);
    SceneRender(FreeCamera.position, rotation, (float)SettingsStore.fov.value, -1);
}

void CameraSpectatorTick()
{
    if (ViewMode == 3) {
        SpectatorChaseTick(&SpectatorChase, ControlChannel);
    } else if (ViewMode == 4) {
        FreeCameraTarget target, *followed = nullptr;
        if (Bike* bike = RaceSlots[ViewedSlot].bike) {
            const dReal* p = dBodyGetPosition(BikeFrameBody(bike));
            const dReal* v = dBodyGetLinearVel(BikeFrameBody(bike));
            for (int k = 0; k < 3; k++) {
                target.position[k] = (float)p[k];
                target.velocity[k] = (float)v[k];
            }
            // Points at a local, which is enough because FreeCameraFly does not keep the pointer.
            // Without a bike it stays null and the channels steer.
            followed = &target;
        }
        FreeCameraFly(&FreeCamera, ControlChannel, followed, Paused, ActiveTerrain);
    }
}
