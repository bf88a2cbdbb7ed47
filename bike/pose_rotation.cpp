// Orientation helpers of the packed state: a quaternion as a matrix and
// the turn between two orientations as an angular velocity.
#include "bike/bike_state.h"
#include "bike/contact_vector.h"
#include "bike/physics_world.h"

#include <algorithm>
#include <cmath>

// Turns two orientations one tick apart into an angular velocity, by way of rotation matrices.
// PoseAngularVelocity expands both quaternions (w first, taken as unit length) into row-by-row
// matrices, finds the turn's axis from how the body's axes moved, and has AxisRotationAngle scale
// it by the angle. Entries use only products of two components, so q and -q count as one
// orientation.
void QuatToRotation(float out[9], float w, float x, float y, float z)
{
    out[0] = 1 - 2 * (y * y + z * z);
    out[1] = 2 * (x * y - w * z);
    out[2] = 2 * (x * z + w * y);
    out[3] = 2 * (x * y + w * z);
    out[4] = 1 - 2 * (x * x + z * z);
    out[5] = 2 * (y * z - w * x);
    out[6] = 2 * (x * z - w * y);
    out[7] = 2 * (y * z + w * x);
    out[8] = 1 - 2 * (x * x + y * y);
}

void AxisRotationAngle(float axis[3], float vector[3], const float displacement[3])
{
    ContactVec c = ContactVecAt(axis), a = ContactVecAt(vector), d = ContactVecAt(displacement);
    // Only the part across the axis turns. The axis must not be zero, as its squared length
    // divides here.
    ContactVec v = a - c * (ContactDot(a, c) / ContactDot(c, c));
    ContactVec w = v + d;
    ContactVec t = ContactCross(c, v);
    c = c * (1.0f / ContactLength(c));
    if (ContactDot(t, d) < 0)
        c = c * -1.0f;
    float vl = ContactLength(v), wl = ContactLength(w);
    float cosine = vl > 0 && wl > 0 ? ContactDot(v, w) / (vl * wl) : 1.0f;
    float angle = std::acos(std::clamp(cosine, -1.0f, 1.0f));
    ContactVecStore(c * angle, axis);
    ContactVecStore(v, vector);
}

void PoseAngularVelocity(float out[3], const double q1[4], const double q2[4])
{
    float r1[9], r2[9];
    QuatToRotation(r1, (float)q1[0], (float)q1[1], (float)q1[2], (float)q1[3]);
    QuatToRotation(r2, (float)q2[0], (float)q2[1], (float)q2[2], (float)q2[3]);
    ContactVec a[3], d[3];
    for (int i = 0; i < 3; i++) {
        a[i] = {r1[i], r1[3 + i], r1[6 + i]};
        d[i] = ContactVec{r2[i], r2[3 + i], r2[6 + i]} - a[i];
    }
    // Displacements lie across the turn's axis, so their cross products lie along it: a quarter
    // turn about z gives d[0] = (-1, 1, 0), d[1] = (-1, -1, 0), c[0] = (0, 0, 2). The longest
    // suffers least from rounding.
    ContactVec c[3] = {ContactCross(d[0], d[1]), ContactCross(d[1], d[2]), ContactCross(d[2], d[0])};
    int best = 0;
    float bestSquared = ContactDot(c[0], c[0]);
    for (int i = 1; i < 3; i++)
        if (ContactDot(c[i], c[i]) > bestSquared) {
            best = i;
            bestSquared = ContactDot(c[i], c[i]);
        }
    // Without a turn there is no axis, and AxisRotationAngle would divide by zero.
    if (bestSquared == 0.0f) {
        out[0] = out[1] = out[2] = 0.0f;
        return;
    }
    float axis[3], vector[3], displacement[3];
    ContactVecStore(c[best], axis);
    ContactVecStore(a[best], vector);
    ContactVecStore(d[best], displacement);
    AxisRotationAngle(axis, vector, displacement);
    float h = (float)TickSeconds;
    for (int k = 0; k < 3; k++)
        out[k] = axis[k] / h;
}
