// Everything that collides and is not a wheel on the ground is a set of
// spheres: a sphere against the terrain's triangles, a placed set against
// the terrain, sphere against sphere (as a joint, a penalty force or a
// mere test), set against set, and set against a wheel's tyre.
#pragma once

#include "bike/contact_vector.h"
#include "media/shapes.h"

#include <ode/ode.h>

struct BikeWheel;
struct SphereSetBox;
struct ShapeSet;
struct ShapeSphere;
struct Terrain;

// What a sphere contact found, laid out as a wheel's contact block.
struct SphereContactRecord {
    float point[3];
    float velocity[3];  // of the first sphere's body at the point; zero without one
    float normal[3];    // from the first sphere towards the second
    float depth;
    dJointFeedback feedback;  // zero
};

// SphereSphereContact modes besides penalty forces (any other value).
constexpr int SphereModeJoint = 0;
constexpr int SphereModeTest = -1;
constexpr int SphereModePenalty = 1;
// Largest push a penalty contact applies, lbf.
constexpr float SpherePenaltyLimit = 1000.0f;

// Depth of a sphere into one triangle (0 or less for none), with its
// point and normal.
float SphereTriangleContact(float point[3], float normal[3], const float centre[3], float radius,
                            const float triangle[9]);
// The deepest contact with the triangles around the sphere, normal
// corrected; 0 when none.
int SphereFieldContact(const Terrain* terrain, const float centre[3], float radius, float point[3], float normal[3],
                       float* depth);
// 1 when the sphere touches the ground; with a body also the joint.
int SphereTerrainJointIsotropic(const Terrain* terrain, const float centre[3], float radius, float mu, dBodyID body);
// As above, mu along normal x direction and mu2 across it when that
// cross product has length.
int SphereTerrainJoint(const Terrain* terrain, const float centre[3], float radius, float mu, float mu2,
                       const float direction[3], dBodyID body);

// The ground joint record of a sphere: mu on both directions, or with a
// direction (not null) mu along normal x direction and mu2 across it when
// that cross product has length.
dContact SphereGroundRecord(const float point[3], const float normal[3], float depth, float mu, float mu2,
                            const float* direction);
// The joint record between two spheres: the smaller friction, spring and
// damping of the two.
dContact SpherePairRecord(const ShapeSphere* a, const ShapeSphere* b, const float point[3], const float normal[3],
                          float depth);

// Writes the world centres of an instance's spheres: frame (3 x 3, row by
// row) times its source's centres, plus position. Sets without a source
// (cached sets) are left alone.
void ShapeSetPlace(ShapeSet* set, const float position[3], const float frame[9]);
// A body's position and its rotation read row by row.
void BodyPlacement(dBodyID body, float position[3], float frame[9]);

// Places the set and makes one ground joint per touching sphere (its own
// friction, the ground's spring and damping); 1 when any touches.
int SphereSetTerrainJoints(ShapeSet* set, dBodyID body, const float position[3], const float frame[9],
                           const Terrain* terrain);
// The same with a ceiling known for the ground under every sphere of the
// set (INFINITY when none is): a set clear of it touches nothing and is
// left unplaced; placed tells whether it was placed.
int SphereSetTerrainJointsBelow(ShapeSet* set, dBodyID body, const float position[3], const float frame[9],
                                const Terrain* terrain, float ceiling, bool* placed,
                                const SphereSetBox* box = nullptr);
// The set's box (bike/bike.h), for a quick test above: a set whose box
// lies far over the ceiling is passed over without reading its spheres.
SphereSetBox SphereSetBoxOf(const ShapeSet* set);
// 1 when the spheres overlap; the reaction as the mode says. The record,
// when given, is filled once a body is involved.
int SphereSphereContact(const ShapeSphere* a, dBodyID bodyA, const ShapeSphere* b, dBodyID bodyB, int mode,
                        SphereContactRecord* record);
int SphereSetsCollide(ShapeSet* a, dBodyID bodyA, const float positionA[3], const float frameA[9], ShapeSet* b,
                      dBodyID bodyB, const float positionB[3], const float frameB[9], int mode);
// Its parts, for a caller that places each set once for many tests: the
// bounding test, then the spheres of two sets already placed.
inline int SphereSetsReach(const ShapeSet* a, const float positionA[3], const ShapeSet* b, const float positionB[3])
{
    ContactVec apart = ContactVecAt(positionB) - ContactVecAt(positionA);
    float reach = a->boundingRadius + b->boundingRadius;
    return ContactLengthSquared(apart) < reach * reach;
}
int SphereSetsCollidePlaced(const ShapeSet* a, dBodyID bodyA, const float positionA[3], const ShapeSet* b,
                            dBodyID bodyB, const float positionB[3], int mode);
// The set against the wheel's tyre, one tyre sphere per set sphere at the
// rim's nearest point. A wheel without ground contact this tick takes the
// deepest of these as its contact block.
int SphereSetWheelCollide(ShapeSet* set, dBodyID body, const float position[3], const float frame[9],
                          BikeWheel* wheel, int mode);
// Its parts likewise: the bounding test, and the rest on a set within
// reach and already placed.
int SphereSetWheelReach(const ShapeSet* set, const float position[3], const BikeWheel* wheel);
// The same with the wheel's centre already read.
int SphereSetWheelReachFrom(const ShapeSet* set, const float position[3], const BikeWheel* wheel,
                            const float centre[3]);
int SphereSetWheelCollidePlaced(const ShapeSet* set, dBodyID body, BikeWheel* wheel, int mode);
