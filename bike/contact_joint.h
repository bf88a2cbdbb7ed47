// What every contact the program finds becomes in the physics world: one
// soft contact joint in the contact group, made before the world step and
// gone after it. Also the pieces the wheel and sphere searches share: the
// walk over the height field's triangles, the correction of a chosen
// normal, and four small operations on the rim's circle.
#pragma once

#include "bike/contact_vector.h"

#include <ode/ode.h>
#include <vector>

struct Terrain;

// Spring (lbf/ft) and damping (lbf s/ft) of the contact kinds.
constexpr float ContactGroundSpring = 2500.0f;
constexpr float ContactGroundDamping = 250.0f;

// erp and cfm of a soft contact for one tick: cfm = 1 / (h k + c),
// erp = h k cfm, each rounded to single precision.
void ContactSoftness(double spring, double damping, float* erp, float* cfm);

// A contact record with the base mode (friction proportional to the
// normal force on both directions, soft contact) and its softness.
// The normal points out of the second body into the first.
dContact ContactRecordMake(const float point[3], const float normal[3], float depth, float mu, float spring,
                           float damping);
// Adds dContactFDir1 with f / |f| when f has length; 0 when it has none.
int ContactRecordSetDirection(dContact* contact, const float f[3]);
// Creates the joint in the world's contact group and attaches it to
// (first, second), second 0 for the ground, with feedback when not null. A
// record that is not finite everywhere makes no joint (null): the library
// must never see a NaN. While a batch is open on this thread the joint
// is only noted in it, and null returned.
dJointID ContactJointCreate(const dContact* contact, dBodyID first, dBodyID second,
                            dJointFeedback* feedback = nullptr);

// Contacts found on several threads at once, each thread's into a batch of
// its own, and made afterwards on one in the order one thread would have
// made them: the order of the joints is the order of the step's rows.
struct ContactBatchEntry {
    dContact contact;
    dBodyID first, second;
    dJointFeedback* feedback;
};
struct ContactBatch {
    std::vector<ContactBatchEntry> entries;
};
// Until ContactBatchClose, this thread's ContactJointCreate notes into batch.
void ContactBatchOpen(ContactBatch* batch);
void ContactBatchClose();
// Makes the noted joints in the order noted, and empties the batch.
void ContactBatchMake(ContactBatch* batch);

// The chosen normal of a search never points down: nearly straight down
// becomes up, otherwise it loses its y; then it is normalised.
void ContactNormalCorrect(float normal[3]);

// The cells a search of that reach around (x, z) meets:
// columns x0 <= x < x1, rows z0 <= z < z1. 0 when none, and for a centre
// that is not finite or lies absurdly far out.
struct TerrainCellRange {
    int x0, x1, z0, z1;
};
int TerrainCellRangeAround(const Terrain* terrain, float x, float z, float reach, TerrainCellRange* out);
// The two triangles of cell (x, z), three vertices each (x, y, z), split
// along the diagonal TerrainHeightAt uses; (B - A) x (C - A) points up.
// Outside the field the vertices keep their place and repeat the edge
// heights.
void TerrainCellTriangles(const Terrain* terrain, int x, int z, float triangles[2][9]);
// The same vertices once each for a whole range: (x1 - x0 + 1) x (z1 - z0
// + 1) of them, row by row from (x0, z0), three floats each.
void TerrainRangeVertices(const Terrain* terrain, const TerrainCellRange& range, float* out);
// The highest vertex of a cell's two triangles. A shape whose lowest point
// is higher by more than ContactClearMargin (far above the rounding of
// coordinates the size of a field) meets neither: the searches pass the
// cell over without changing what they find.
float TerrainTrianglesTop(const float triangles[2][9]);
// The highest vertex of the triangles of all the cells of a range.
float TerrainRangeTop(const Terrain* terrain, const TerrainCellRange& range);
constexpr float ContactClearMargin = 1.0f / 64.0f;

// The point of the circle (centre, radius, in the plane through the
// centre across the axis) nearest to target. The axis need not be unit.
// Inline: the wheel's edge search asks for it at every step.
inline void RimClosestPoint(float out[3], const float centre[3], const float axis[3], float radius, const float target[3])
{
    ContactVec c = ContactVecAt(centre), a = ContactVecAt(axis);
    float aa = ContactDot(a, a);
    auto acrossAxis = [&](ContactVec v) { return aa > 0.0f ? v - a * (ContactDot(v, a) / aa) : v; };
    ContactVec w = acrossAxis(ContactVecAt(target) - c);
    float floor = radius * 1e-6f;
    if (!(ContactLengthSquared(w) >= floor)) {
        // On the axis: the first axis-aligned direction that has a part
        // across it. Bits 0, 1, 2 of k choose x, y, z.
        for (int k = 1; k < 8; k++) {
            ContactVec candidate{k & 1 ? radius : 0.0f, k & 2 ? radius : 0.0f, k & 4 ? radius : 0.0f};
            candidate = acrossAxis(candidate);
            if (ContactLengthSquared(candidate) >= floor) {
                w = candidate;
                break;
            }
        }
    }
    float length = ContactLength(w);
    ContactVec result = length > 0.0f ? c + w * (radius / length) : c;
    ContactVecStore(result, out);
}
// |(point - planePoint) . normal| / |normal|.
float PointPlaneDistance(const float planePoint[3], const float normal[3], const float point[3]);
// 1 and the meeting point, or 0 and the line point for a line parallel
// to the plane.
int LinePlaneIntersect(float out[3], const float linePoint[3], const float direction[3], const float planePoint[3],
                       const float normal[3]);
// point = RimClosestPoint(centre, axis, rimRadius, point) - tyreRadius normal.
void TyreSurfacePoint(float point[3], const float normal[3], const float centre[3], const float axis[3],
                      float rimRadius, float tyreRadius);
