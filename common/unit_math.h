// The unit interval and unit length: the clamp and the normalising that
// the bike, camera and generator code all use.
#pragma once

#include <cmath>

// v within [0, 1]; NaN stays NaN.
inline float Clamp01(float v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }

// v scaled to unit length in place; a zero vector stays as it is.
inline void Unit(float v[3])
{
    float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length > 0)
        for (int k = 0; k < 3; k++)
            v[k] /= length;
}
