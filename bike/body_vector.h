// A body's points, axes and point velocities in the world, as the
// single-precision vectors of the bike code.
#pragma once

#include "bike/contact_vector.h"

#include <ode/ode.h>

inline ContactVec BodyWorldPoint(dBodyID body, ContactVec local)
{
    dVector3 out;
    dBodyGetRelPointPos(body, local.x, local.y, local.z, out);
    return ContactVecAt(out);
}

inline ContactVec BodyWorldAxis(dBodyID body, float x, float y, float z)
{
    dVector3 out;
    dBodyVectorToWorld(body, x, y, z, out);
    return ContactVecAt(out);
}

// The velocity of the body's point at world p.
inline ContactVec BodyPointVelocity(dBodyID body, ContactVec p)
{
    dVector3 out;
    dBodyGetPointVel(body, p.x, p.y, p.z, out);
    return ContactVecAt(out);
}
