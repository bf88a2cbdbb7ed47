// Sphere contacts: one sphere against the terrain's triangles, and a placed
// sphere set against the ground, objects and another bike.
#include "bike/sphere_contact.h"

#include "bike/bike.h"
#include "bike/contact_joint.h"
#include "bike/contact_vector.h"
#include "media/shapes.h"
#include "terrain/terrain.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Point, normal and depth of a sphere resting on the point q.
float SphereAgainstPoint(ContactVec* point, ContactVec* normal, ContactVec p, float r, ContactVec q,
                         ContactVec faceNormal)
{
    *normal = ContactDirection(p - q, faceNormal);
    *point = p - *normal * r;
    // Positive when q lies inside the sphere: radius 1 and a distance of 0.75 give 0.25. A gap
    // comes out negative, which SphereFieldContact drops.
    return r - ContactLength(p - q);
}

// A null body counts as standing still, so the closing speed of a penalty contact can be worked
// out with a body on one side only.
ContactVec BodyPointVelocity(dBodyID body, ContactVec point)
{
    if (!body)
        return {0.0f, 0.0f, 0.0f};
    dVector3 v;
    dBodyGetPointVel(body, point.x, point.y, point.z, v);
    return ContactVecAt(v);
}

} // namespace

// Splits on where the centre projects along the face normal: inside the triangle the plane
// decides, outside it a point on an edge or a corner. Point and normal are written even when the
// depth is 0 or less, but not on the early return, so a caller must look at the depth before using
// them.
float SphereTriangleContact(float point[3], float normal[3], const float centre[3], float radius,
                            const float triangle[9])
{
    ContactVec v[3];
    for (int i = 0; i < 3; i++)
        v[i] = ContactVecAt(triangle + 3 * i);
    ContactVec p = ContactVecAt(centre);
    // The order of the corners decides which side is the front, and contacts on the face push
    // towards that side.
    ContactVec faceNormal = ContactCross(v[1] - v[0], v[2] - v[0]);
    ContactVec unitFace = ContactDirection(faceNormal, {0.0f, 1.0f, 0.0f});
    bool outside = false;
    // Edge x face normal points out of the triangle across that edge, so one positive product is
    // enough to be outside. The height above the plane plays no part, as these vectors lie in the
    // plane.
    for (int i = 0; i < 3; i++)
        if (ContactDot(p - v[i], ContactCross(v[(i + 1) % 3] - v[i], faceNormal)) > 0.0f)
            outside = true;
    ContactVec q{}, n{};
    float depth;
    if (outside) {
        int edge = -1;
        float along = 0.0f;
        for (int j = 0; j < 3 && edge < 0; j++) {
            ContactVec e = v[(j + 1) % 3] - v[j];
            // The position along the edge as a fraction, 0 at v[j] and 1 at the next corner. On an
            // edge of length 4, a centre projecting 1 along it gives 4 / 16 = 0.25.
            along = ContactDot(p - v[j], e) / ContactLengthSquared(e);
            if (along >= 0.0f && along <= 1.0f)
                edge = j;
        }
        ContactVec onto;
        if (edge >= 0) {
            onto = v[edge] + (v[(edge + 1) % 3] - v[edge]) * along;
        } else {
            // The centre projects beyond the ends of all three edges, so a corner is used. Squared
            // lengths are enough to compare, and a tie keeps the lower index.
            int nearest = 0;
            for (int k = 1; k < 3; k++)
                if (ContactLengthSquared(p - v[k]) < ContactLengthSquared(p - v[nearest]))
                    nearest = k;
            onto = v[nearest];
        }
        depth = SphereAgainstPoint(&q, &n, p, radius, onto, unitFace);
    } else {
        // Signed, so a centre behind the face gives more depth than the radius: radius 1 and
        // distance -0.5 give 1.5, and the sphere is still pushed out at the front.
        float distance = ContactDot(unitFace, p - v[0]);
        depth = radius - distance;
        if (distance < -radius) {
            // Sunk deeper than the radius: only under the triangle in plan
            // view does it still count.
            const ContactVec up{0.0f, 1.0f, 0.0f};
            // The edge test again, with the vertical in place of the face normal. Its signs hold
            // only for triangles wound so that their normal points upwards.
            for (int i = 0; i < 3; i++)
                if (ContactDot(p - v[i], ContactCross(v[(i + 1) % 3] - v[i], up)) > 0.0f)
                    return 0.0f;
        }
        n = unitFace;
        // The sphere's own deepest point along the normal, not the spot on the plane;
        // SphereAgainstPoint places its point the same way.
        q = p - unitFace * radius;
    }
    ContactVecStore(q, point);
    ContactVecStore(n, normal);
    return depth;
}

