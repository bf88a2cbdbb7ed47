// Body lean and velocity matching, in single precision like the rest of
// the bike code.
#include "bike/body_lean.h"
#include "common/unit_math.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

float LeanOf(dBodyID body, const dReal* p)
{
    dVector3 a, b;
    dBodyGetRelPointPos(body, 0, 1, 0, a);
    dBodyGetRelPointPos(body, 0, 0, -1, b);
    float px = (float)p[0], pz = (float)p[2];
    float fx = (float)b[0] - px, fz = (float)b[2] - pz;
    float length = std::sqrt(fx * fx + fz * fz);
    fx /= length;
    fz /= length;
    // The up axis's horizontal part is the sine of the tilt; its part along
    // the right direction (-fz, fx) is the sideways lean.
    float ux = (float)a[0] - px, uz = (float)a[2] - pz;
    float s = uz * fx - ux * fz;
    if (std::isnan(s))
        s = 1.0f;
    s = std::clamp(s, -1.0f, 1.0f);
    return (float)(std::acos((double)s) - PiDouble / 2);
}

} // namespace

float BodyLeanAngle(dBodyID body)
{
    const dReal* p = dBodyGetPosition(body);
    const dReal* r = dBodyGetRotation(body);
    // The lean depends on the body's position and rotation alone, and the
    // auto pilot, the steering and the gate log ask for it for one pose in
    // turn: the last answer is kept on the exact bits of that pose.
    thread_local struct {
        dReal position[3];
        dReal rotation[12];
        float lean;
        bool known;
    } kept;
    if (kept.known && memcmp(kept.position, p, sizeof kept.position) == 0 &&
        memcmp(kept.rotation, r, sizeof kept.rotation) == 0)
        return kept.lean;
    memcpy(kept.position, p, sizeof kept.position);
    memcpy(kept.rotation, r, sizeof kept.rotation);
    kept.lean = LeanOf(body, p);
    kept.known = true;
    return kept.lean;
}

void VelocityMatchForce(dBodyID body, float strength, const float target[3])
{
    const dReal* v = dBodyGetLinearVel(body);
    float d[3];
    for (int i = 0; i < 3; i++)
        d[i] = (float)v[i] - target[i];
    float squared = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    if (squared < 0.0625f)
        return;
    float m = std::sqrt(squared);
    float s = std::clamp((m - 0.25f) * 0.8f, 0.0f, 1.0f);
    float scale = s * strength / m;
    dBodyAddForce(body, -scale * d[0], 0, -scale * d[2]);
}
