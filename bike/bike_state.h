// The packed rider state: one bike and its rider at one tick in 39 bytes
// (format 5), the frame of a demo, a rider history entry and the network's
// state record. Format 4 (26 bytes) is still read. Little-endian fields,
// each a closed interval spread evenly over its integer range.
#pragma once

#include <cstdint>

struct Bike;

// Where each field of format 5 begins.
constexpr int BikeStateFrameAt = 0;        // frame x, y, z: 3 bytes each
constexpr int BikeStateFrameTurnAt = 9;    // frame quaternion: 2 bytes a part
constexpr int BikeStateSteerAt = 17;       // steering, swingarm, fork: 1 byte each
constexpr int BikeStateSwingarmAt = 18;
constexpr int BikeStateForkAt = 19;
constexpr int BikeStateRiderAt = 20;       // rider less frame x, y, z: 2 bytes each
constexpr int BikeStateRiderTurnAt = 26;   // rider quaternion
constexpr int BikeStateFrontWheelAt = 34;  // wheel turns: 1 byte each
constexpr int BikeStateRearWheelAt = 35;
constexpr int BikeStateFlagsAt = 36;       // gear, foot down, throttle or crash time
constexpr int BikeStateRpmAt = 37;         // 2 bytes
constexpr int BikeStateBytes = 39;         // format 5
static_assert(BikeStateBytes == BikeStateRpmAt + 2);
// Format 4 has the rider's slide where format 5's rider begins, then the
// wheels and the rest in format 5's order.
constexpr int BikeStateOldSlideAt = 20;
constexpr int BikeStateOldWheelsAt = 21;
constexpr int BikeStateBytesOld = 26;    // format 4
constexpr int BikeStateUnpackedValues = 51;

// Writes format 5; changes nothing.
void BikeStatePack(const Bike* bike, uint8_t out[BikeStateBytes]);
// Poses the bike from a record of the given version (4 reads format 4,
// anything else format 5). With tickGap >= 1 the bodies get the velocities
// that carry them from the previous record here in that many ticks.
void BikeStateApply(Bike* bike, const uint8_t* bytes, int version, int tickGap);
// Per body in body order x, y, z, quaternion w, x, y, z; then throttle and
// engine rpm.
void BikeStateApplyUnpacked(Bike* bike, const float values[BikeStateUnpackedValues]);

// The quantiser: v rounded to single precision, clamped to [lo, hi] (NaN
// to lo), then floor((v - lo) * scale) capped at top.
uint32_t PackedQuantise(double v, double lo, double hi, double scale, uint32_t top);

// Row-major rotation of a unit quaternion (w, x, y, z), single precision.
void QuatToRotation(float out[9], float w, float x, float y, float z);
// The angular velocity (rad/s) that turns q1 into q2 within one tick.
void PoseAngularVelocity(float out[3], const double q1[4], const double q2[4]);
// The rotation about axis that moves vector by displacement: axis becomes
// the unit axis times the angle, vector the part of it across the axis.
void AxisRotationAngle(float axis[3], float vector[3], const float displacement[3]);