// Keeps one contact, the deepest, however many triangles the sphere overlaps. Point and normal are
// written only for a positive depth, and depth only when 1 is returned, so callers may leave all
// three unset beforehand.
int SphereFieldContact(const Terrain* terrain, const float centre[3], float radius, float point[3], float normal[3],
                       float* depth)
{
    TerrainCellRange range;
    // The range is asked for x and z only, so a height that is NaN or infinite is turned away
    // here.
    if (!TerrainCellRangeAround(terrain, centre[0], centre[2], radius, &range) || !std::isfinite(centre[1]))
        return 0;
    float best = 0.0f;
    for (int z = range.z0; z < range.z1; z++)
        for (int x = range.x0; x < range.x1; x++) {
            float triangles[2][9];
            TerrainCellTriangles(terrain, x, z, triangles);
            // The bottom of the sphere, less a margin, is above both triangles of the cell, so the
            // costlier triangle tests are skipped.
            if (centre[1] - radius - ContactClearMargin > TerrainTrianglesTop(triangles))
                continue;
            for (const float* triangle : triangles) {
                float p[3], n[3];
                float d = SphereTriangleContact(p, n, centre, radius, triangle);
                // Starting from 0 with a strict comparison lets only real overlaps in, and of two
                // equal depths the first found stays.
                if (d > best) {
                    best = d;
                    memcpy(point, p, sizeof p);
                    memcpy(normal, n, sizeof n);
                }
            }
        }
    if (!(best > 0.0f))
        return 0;
    // Done once, on the winner alone; its point and depth stay as they were found.
    ContactNormalCorrect(normal);
    *depth = best;
    return 1;
}

dContact SphereGroundRecord(const float point[3], const float normal[3], float depth, float mu, float mu2,
                            const float* direction)
{
    dContact contact = ContactRecordMake(point, normal, depth, mu, ContactGroundSpring, ContactGroundDamping);
    if (direction) {
        float f[3];
        // Square to both the normal and the given direction, and without length when the two are
        // parallel.
        ContactVecStore(ContactCross(ContactVecAt(normal), ContactVecAt(direction)), f);
        // Without the dContactMu2 flag ODE uses mu for both friction directions, so a refused
        // direction leaves the record the same all round and mu2 unused.
        if (ContactRecordSetDirection(&contact, f)) {
            contact.surface.mode |= dContactMu2;
            contact.surface.mu2 = mu2;
        }
    }
    return contact;
}

// Each value is picked on its own, so the spring may come from one sphere and the damping from the
// other.
dContact SpherePairRecord(const ShapeSphere* a, const ShapeSphere* b, const float point[3], const float normal[3],
                          float depth)
{
    float spring = a->spring < b->spring ? a->spring : b->spring;
    float damping = a->damping < b->damping ? a->damping : b->damping;
    float mu = a->friction < b->friction ? a->friction : b->friction;
    return ContactRecordMake(point, normal, depth, mu, spring, damping);
}

int SphereTerrainJointIsotropic(const Terrain* terrain, const float centre[3], float radius, float mu, dBodyID body)
{
    float point[3], normal[3], depth;
    if (!SphereFieldContact(terrain, centre, radius, point, normal, &depth))
        return 0;
    // Without a body the call is a mere test: the answer is the same, but no joint is made.
    if (body) {
        // The 0 for mu2 has no effect, since a null direction never switches mu2 on.
        dContact contact = SphereGroundRecord(point, normal, depth, mu, 0.0f, nullptr);
        ContactJointCreate(&contact, body, nullptr);
    }
    return 1;
}

int SphereTerrainJoint(const Terrain* terrain, const float centre[3], float radius, float mu, float mu2,
                       const float direction[3], dBodyID body)
{
    float point[3], normal[3], depth;
    if (!SphereFieldContact(terrain, centre, radius, point, normal, &depth))
        return 0;
    if (body) {
        dContact contact = SphereGroundRecord(point, normal, depth, mu, mu2, direction);
        ContactJointCreate(&contact, body, nullptr);
    }
    return 1;
}

