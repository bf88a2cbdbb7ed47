// The keyframe camera: a flight between stored camera stops by race tick,
// the rotation carried the short way between neighbouring quaternions.
#include "game/camera.h"

#include "settings/settings_store.h"
#include "track/camera_rotation.h"
#include "track/race_values.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Keeps a list of camera stops ordered by race tick and works out the camera between them. Adding,
// deleting and posing all find their place with the same search for the first stop after a tick,
// so each edit must leave the list in order. The list is shared with the free camera's draw step,
// and an element size of 0 marks it as not yet created.
void CameraKeyframesCreate() { DynArrayCreate(&CameraKeyframes, sizeof(CameraKeyframe)); }

void CameraKeyframesFree()
{
    DynArrayFree(&CameraKeyframes);
    // Clears the element size too, which lets a later KeyframeAdd create the list again.
    CameraKeyframes = {};
}

namespace {

// The stored quaternion turned into the scene's camera: the view runs
// along minus the third column, so the x and z rows are flipped.
void KeyRotation(const float q[4], float rotation[9])
{
    // The stored order is x, y, z, w, but the call takes w first. Flipping two rows, not one,
    // keeps the result a proper rotation without mirroring.
    RotationFromQuaternion(rotation, q[3], q[0], q[1], q[2]);
    for (int c = 0; c < 3; c++) {
        rotation[c] = -rotation[c];
        rotation[6 + c] = -rotation[6 + c];
    }
}

// The first keyframe whose tick is after tick, count when none is.
int FirstAfter(const CameraKeyframe* keys, int count, int32_t tick)
{
    // Equal ticks are passed over: for stops at 10, 20, 20 and 30, tick 20 gives index 3.
    int i = 0;
    while (i < count && keys[i].tick <= tick)
        i++;
    return i;
}

} // namespace

int KeyframeCameraPose(const CameraKeyframe* keys, int count, int32_t tick, float eye[3], float rotation[9],
                       float* fieldOfView)
{
    if (!keys || count <= 0)
        return 0;
    int i = FirstAfter(keys, count, tick);
    if (i == 0 || i == count) {
        const CameraKeyframe& k = keys[i == 0 ? 0 : count - 1];
        std::copy(k.position, k.position + 3, eye);
        KeyRotation(k.rotation, rotation);
        *fieldOfView = k.fieldOfView;
        return 1;
    }
    const CameraKeyframe &a = keys[i - 1], &b = keys[i];
    // Stops at 100 and 300 give t = 0.25 at tick 150. The subtraction is done in double because
    // two int32 ticks far apart could overflow.
    float t = b.tick == a.tick ? 0
                               : std::clamp((float)((double)tick - a.tick) / (float)((double)b.tick - a.tick), 0.0f,
                                            1.0f);
    for (int k = 0; k < 3; k++)
        eye[k] = a.position[k] + (b.position[k] - a.position[k]) * t;
    float dot = 0;
    for (int k = 0; k < 4; k++)
        dot += a.rotation[k] * b.rotation[k];
    float q[4], length = 0;
    for (int k = 0; k < 4; k++) {
        // q and -q are the same rotation; negating one end when the dot product is negative avoids
        // the long way round.
        float from = dot < 0 ? -a.rotation[k] : a.rotation[k];
        q[k] = from + (b.rotation[k] - from) * t;
        length += q[k] * q[k];
    }
    // A straight blend of two quaternions falls short of unit length, so it is scaled back; a zero
    // length is left undivided.
    length = std::sqrt(length);
    if (length > 0)
        for (float& v : q)
            v /= length;
    KeyRotation(q, rotation);
    *fieldOfView = a.fieldOfView + (b.fieldOfView - a.fieldOfView) * t;
    return 1;
}

// The console's edits of the list.
namespace {

CameraKeyframe* Keys() { return (CameraKeyframe*)CameraKeyframes.data; }

void RemoveAt(int i)
{
    CameraKeyframe* keys = Keys();
    memmove(keys + i, keys + i + 1, (size_t)(CameraKeyframes.count - i - 1) * sizeof(CameraKeyframe));
    CameraKeyframes.count--;
}

} // namespace

void KeyframeAdd()
{
    if (CameraKeyframes.elementSize == 0)
        CameraKeyframesCreate();
    const FreeCameraState& camera = FreeCamera;
    // Half angles, for the product of a yaw about y and a pitch about x, the pitch applied first.
    // Yaw Pi / 2 with pitch 0 gives about (0, 0.707, 0, 0.707).
    float c = (float)std::cos(camera.yaw / 2.0), s = (float)std::sin(camera.yaw / 2.0);
    float cp = (float)std::cos(camera.pitch / 2.0), sp = (float)std::sin(camera.pitch / 2.0);
    CameraKeyframe key = {
        {camera.position[0], camera.position[1], camera.position[2]},
        {c * sp, cp * s, -(sp * s), c * cp},
        (float)SettingsStore.fov.value,
        RaceClock.tick,
    };
    // Found before the append, since the search needs an ordered list and the new stop first lands
    // at the end.
    int at = FirstAfter(Keys(), CameraKeyframes.count, key.tick);
    int before = CameraKeyframes.count;
    DynArrayAppend(&CameraKeyframes, &key);
    if (CameraKeyframes.count == before)
        return;
    // Fetched again because growing the list can move its storage. The shift overwrites the
    // appended copy, and the local key then fills the gap.
    CameraKeyframe* keys = Keys();
    memmove(keys + at + 1, keys + at, (size_t)(before - at) * sizeof(CameraKeyframe));
    keys[at] = key;
}

void KeyframeDelete()
{
    int count = CameraKeyframes.count;
    if (count < 2) {
        KeyframesClear();
        return;
    }
    int32_t now = RaceClock.tick;
    int i = FirstAfter(Keys(), count, now);
    if (i == 0)
        RemoveAt(0);
    else if (i == count)
        RemoveAt(count - 1);
    else if ((int64_t)now - Keys()[i - 1].tick <= (int64_t)Keys()[i].tick - now)
        RemoveAt(i - 1);
    else
        RemoveAt(i);
}

// The storage stays allocated for later stops.
void KeyframesClear() { CameraKeyframes.count = 0; }
