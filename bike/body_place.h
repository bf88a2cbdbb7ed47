// A body's place held apart from the physics body: drawing poses the rider
// from a tipped copy without touching the simulation.
#pragma once

#include "bike/contact_vector.h"

#include <ode/ode.h>

// Position, and rotation row by row whose columns are the body's axes in
// the world.
struct BodyPlace {
    float position[3];
    float rotation[9];
};

inline BodyPlace BodyPlaceOf(dBodyID body)
{
    BodyPlace place;
    const dReal* p = dBodyGetPosition(body);
    const dReal* r = dBodyGetRotation(body);
    for (int k = 0; k < 3; k++)
        place.position[k] = (float)p[k];
    for (int row = 0; row < 3; row++)
        for (int c = 0; c < 3; c++)
            place.rotation[3 * row + c] = (float)r[4 * row + c];
    return place;
}

// The same operations as the body's own (bike/body_vector.h), on a place.
inline ContactVec BodyWorldAxis(const BodyPlace& place, float x, float y, float z)
{
    const float* m = place.rotation;
    return {m[0] * x + m[1] * y + m[2] * z, m[3] * x + m[4] * y + m[5] * z, m[6] * x + m[7] * y + m[8] * z};
}

inline ContactVec BodyWorldPoint(const BodyPlace& place, ContactVec local)
{
    ContactVec v = BodyWorldAxis(place, local.x, local.y, local.z);
    return {v.x + place.position[0], v.y + place.position[1], v.z + place.position[2]};
}