// Works from the source's unmoved centres each time and not from the last placed ones, so rounding
// does not build up however often a set is placed.
void ShapeSetPlace(ShapeSet* set, const float position[3], const float frame[9])
{
    const ShapeSet* source = set->source;
    // The spheres are paired by index, so with differing counts the centres are left as they were.
    if (!source || source->sphereCount != set->sphereCount)
        return;
    for (int i = 0; i < set->sphereCount; i++) {
        const float* local = source->spheres[i].centre;
        float* world = set->spheres[i].centre;
        for (int row = 0; row < 3; row++)
            world[row] = frame[3 * row] * local[0] + frame[3 * row + 1] * local[1] + frame[3 * row + 2] * local[2] +
                         position[row];
    }
}

void BodyPlacement(dBodyID body, float position[3], float frame[9])
{
    const dReal* p = dBodyGetPosition(body);
    const dReal* r = dBodyGetRotation(body);
    for (int row = 0; row < 3; row++) {
        position[row] = (float)p[row];
        // ODE keeps a rotation as three rows of four values, the fourth being padding, hence the
        // step of 4 on one side and 3 on the other: row 1, column 2 goes from r[6] to frame[5].
        for (int column = 0; column < 3; column++)
            frame[3 * row + column] = (float)r[4 * row + column];
    }
}

int SphereSetTerrainJoints(ShapeSet* set, dBodyID body, const float position[3], const float frame[9],
                           const Terrain* terrain)
{
    bool placed;
    int touched = SphereSetTerrainJointsBelow(set, body, position, frame, terrain, INFINITY, &placed);
    // Keeps the promise that the set has been through placing on return, also when the call above
    // came back early.
    if (!placed)
        ShapeSetPlace(set, position, frame);
    return touched;
}

// The box holds the centres in the source's own frame, not the spheres around them; the largest
// radius is kept beside it. It therefore stays valid while the set moves and turns, but not if its
// spheres change.
SphereSetBox SphereSetBoxOf(const ShapeSet* set)
{
    // The null set marks the box as unusable, and it is filled in only at the very end. Each early
    // return thus gives a box that SphereSetTerrainJointsBelow ignores, even with its bounds half
    // gathered.
    SphereSetBox box{nullptr, {INFINITY, INFINITY, INFINITY}, {-INFINITY, -INFINITY, -INFINITY}, -INFINITY, 0.0f};
    const ShapeSet* source = set ? set->source : nullptr;
    if (!source || source->sphereCount != set->sphereCount || set->sphereCount == 0)
        return box;
    double extent = 0.0;
    for (int i = 0; i < set->sphereCount; i++) {
        const float* c = source->spheres[i].centre;
        float radius = set->spheres[i].radius;
        double length = std::sqrt((double)c[0] * c[0] + (double)c[1] * c[1] + (double)c[2] * c[2]);
        // Written negated so that a NaN centre or radius fails it along with huge values.
        if (!(length + std::fabs(radius) < 1e30))
            return box;
        for (int k = 0; k < 3; k++) {
            box.low[k] = std::min(box.low[k], c[k]);
            box.high[k] = std::max(box.high[k], c[k]);
        }
        box.radius = std::max(box.radius, radius);
        extent = std::max(extent, length + std::fabs(radius));
    }
    // The cast to float may round down, so one step up keeps extent from falling below the true
    // value.
    box.extent = std::nextafter((float)extent, INFINITY);
    box.set = set;
    return box;
}

namespace {

// Every sphere of the set passes the height test of
// SphereSetTerrainJointsBelow. Along the rotation's row 1 no centre lies
// lower than the box's lowest corner, so no bottom lies below that less
// the largest radius (worked out in double, where products of floats
// are exact). The float test rounds by less than 1e-6 of the magnitudes
// involved for a row of length within 1e-6 of 1 (the float copy of the
// library's rotation), far inside the slack. With NaN, infinities or a row
// too long the answer is no, and the spheres are read.
bool SphereSetClearAbove(const SphereSetBox& box, const float position[3], const float frame[9], float ceiling)
{
    // Row 1 alone gives a point's world height, so the other two rows are not needed.
    const float* row = frame + 3;
    double p = position[1];
    double length = (double)row[0] * row[0] + (double)row[1] * row[1] + (double)row[2] * row[2];
    if (!(length <= 1.000002) || !(std::fabs(p) < 1e30) || !(ceiling > -1e30f))
        return false;
    double lowest = p;
    // Taking the smaller product on each axis finds the lowest corner whatever the sign of the
    // row. With low -2 and high 4, a row value of 0.5 adds -1, and one of -0.5 adds -2.
    for (int k = 0; k < 3; k++)
        lowest += std::min((double)row[k] * box.low[k], (double)row[k] * box.high[k]);
    // Grows with the numbers involved: a height of 95 and an extent of 4 give 1e-4 * 100 = 0.01.
    double slack = 1e-4 * (std::fabs(p) + (double)box.extent + 1.0);
    return lowest - (double)box.radius - (double)ContactClearMargin - slack > (double)ceiling;
}

} // namespace

