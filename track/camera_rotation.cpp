// Camera rotations: the basis from yaw and pitch, the rotation of a
// quaternion, and a pitch added to a rotation.
#include "track/camera_rotation.h"

#include <cmath>

// Fills and turns camera matrices in plain row-by-row arrays. Positive pitch here looks up, and a
// yaw of 90 degrees looks along +x.
void CameraBasisFromAngles(float rotation[9], float pitch, float yaw)
{
    float cp = std::cos(pitch), sp = std::sin(pitch);
    float cy = std::cos(yaw), sy = std::sin(yaw);
    const float m[9] = {-cy, -sp * sy, -sy * cp,  //
                        0, cp, -sp,               //
                        sy, -sp * cy, -cp * cy};
    for (int i = 0; i < 9; ++i)
        rotation[i] = m[i];
}

void RotationFromQuaternion(float rotation[9], float w, float x, float y, float z)
{
    // Holds for unit length alone, as nothing is normalised; (1, 0, 0, 0) gives the identity.
    const float m[9] = {1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y),
                        2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x),
                        2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)};
    for (int i = 0; i < 9; ++i)
        rotation[i] = m[i];
}

void CameraPitchBy(float rotation[9], float angle)
{
    float c = std::cos(angle), s = std::sin(angle);
    for (int row = 0; row < 3; ++row) {
        // Both old values are taken before either is overwritten. A positive angle tips the view
        // down, opposite to the pitch of CameraBasisFromAngles: 90 degrees from the identity looks
        // along -y.
        float up = rotation[row * 3 + 1], back = rotation[row * 3 + 2];
        rotation[row * 3 + 1] = c * up - s * back;
        rotation[row * 3 + 2] = s * up + c * back;
    }
}
