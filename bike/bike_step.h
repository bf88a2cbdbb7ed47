// The per-bike physics step of one tick, run after the world step: the
// crash and the rider's way back onto the seat, dabbing and walking the
// bike backwards, the rider's seat springs, fork and shock, steering,
// drivetrain, the joint-force balance and the thrown rider's loose feet.
// Everything it adds acts in the next world step.
#pragma once

#include <ode/ode.h>

struct Bike;

// active is 0 for remote and replayed bikes: they keep pose and
// velocities but carry no forces on.
void BikeStep(Bike* bike, int active);

// A soft contact joint in the contact group between a (pushed along the
// normal) and b (0 for the world), frictionless, from a spring k (lbf/ft)
// and a damping c (lbf per ft/s).
void BikeSoftContact(dBodyID a, dBodyID b, const float point[3], const float normal[3], float depth, float k, float c);
// Pulls the two body points (each in its body's coordinates) back within
// distance of each other.
void BodyTether(dBodyID a, const float pointA[3], dBodyID b, const float pointB[3], float distance);
// Keeps a loose point within radius of a world anchor on the body,
// taking on the body's speed along the tether when it is taut.
void PointTether(dBodyID body, const float anchor[3], float radius, float point[3], float velocity[3]);
// Keeps a loose point on the positive side of a plane that moves with
// the body.
void PointPlaneLimit(dBodyID body, const float planePoint[3], const float normal[3], float point[3],
                     float velocity[3]);

// Fork force along its slider (positive extends) at position x (0
// extended, negative compressed) and rate v.
float BikeForkForce(const Bike* bike, float x, float v);
// Shock force through its leverage at swingarm angle a (0 extended,
// negative compressed) and rate w.
float BikeShockForce(const Bike* bike, float a, float w);

// Steps of BikeStep.
void BikeCrashCheck(Bike* bike);
void RiderRemountStep(Bike* bike);
void RiderFallStep(Bike* bike);
void BikeJointForceBalance(Bike* bike);