// Tests run from cheap to dear: the box, then the centre heights alone, then the placed spheres
// against the top of the ground nearby, and only then the triangles. An early return leaves the
// centres from the last placing in the set, so a caller that needs them must look at placed.
int SphereSetTerrainJointsBelow(ShapeSet* set, dBodyID body, const float position[3], const float frame[9],
                                const Terrain* terrain, float ceiling, bool* placed, const SphereSetBox* box)
{
    // The heights of the centres as ShapeSetPlace makes them, alone: a set
    // clear of the ceiling is not placed.
    const ShapeSet* source = set->source;
    *placed = false;
    // The pointer comparison keeps a box made from another set from deciding for this one.
    if (box && box->set == set && SphereSetClearAbove(*box, position, frame, ceiling))
        return 0;
    if (source && source->sphereCount == set->sphereCount) {
        int i = 0;
        for (; i < set->sphereCount; i++) {
            const float* local = source->spheres[i].centre;
            float y = frame[3] * local[0] + frame[4] * local[1] + frame[5] * local[2] + position[1];
            // The first sphere not clear ends the search, since the set must then be placed
            // anyway. A NaN height ends it too, and so never counts as clear.
            if (!(y - set->spheres[i].radius - ContactClearMargin > ceiling))
                break;
        }
        if (i == set->sphereCount)
            return 0;
    }
    ShapeSetPlace(set, position, frame);
    *placed = true;
    // The ground under the whole set (a foot wider, for the rounding of
    // the placed centres): a sphere clear of its top meets none of it.
    TerrainCellRange range;
    // Stays infinite when no range is found, so no sphere is skipped on its account and
    // SphereFieldContact decides.
    float top = INFINITY;
    if (TerrainCellRangeAround(terrain, position[0], position[2], set->boundingRadius + 1.0f, &range))
        top = TerrainRangeTop(terrain, range);
    int touched = 0;
    for (int i = 0; i < set->sphereCount; i++) {
        const ShapeSphere& s = set->spheres[i];
        if (s.centre[1] - s.radius - ContactClearMargin > top)
            continue;
        float point[3], normal[3], depth;
        if (!SphereFieldContact(terrain, s.centre, s.radius, point, normal, &depth))
            continue;
        touched = 1;
        if (body) {
            dContact contact = SphereGroundRecord(point, normal, depth, s.friction, 0.0f, nullptr);
            ContactJointCreate(&contact, body, nullptr);
        }
    }
    return touched;
}

