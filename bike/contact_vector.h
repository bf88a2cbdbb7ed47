// Single-precision 3-vectors for the contact geometry. The searches keep
// every intermediate value on the stack; this only makes them readable.
#pragma once

#include <cmath>

struct ContactVec {
    float x, y, z;
};

inline ContactVec ContactVecAt(const float* p) { return {p[0], p[1], p[2]}; }
inline ContactVec ContactVecAt(const double* p) { return {(float)p[0], (float)p[1], (float)p[2]}; }
inline void ContactVecStore(ContactVec v, float* out)
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}
inline ContactVec operator+(ContactVec a, ContactVec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline ContactVec operator-(ContactVec a, ContactVec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline ContactVec operator-(ContactVec a) { return {-a.x, -a.y, -a.z}; }
inline ContactVec operator*(ContactVec a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline ContactVec operator/(ContactVec a, float s) { return {a.x / s, a.y / s, a.z / s}; }
inline float ContactDot(ContactVec a, ContactVec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline ContactVec ContactCross(ContactVec a, ContactVec b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float ContactLengthSquared(ContactVec a) { return ContactDot(a, a); }
inline float ContactLength(ContactVec a) { return std::sqrt(ContactDot(a, a)); }
inline bool ContactVecFinite(ContactVec a) { return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z); }
// v at unit length, or the fallback where its length is 0 or not finite.
inline ContactVec ContactDirection(ContactVec v, ContactVec fallback)
{
    float length = ContactLength(v);
    return length > 0.0f && std::isfinite(length) ? v / length : fallback;
}
