// What the auto pilot's files share: the race clock in seconds, the path's
// points and a few vector reads of the frame.
#pragma once

#include "bike/bike.h"
#include "bike/physics_world.h"
#include "track/line_store.h"
#include "track/race_values.h"

#include <cmath>

// v into lo..hi; not a number gives lo.
inline float AutoPilotClamp(float v, float lo, float hi) { return v > lo ? (v < hi ? v : hi) : lo; }
inline float AutoPilotUnit(float v) { return AutoPilotClamp(v, 0.0f, 1.0f); }

inline float AutoPilotSeconds(int32_t ticks) { return (float)(ticks * TickSeconds); }
inline float AutoPilotNow() { return AutoPilotSeconds(RaceClock.tick); }
inline float AutoPilotReady() { return AutoPilotSeconds(RaceClock.startSequenceTick); }
inline float AutoPilotDrop() { return AutoPilotSeconds(RaceClock.startTick); }
// A fresh uniform number in [0, 1).
float AutoPilotUniform();

inline bool AutoPilotCrashed(const Bike* bike) { return bike->crashTimer >= 1; }

inline LinePoint* AutoPilotPath(const Bike* bike) { return (LinePoint*)bike->path.data; }
// Path point k with k held to the path; the path must not be empty.
inline const LinePoint& AutoPilotPoint(const Bike* bike, int k)
{
    int last = bike->path.count - 1;
    return AutoPilotPath(bike)[k < 0 ? 0 : k > last ? last : k];
}

inline void AutoPilotFramePosition(const Bike* bike, float out[3])
{
    const dReal* p = dBodyGetPosition(bike->bodies[FrameBody]);
    for (int k = 0; k < 3; k++)
        out[k] = (float)p[k];
}
// The frame's -z axis in the world.
inline void AutoPilotForward(const Bike* bike, float out[3])
{
    const dReal* r = dBodyGetRotation(bike->bodies[FrameBody]);
    for (int k = 0; k < 3; k++)
        out[k] = -(float)r[4 * k + 2];
}
inline float AutoPilotFrameSpeed(const Bike* bike)
{
    const dReal* v = dBodyGetLinearVel(bike->bodies[FrameBody]);
    return (float)std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}
// The unit vector against the velocity v, (0, 0, 1) when v has no length:
// the third row of AutoPilotVelocityAxes.
void AutoPilotBackward(const dReal v[3], float u[3]);
// Floats at or below and at or above (float)std::atan2(y, x), 1e-4 from the
// angle; false (and no bounds) when both are zero or either is not finite.
bool AutoPilotAngleBounds(double y, double x, float* low, float* high);
// The frame's angular velocity in its own axes (z: the roll rate).
inline void AutoPilotFrameSpin(const Bike* bike, float out[3])
{
    dBodyID frame = bike->bodies[FrameBody];
    const dReal* w = dBodyGetAngularVel(frame);
    dVector3 local;
    dBodyVectorFromWorld(frame, w[0], w[1], w[2], local);
    for (int k = 0; k < 3; k++)
        out[k] = (float)local[k];
}
// Gear index 1 when the model has it, else 0.
inline int AutoPilotLaunchGear(const Bike* bike) { return bike->parameters.gearRatios[1] > 0.0f ? 1 : 0; }