// Works out the overlap once and then reacts by mode. The record is written before the mode is
// looked at, so a caller can have the contact's details without any force or joint.
int SphereSphereContact(const ShapeSphere* a, dBodyID bodyA, const ShapeSphere* b, dBodyID bodyB, int mode,
                        SphereContactRecord* record)
{
    ContactVec ca = ContactVecAt(a->centre), cb = ContactVecAt(b->centre);
    ContactVec delta = cb - ca;
    float reach = a->radius + b->radius;
    // Spheres that just touch do not count, and a NaN distance is turned away too.
    if (!(ContactLengthSquared(delta) < reach * reach))
        return 0;
    // With no body there is nothing to push, so the overlap is reported in any mode and the record
    // stays untouched.
    if (!bodyA && !bodyB)
        return 1;
    float distance = ContactLength(delta);
    float depth = reach - distance;
    // Coincident centres have no line between them: push straight up.
    ContactVec n = distance > 0.0f ? delta / distance : ContactVec{0.0f, 1.0f, 0.0f};
    // The middle of the overlap. With radii 2 and 1 at a distance of 2.5 the depth is 0.5, and the
    // point lies 1.75 from a's centre, halfway between b's near side at 1.5 and a's far side at 2.
    ContactVec point = ca + n * (a->radius - depth / 2.0f);
    if (record) {
        memset(record, 0, sizeof *record);
        ContactVecStore(point, record->point);
        ContactVecStore(BodyPointVelocity(bodyA, point), record->velocity);
        ContactVecStore(n, record->normal);
        record->depth = depth;
    }
    if (mode == SphereModeTest)
        return 1;
    if (mode == SphereModeJoint) {
        float p[3], normal[3];
        ContactVecStore(point, p);
        ContactVecStore(n, normal);
        dContact contact = SpherePairRecord(a, b, p, normal, depth);
        // The second sphere's body goes first because n points from a into b, and ODE takes a
        // contact normal as pointing into the first body.
        ContactJointCreate(&contact, bodyB, bodyA);
        return 1;
    }
    float spring = a->spring < b->spring ? a->spring : b->spring;
    float damping = a->damping < b->damping ? a->damping : b->damping;
    // Positive along n while the spheres approach, so damping adds to the spring then and takes
    // from it as they part.
    ContactVec closing = BodyPointVelocity(bodyA, point) - BodyPointVelocity(bodyB, point);
    float force = spring * depth + damping * ContactDot(closing, n);
    // A spring of 25000 at depth 0.1 would push with 2500 and is held to 1000. The lower limit
    // matters when damping outweighs the spring in parting spheres. NaN slips through both
    // comparisons and is caught by the finite test below.
    force = force < -SpherePenaltyLimit ? -SpherePenaltyLimit : force > SpherePenaltyLimit ? SpherePenaltyLimit : force;
    ContactVec push = n * force;
    if (!ContactVecFinite(push) || !ContactVecFinite(point))
        return 1;
    // A disabled body gets no force, while the other still gets its own share.
    if (bodyB && dBodyIsEnabled(bodyB))
        dBodyAddForceAtPos(bodyB, push.x, push.y, push.z, point.x, point.y, point.z);
    if (bodyA && dBodyIsEnabled(bodyA))
        dBodyAddForceAtPos(bodyA, -push.x, -push.y, -push.z, point.x, point.y, point.z);
    return 1;
}

int SphereSetsCollide(ShapeSet* a, dBodyID bodyA, const float positionA[3], const float frameA[9], ShapeSet* b,
                      dBodyID bodyB, const float positionB[3], const float frameB[9], int mode)
{
    // The bounding test needs only the positions, so sets too far apart are never placed.
    if (!SphereSetsReach(a, positionA, b, positionB))
        return 0;
    ShapeSetPlace(a, positionA, frameA);
    ShapeSetPlace(b, positionB, frameB);
    return SphereSetsCollidePlaced(a, bodyA, positionA, b, bodyB, positionB, mode);
}

namespace {

// Sets of up to this many spheres get the list of those near the other.
constexpr int SphereNearListMax = 64;

// A sphere clear of the other set's bounding sphere touches none of its
// spheres.
bool SphereNearSet(const ShapeSphere& s, const ShapeSet* set, ContactVec centre)
{
    float clear = s.radius + set->boundingRadius + ContactClearMargin;
    return ContactLengthSquared(ContactVecAt(s.centre) - centre) < clear * clear;
}

} // namespace

// Needs both sets placed at the given positions beforehand. It goes on after the first hit,
// because in the joint and penalty modes each overlapping pair must get its own reaction.
int SphereSetsCollidePlaced(const ShapeSet* a, dBodyID bodyA, const float positionA[3], const ShapeSet* b,
                            dBodyID bodyB, const float positionB[3], int mode)
{
    // b's spheres near a, listed once in b's order for every sphere of a:
    // the others meet none of a's.
    int near[SphereNearListMax];
    // The full count stands when no list is made, and the inner loop then runs over b's own
    // indices.
    int nearCount = b->sphereCount;
    bool listed = b->sphereCount <= SphereNearListMax && a->source;
    if (listed) {
        // Written every time, counted where near: the same list, without a
        // branch that guesses wrong.
        ContactVec centreA = ContactVecAt(positionA);
        nearCount = 0;
        for (int j = 0; j < b->sphereCount; j++) {
            // nearCount never passes j, so the write stays inside the array. With spheres 0 and 2
            // near and 1 not, slot 1 first takes 1 and is then overwritten by 2, leaving 0, 2 and
            // a count of 2.
            near[nearCount] = j;
            nearCount += SphereNearSet(b->spheres[j], a, centreA);
        }
    }
    int touched = 0;
    ContactVec centreB = ContactVecAt(positionB);
    for (int i = 0; i < a->sphereCount && nearCount > 0; i++) {
        if (!SphereNearSet(a->spheres[i], b, centreB))
            continue;
        for (int k = 0; k < nearCount; k++)
            touched |= SphereSphereContact(&a->spheres[i], bodyA, &b->spheres[listed ? near[k] : k], bodyB, mode,
                                           nullptr);
    }
    return touched;
}

