// A wheel against the ground: the rim is a circle around the wheel body
// across its spin axis, the tyre a sphere swept along it. Each tick a
// wheel gets at most one contact, its deepest, as a joint whose friction
// comes from the tile under the contact and the speed there, whose
// stiffness grows with the depth, and a rolling resistance from the same
// tile. Triangles are three vertices (9 floats) ordered so that
// (V1 - V0) x (V2 - V0) points up.
#pragma once

#include <ode/ode.h>

struct BikeWheel;
struct Terrain;

// The rim's depth into one triangle (0 or less for none), with its point
// and normal. The plain form gives up where the face does not decide; the
// form with edges then measures against the nearest edge or corner.
float RimTriangleContact(float point[3], float normal[3], const float centre[3], const float axis[3],
                         float rimRadius, float tyreRadius, const float triangle[9]);
float RimTriangleContactWithEdges(float point[3], float normal[3], const float centre[3], const float axis[3],
                                  float rimRadius, float tyreRadius, const float triangle[9]);
// Distance between the rim circle and the triangle's nearest edge or
// corner, with the contact point and normal that go with it. The normal
// may come back unnormalised (the caller's normal correction finishes it).
float RimEdgeContact(float point[3], float normal[3], const float centre[3], const float axis[3], float rimRadius,
                     float tyreRadius, const float triangle[9], const float faceNormal[3]);
// The same where only a distance within limit matters: edges and corners
// that cannot come that close are passed over. A true distance within
// limit comes back as it is; a greater one may come back greater still
// (INFINITY, with the centre and straight up, when nothing is searched).
float RimEdgeContactWithin(float point[3], float normal[3], const float centre[3], const float axis[3],
                           float rimRadius, float tyreRadius, const float triangle[9], const float faceNormal[3],
                           float limit);

// The deepest contact with the triangles around the wheel; 0 when none.
int WheelFieldContact(const Terrain* terrain, const BikeWheel* wheel, float point[3], float normal[3], float* depth);
// The first contact met from the middle of the cells outwards; no joint.
int WheelTerrainProbe(const Terrain* terrain, const BikeWheel* wheel, float point[3], float normal[3],
                      float* depth);
// Step k (0 .. count - 1) of the middle-outwards order over a run of
// count rows or columns from first: middle, middle + 1, middle - 1, ...
int WheelProbeIndex(int first, int count, int k);

// Friction coefficient of a tile at a contact-point speed squared, and
// the rolling resistance pair (force at no depth, at full depth) at a
// speed; both interpolate between the tile's points.
float TileFriction(const Terrain* terrain, int tile, float speedSquared);
void TileRollResistance(const Terrain* terrain, int tile, float speed, float pair[2]);
// The tile under world (x, z), nearest edge tile outside the field.
int TileAt(const Terrain* terrain, float x, float z);

// The joint record of a wheel's contact: the tile's friction at the
// contact point's speed times the scale, stiffness from the depth, the
// friction pyramid turned to the sliding direction (or across the axle
// nearly at rest).
dContact WheelContactRecord(const Terrain* terrain, const BikeWheel* wheel, const float point[3],
                            const float normal[3], float depth, const float pointVelocity[3], float frictionScale);
// The wheel's contact for this tick: 1 with the contact block filled, the
// joint made and rolling resistance applied; 0 with depth 0 and nothing
// else changed.
int WheelTerrainContact(const Terrain* terrain, BikeWheel* wheel, float frictionScale);
