// Two small operations on one body that the bike step, the assists, the
// contact and crash code, the rider's feet and the robots share.
#pragma once

#include <ode/ode.h>

// How far the body's up axis leans across its heading, in [-pi/2, pi/2]:
// 0 upright, positive to the left. A forward axis with no horizontal part
// gives -pi/2.
float BodyLeanAngle(dBodyID body);
// Adds a horizontal force of up to strength lbf that pulls the body's
// velocity towards target; nothing within 0.25 ft/s, full strength from
// 1.5 ft/s of difference.
void VelocityMatchForce(dBodyID body, float strength, const float target[3]);