int SphereSetWheelCollide(ShapeSet* set, dBodyID body, const float position[3], const float frame[9],
                          BikeWheel* wheel, int mode)
{
    if (!SphereSetWheelReach(set, position, wheel))
        return 0;
    ShapeSetPlace(set, position, frame);
    return SphereSetWheelCollidePlaced(set, body, wheel, mode);
}

int SphereSetWheelReach(const ShapeSet* set, const float position[3], const BikeWheel* wheel)
{
    const dReal* w = dBodyGetPosition(wheel->body);
    float centre[3] = {(float)w[0], (float)w[1], (float)w[2]};
    return SphereSetWheelReachFrom(set, position, wheel, centre);
}

int SphereSetWheelReachFrom(const ShapeSet* set, const float position[3], const BikeWheel* wheel,
                            const float centre[3])
{
    // The tyre's outer edge lies rim plus tyre radius from the hub: 1 and 0.25 with a bounding
    // radius of 2 reach 3.25.
    float reach = wheel->rimRadius + wheel->tyreRadius + set->boundingRadius;
    return ContactLengthSquared(ContactVecAt(centre) - ContactVecAt(position)) < reach * reach;
}

// Treats the tyre as a ring by moving one sphere along the rim to face each sphere of the set in
// turn. The set must already be placed.
int SphereSetWheelCollidePlaced(const ShapeSet* set, dBodyID body, BikeWheel* wheel, int mode)
{
    const dReal* w = dBodyGetPosition(wheel->body);
    float centre[3] = {(float)w[0], (float)w[1], (float)w[2]};
    dVector3 tip;
    // spinAxis is in the wheel's own frame. The world position of its tip less the wheel's centre
    // turns it into a world direction.
    dBodyGetRelPointPos(wheel->body, wheel->spinAxis[0], wheel->spinAxis[1], wheel->spinAxis[2], tip);
    float axis[3];
    for (int k = 0; k < 3; k++)
        axis[k] = (float)(tip[k] - w[k]);
    // Only the centre changes in the loop; RimClosestPoint fills it before each test.
    ShapeSphere tyre{{0.0f, 0.0f, 0.0f}, wheel->tyreRadius, 1.0f, 25000.0f, 2500.0f};
    SphereContactRecord best{}, record;
    int touched = 0;
    // The rim point lies within the rim's radius of the centre, to a few
    // parts in 1e7 of the magnitudes; a sphere further off than the rim,
    // the tyre and its own radius by 1e-5 of them is missed by the sphere
    // test whatever the rim point, and is passed over.
    ContactVec c = ContactVecAt(centre);
    double extent = std::max({std::fabs((double)c.x), std::fabs((double)c.y), std::fabs((double)c.z)});
    double wheelReach = (std::fabs((double)wheel->rimRadius) + std::fabs((double)wheel->tyreRadius)) * (1.0 + 1e-5) +
                        1e-5 * (extent + 1.0);
    for (int i = 0; i < set->sphereCount; i++) {
        const ShapeSphere& s = set->spheres[i];
        double apart = ContactLengthSquared(ContactVecAt(s.centre) - c);
        double reach = wheelReach + std::fabs((double)s.radius) * (1.0 + 1e-5);
        if (apart * (1.0 - 1e-5) > reach * reach)
            continue;
        RimClosestPoint(tyre.centre, centre, axis, wheel->rimRadius, s.centre);
        // A miss, or a contact without bodies, leaves the record alone, so the last sphere's depth
        // must be cleared first.
        record.depth = 0.0f;
        int hit = SphereSphereContact(&tyre, wheel->body, &s, body, mode, &record);
        touched |= hit;
        if (hit && record.depth > best.depth)
            best = record;
    }
    // A depth other than 0 means the wheel already has a contact, which is kept. The ground
    // contact must therefore be worked out before this call.
    if (best.depth > 0.0f && wheel->contactDepth == 0.0f) {
        memcpy(wheel->contactPoint, best.point, sizeof best.point);
        memcpy(wheel->contactPointVelocity, best.velocity, sizeof best.velocity);
        memcpy(wheel->contactNormal, best.normal, sizeof best.normal);
        wheel->contactDepth = best.depth;
        // Clears forces left from an earlier contact. While they stay zero, WheelRutQueue finds no
        // force here and queues no rut.
        memset(&wheel->contactFeedback, 0, sizeof wheel->contactFeedback);
    }
    return touched;
}
