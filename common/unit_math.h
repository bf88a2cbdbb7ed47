// The unit interval, unit length and pi: the clamp, the normalising and
// the angle constants that the bike, camera and generator code all use.
#pragma once

#include <cmath>
#include <numbers>

// Pi as the float code and the double code each compute with it.
constexpr float Pi = std::numbers::pi_v<float>;
constexpr double PiDouble = std::numbers::pi;
constexpr float InvPi = std::numbers::inv_pi_v<float>;
constexpr float TwoPi = 2 * Pi;
// Degrees to radians and back; the float ones are the doubles rounded.
constexpr double RadiansPerDegree = PiDouble / 180;
constexpr float RadiansPerDegreeFloat = Pi / 180.0f;
constexpr float DegreesPerRadianFloat = (float)(180 / PiDouble);
// Radians a second to turns a minute; the float one is the double rounded.
constexpr double RpmPerRadianPerSecond = 30 / PiDouble;
constexpr float RpmPerRadianPerSecondFloat = (float)RpmPerRadianPerSecond;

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
