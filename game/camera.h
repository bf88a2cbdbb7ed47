// The cameras of the chase, free and keyframe views: the values they keep
// for the run, their rules as functions over those values, and the frame
// and tick steps that apply them to the viewed rider.
#pragma once

#include "common/dyn_array.h"

#include <cstdint>

struct Bike;
struct Terrain;

// Orbit angle (radians), distance and height (feet) of the chase camera
// behind a rider who is not local.
struct SpectatorChaseState {
    float orbit;
    float distance;
    float height;
};
extern SpectatorChaseState SpectatorChase;  // 0, 10, 5 at start

// Position (feet), yaw and pitch (radians), their rates (radians per
// second) and speed (feet per second). Race start puts the position above
// the viewed bike.
struct FreeCameraState {
    float position[3];
    float yaw;
    float pitch;
    float yawRate;
    float pitchRate;
    float speed;
};
extern FreeCameraState FreeCamera;

// One stop of a camera flight; the list is ordered by tick.
struct CameraKeyframe {
    float position[3];
    float rotation[4];  // quaternion x, y, z, w
    float fieldOfView;  // degrees
    int32_t tick;       // race tick
};
extern DynArray CameraKeyframes;
// 1: mode 4 plays the keyframes when there are any.
extern int KeyframeSwitch;
// Start-up makes the list empty with room for 16; shutdown frees it.
void CameraKeyframesCreate();
void CameraKeyframesFree();
// The console's edits. A keyframe of the free camera's position and aim,
// the "Field Of View" and the race tick, after every keyframe of an equal
// or earlier tick; dropped when the list cannot grow.
void KeyframeAdd();
// With fewer than two keyframes the list empties; otherwise the keyframe
// nearest to the race tick goes, the earlier one on a tie.
void KeyframeDelete();
void KeyframesClear();

// The chase camera's rules, in steps.
// The horizontal direction (x, z) from the aim point to the camera behind a
// local rider: minus the frame's forward axis, blended towards minus the
// direction of travel from 10 to 30 ft/s unless the camera is rigid.
void ChaseLocalDirection(const float forward[3], const float velocity[3], int rigid, float direction[2]);
// Behind a rider who is not local: the orbit angle's direction.
void ChaseOrbitDirection(float orbit, float direction[2]);
// A direction of length 0 becomes *kept (+z before any); any other is kept.
void ChaseDirectionKeep(float direction[2], float kept[2]);
// The camera at distance along direction from aim and height above it, at
// least 5 ft over the ground's disc average, looking back at aim; rotation
// has the camera's axes as its columns.
void ChaseCameraPose(const Terrain* terrain, const float aim[3], const float direction[2], float distance,
                     float height, float eye[3], float rotation[9]);
// Mode 3's frame: the viewed bike from behind.
void ChaseCamera();

// Mode 3's tick for a spectator: channel 0 orbits, 1 and 2 move in and
// out, 4 raises and lowers.
void SpectatorChaseTick(SpectatorChaseState* chase, const float* channel);

// The bike a following free camera turns to: its frame's position and
// velocity.
struct FreeCameraTarget {
    float position[3];
    float velocity[3];
};
// Race start: the free camera 5 ft over the bike's frame.
void FreeCameraOver(Bike* bike);
// One tick of flight: following the target while channel 6 is above
// 0.125 (target may be null), else turned by channels 0 and 4; thrust on
// channels 1 and 2 against a drag; at least 2 ft over the ground's disc
// average while moving.
void FreeCameraFly(FreeCameraState* camera, const float* channel, const FreeCameraTarget* target, int paused,
                   const Terrain* terrain);
// The camera of a keyframe list at a race tick: held before the first and
// after the last, else between the two round it. 0 for an empty list.
int KeyframeCameraPose(const CameraKeyframe* keys, int count, int32_t tick, float eye[3], float rotation[9],
                       float* fieldOfView);
// Mode 4's frame: the keyframe camera when the switch is on and the list
// is not empty, else the free camera.
void FreeCameraDraw();

// Step 10 of the tick for a rider who is not local: the chase or free
// camera takes the control channels.
void CameraSpectatorTick();
