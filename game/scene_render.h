// The race world drawn from an eye: the track's figures brought up to
// date, then the sky box, terrain, statues, billboards, the racing-line
// overlay and the lens flare, in the order the depth handling relies on.
#pragma once

#include <cstdint>

struct dxBody;

// One frame of the scene, inside the platform's frame with a track loaded.
// rotation's columns are right, up and backward; fieldOfView in degrees;
// viewedSlot is the slot seen in its first-person form, -1 for none.
// Leaves the modelview at identity and the depth function at GL_ALWAYS.
void SceneRender(const float eye[3], const float rotation[9], float fieldOfView, int viewedSlot);

// The rider's own view from a camera fixed to a physics body (the rider's):
// raised and tipped by the "1st Person" settings, with the body's velocity
// as the camera's. --print-orientation writes the pose to standard error.
void BodyCameraRender(dxBody* body, int viewedSlot);
// The camera point in body coordinates for a "1st Person Height" t, 0 to 1.
void BodyCameraPoint(double t, float point[3]);

// The figures' choices from the race's values.

// The starter's pose (0 to 4) at race time t seconds, with t0 the whole
// second of the start sequence; *walk is how far along a to b he stands.
int StartFlaggerPose(double t, double t0, double walkSeconds, float* walk);
// The lap board (0 to 3) for the leader's passed gates plus one, g, with
// firstLap and normalLap entries in the two lists.
int LapFlaggerBoard(int g, int firstLap, int normalLap, int laps, int halfwayLap);

struct SceneRaceView {
    int32_t tick;               // race ticks
    int32_t startSequenceTick;
    int32_t laps;
    int32_t halfwayLap;
    int32_t leaderGates;        // -1 without a leader
};
// Steps 2a, 2b, 2c and 2e of the frame: the starter walks and changes pose,
// the lap-board holder shows his board, the marshals their alert or idle
// pictures by the checkpoints' alert words. Nothing without lap lists.
void SceneFiguresUpdate(const SceneRaceView* race);

// Multiplies the modelview by the camera's turn (the rotation transposed).
void SceneViewRotate(const float rotation[9]);
// The sky box round the eye with the track's sky, the modelview turned but
// not moved.
void SceneSkyDraw();
// Depth test on at GL_ALWAYS; with CheapRendering colour and depth cleared,
// otherwise depth cleared and the sky box drawn.
void SceneBackgroundDraw();
// Light 0 from the track's lighting, in world coordinates.
void SceneLightSet();
