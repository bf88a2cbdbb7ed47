// The keyframe camera: a flight between stored camera stops by race tick,
// the rotation carried the short way between neighbouring quaternions.
#include "game/camera.h"

#include "track/camera.h"

#include <algorithm>
#include <cmath>

void CameraKeyframesCreate() { DynArrayCreate(&CameraKeyframes, sizeof(CameraKeyframe)); }

void CameraKeyframesFree()
{
    DynArrayFree(&CameraKeyframes);
    CameraKeyframes = {};
}

namespace {

// The stored quaternion turned into the scene's camera: the view runs
// along minus the third column, so the x and z rows are flipped.
void KeyRotation(const float q[4], float rotation[9])
{
    RotationFromQuaternion(rotation, q[3], q[0], q[1], q[2]);
    for (int c = 0; c < 3; c++) {
        rotation[c] = -rotation[c];
        rotation[6 + c] = -rotation[6 + c];
    }
}

} // namespace

int KeyframeCameraPose(const CameraKeyframe* keys, int count, int32_t tick, float eye[3], float rotation[9],
                       float* fieldOfView)
{
    if (!keys || count <= 0)
        return 0;
    int i = 0;
    while (i < count && keys[i].tick <= tick)
        i++;
    if (i == 0 || i == count) {
        const CameraKeyframe& k = keys[i == 0 ? 0 : count - 1];
        std::copy(k.position, k.position + 3, eye);
        KeyRotation(k.rotation, rotation);
        *fieldOfView = k.fieldOfView;
        return 1;
    }
    const CameraKeyframe &a = keys[i - 1], &b = keys[i];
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
        float from = dot < 0 ? -a.rotation[k] : a.rotation[k];
        q[k] = from + (b.rotation[k] - from) * t;
        length += q[k] * q[k];
    }
    length = std::sqrt(length);
    if (length > 0)
        for (float& v : q)
            v /= length;
    KeyRotation(q, rotation);
    *fieldOfView = a.fieldOfView + (b.fieldOfView - a.fieldOfView) * t;
    return 1;
}
