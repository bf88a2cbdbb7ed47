// Posing a bike from a packed rider state (formats 5 and 4), or from an
// unquantised one.
#include "bike/bike.h"
#include "bike/bike_state.h"
#include "common/little_endian.h"
#include "bike/bike_step.h"
#include "bike/physics_world.h"
#include "bike/rider_feet.h"
#include "common/unit_math.h"
#include "terrain/terrain.h"
#include "track/race_values.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {


// The reader's fraction, in single precision.
float Fraction(const uint8_t* bytes, int count)
{
    // The top code gives exactly 1, since even 16777215 fits a float's 24-bit significand. count
    // must stay below 4, where the shift by 32 would be undefined.
    return (float)LittleEndianGet(bytes, count) / (float)((1u << (8 * count)) - 1u);
}

void GetQuaternion(const uint8_t* bytes, dQuaternion q)
{
    // Zero has no code of its own: it is written as 32767 and read back as about -0.000015. The
    // parts are thus not quite of unit length, which dBodySetQuaternion evens out by normalising.
    for (int i = 0; i < 4; i++)
        q[i] = Fraction(bytes + 2 * i, 2) * 2.0f - 1.0f;
}

// The world point of a start-pose offset from body's start position.
void WorldPoint(dBodyID body, const float a[3], const float b[3], dVector3 out)
{
    // The difference of two start-pose points serves as an offset in body's own axes, so body must
    // already have its new pose when this is called.
    dBodyGetRelPointPos(body, a[0] - b[0], a[1] - b[1], a[2] - b[2], out);
}

void Place(dBodyID body, const dVector3 position, const dReal* rotation)
{
    dBodySetPosition(body, position[0], position[1], position[2]);
    dBodySetRotation(body, rotation);
}

// rotation = base x (turn by angle about the start-pose axis).
void Turned(const dReal* base, double ax, double ay, double az, double angle, dMatrix3 out)
{
    // The turn stands on the right, so its axis is in base's own coordinates. The axis need not be
    // a unit vector: dRFromAxisAndAngle normalises it.
    dMatrix3 turn;
    dRFromAxisAndAngle(turn, ax, ay, az, angle);
    dMultiply0_333(out, base, turn);
}

// Called once the rider is posed but before BikeStateApply sets velocities, so the feet start from
// the new pose with the motion the rider body had before. looseFeet alternates position and
// velocity per foot, the layout RiderFallStep advances.
void CrashStart(Bike* bike)
{
    dBodyID rider = bike->bodies[RiderBody];
    float feet[2][3];
    RiderFootPlace(bike, feet[0], nullptr, feet[1], nullptr);
    for (int foot = 0; foot < 2; foot++) {
        dVector3 velocity;
        dBodyGetPointVel(rider, feet[foot][0], feet[foot][1], feet[foot][2], velocity);
        for (int k = 0; k < 3; k++) {
            bike->looseFeet[2 * foot][k] = feet[foot][k];
            bike->looseFeet[2 * foot + 1][k] = (float)velocity[k];
        }
    }
    // Without bodies the joint is in limbo: it still exists but has no effect until CrashEnd or
    // RiderRemount attaches it again.
    dJointAttach(bike->joints[RiderMountJoint], nullptr, nullptr);
}

// The mount joint takes its seat from where the rider is when attached, so
// the rider sits down for it and then goes back where the record put it.
void CrashEnd(Bike* bike)
{
    dBodyID rider = bike->bodies[RiderBody], frame = bike->bodies[FrameBody];
    const BikeInfo& info = bike->parameters;
    dVector3 position;
    dQuaternion orientation;
    // ODE returns pointers into the body itself, so the pose has to be copied before Place
    // overwrites it.
    memcpy(position, dBodyGetPosition(rider), sizeof position);
    memcpy(orientation, dBodyGetQuaternion(rider), sizeof orientation);
    dVector3 seat;
    WorldPoint(frame, info.riderStartPosition, info.framePosition, seat);
    Place(rider, seat, dBodyGetRotation(frame));
    dJointAttach(bike->joints[RiderMountJoint], rider, frame);
    dBodySetPosition(rider, position[0], position[1], position[2]);
    dBodySetQuaternion(rider, orientation);
}

void StateByteApply(Bike* bike, uint8_t state, int* foot)
{
    // Bits 0 to 2 hold the gear, bit 3 the foot and bits 4 to 7 fifteenths of throttle. Gear 7
    // marks a crash, and the upper bits are then crash time. 123, for example, is gear 3, foot
    // down, throttle 7/15.
    int g = state & 7, n = state >> 4;
    *foot = (state >> 3) & 1;
    if (g == 7) {
        // Only the change into a crash lets the feet loose; a further crashed record must not
        // restart feet that are already falling.
        if (bike->crashTimer == 0)
            CrashStart(bike);
        bike->throttle = 0.0f;
        // Spreads 0..15 over 1..TicksPerSecond. The added 1 keeps the timer nonzero, so the next
        // crashed record is not taken for a new crash.
        bike->crashTimer = n * (TicksPerSecond - 1) / 15 + 1;
        *foot = 1;
        return;
    }
    if (bike->crashTimer != 0)
        CrashEnd(bike);
    bike->crashTimer = 0;
    int gear = std::min(g, BikeGearCount - 1);
    // Steps down past gears without a positive ratio. Gear 0 ends the search whatever its ratio.
    while (gear > 0 && bike->parameters.gearRatios[gear] <= 0.0f)
        gear--;
    bike->gear = gear;
    bike->throttle = (float)(n * 0.06666666666666667);
}

void PositionsRemember(Bike* bike)
{
    // Runs at the end of every BikeStateApply, even one that sets no velocities, so that the next
    // record has a position to measure from.
    for (int b = 0; b < BikeBodyCount; b++) {
        const dReal* p = dBodyGetPosition(bike->bodies[b]);
        for (int k = 0; k < 3; k++)
            bike->lastAppliedPositions[b][k] = (float)p[k];
    }
}

}  // namespace

// Bodies are posed from the frame outwards, since each hangs on one already placed: upper fork,
// swingarm, lower fork, rider, then the wheels. The state byte comes after them because entering
// or leaving a crash reads the rider's pose.
void BikeStateApply(Bike* bike, const uint8_t* bytes, int version, int tickGap)
{
    dBodyID* body = bike->bodies;
    const BikeInfo& info = bike->parameters;
    const Terrain* terrain = ActiveTerrain;
    // The turns must be saved before posing overwrites them. At tick 0 they stay unset, which is
    // why the velocity step below also asks for a tick of at least 1.
    dQuaternion before[BikeBodyCount];
    if (RaceClock.tick > 0)
        for (int b = 0; b < BikeBodyCount; b++)
            memcpy(before[b], dBodyGetQuaternion(body[b]), sizeof before[b]);

    float extent = terrain->extent;
    const uint8_t* at = bytes + BikeStateFrameAt;
    float frame[3] = {Fraction(at, 3) * extent, terrain->loadedMinHeight + Fraction(at + 3, 3) * extent,
                      Fraction(at + 6, 3) * extent};
    dQuaternion q;
    GetQuaternion(bytes + BikeStateFrameTurnAt, q);
    dBodySetPosition(body[FrameBody], frame[0], frame[1], frame[2]);
    dBodySetQuaternion(body[FrameBody], q);
    const dReal* frameRotation = dBodyGetRotation(body[FrameBody]);

    dVector3 position;
    dMatrix3 rotation;
    // One code is 90/255, about 0.35 degrees. Straight ahead is packed as 127 and comes back as
    // about -0.18 degrees.
    float steer = (float)bytes[BikeStateSteerAt] / 255.0f * (Pi / 2) - Pi / 4;
    // The upper fork's origin is the steering head, a point on the axis, so steering turns the
    // body without moving it.
    WorldPoint(body[FrameBody], info.steeringHead, info.framePosition, position);
    Turned(frameRotation, info.steeringHead[0] - info.forkLowerPosition[0],
           info.steeringHead[1] - info.forkLowerPosition[1], info.steeringHead[2] - info.forkLowerPosition[2], steer,
           rotation);
    Place(body[ForkUpperBody], position, rotation);

    float tw = info.swingarmTravel;
    // 0 is full compression at -tw and 255 full extension at 0; the fork byte below works the same
    // way.
    float swing = (float)bytes[BikeStateSwingarmAt] / 255.0f * tw - tw;
    float dy = info.swingarmPosition[1] - info.swingarmPivot[1], dz = info.swingarmPosition[2] - info.swingarmPivot[2];
    float c = std::cos(swing), s = std::sin(swing);
    // Turns the swingarm's centre about the pivot in the y-z plane. The offset is still in
    // start-pose coordinates; WorldPoint then carries it along with the frame.
    float turned[3] = {info.swingarmPosition[0], info.swingarmPivot[1] + c * dy - s * dz,
                       info.swingarmPivot[2] + s * dy + c * dz};
    WorldPoint(body[FrameBody], turned, info.framePosition, position);
    Turned(frameRotation, 1, 0, 0, swing, rotation);
    Place(body[SwingarmBody], position, rotation);

    float tf = info.forkTravel;
    float fork = (float)bytes[BikeStateForkAt] / 255.0f * tf - tf;
    float u[3], length = 0.0f;
    for (int k = 0; k < 3; k++) {
        // u points from the head to the lower fork, so a negative fork value slides the lower fork
        // towards the head.
        u[k] = info.forkLowerPosition[k] - info.steeringHead[k];
        length += u[k] * u[k];
    }
    length = std::sqrt(length);
    float lower[3];
    for (int k = 0; k < 3; k++)
        lower[k] = info.forkLowerPosition[k] + (length > 0 ? fork * u[k] / length : 0.0f);
    WorldPoint(body[ForkUpperBody], lower, info.steeringHead, position);
    Place(body[ForkLowerBody], position, dBodyGetRotation(body[ForkUpperBody]));

    // From the wheels on, format 4 has format 5's fields this much earlier.
    int shift = 0;
    if (version == 4) {
        // 21 - 34 = -13, which puts the flags at byte 23 and the rpm at 24 and 25, the end of the
        // 26 bytes.
        shift = BikeStateOldWheelsAt - BikeStateFrontWheelAt;
        float slide = info.riderSlideRange[0] +
                      (float)bytes[BikeStateOldSlideAt] / 255.0f * (info.riderSlideRange[1] - info.riderSlideRange[0]);
        float axisLength = std::sqrt(info.riderSlideAxis[0] * info.riderSlideAxis[0] +
                                     info.riderSlideAxis[1] * info.riderSlideAxis[1] +
                                     info.riderSlideAxis[2] * info.riderSlideAxis[2]);
        float seat[3];
        for (int k = 0; k < 3; k++)
            seat[k] = info.riderStartPosition[k] + (axisLength > 0 ? slide * info.riderSlideAxis[k] / axisLength : 0.0f);
        WorldPoint(body[FrameBody], seat, info.framePosition, position);
        // Format 4 stores no rider rotation, so he takes the frame's.
        Place(body[RiderBody], position, frameRotation);
    } else {
        // The offset is along world axes and is added to the frame position as decoded, in steps
        // of 32/65535.
        for (int k = 0; k < 3; k++)
            position[k] = frame[k] + (Fraction(bytes + BikeStateRiderAt + 2 * k, 2) * 32.0f - 16.0f);
        GetQuaternion(bytes + BikeStateRiderTurnAt, q);
        dBodySetPosition(body[RiderBody], position[0], position[1], position[2]);
        dBodySetQuaternion(body[RiderBody], q);
    }

    // Codes 0 and 255 are the same wheel position, half a turn either way.
    float front = (float)bytes[BikeStateFrontWheelAt + shift] / 255.0f * (2 * Pi) - Pi;
    WorldPoint(body[ForkLowerBody], info.frontWheelCentre, info.forkLowerPosition, position);
    Turned(dBodyGetRotation(body[ForkLowerBody]), -1, 0, 0, front, rotation);
    Place(body[FrontWheelBody], position, rotation);
    float rear = (float)bytes[BikeStateRearWheelAt + shift] / 255.0f * (2 * Pi) - Pi;
    WorldPoint(body[SwingarmBody], info.rearWheelCentre, info.swingarmPosition, position);
    Turned(dBodyGetRotation(body[SwingarmBody]), -1, 0, 0, rear, rotation);
    Place(body[RearWheelBody], position, rotation);

    int foot;
    StateByteApply(bike, bytes[BikeStateFlagsAt + shift], &foot);
    // RiderFallStep first takes 4 per second off footDown, so adding 8 while the foot is down nets
    // a rise of 4 per second, and a raised foot sinks at the same rate.
    RiderFallStep(bike);
    if (foot)
        bike->footDown = std::min(1.0f, bike->footDown + 8.0f * (float)TickSeconds);
    // The last factor is 2 Pi / 60, from rpm to radians per second.
    bike->engineSpeed = (float)(Fraction(bytes + BikeStateRpmAt + shift, 2) * 32768.0f * 0.10471975511965977);

    if (tickGap >= 1 && RaceClock.tick >= 1) {
        // The linear part runs from the previous record's position, not from where the body stood
        // before this call. PoseAngularVelocity assumes a single tick, so its result is divided by
        // the gap: 8 rad/s over a gap of 4 becomes 2.
        float seconds = (float)TickSeconds * (float)tickGap;
        for (int b = 0; b < BikeBodyCount; b++) {
            const dReal* p = dBodyGetPosition(body[b]);
            float linear[3], angular[3];
            for (int k = 0; k < 3; k++)
                linear[k] = ((float)p[k] - bike->lastAppliedPositions[b][k]) / seconds;
            PoseAngularVelocity(angular, before[b], dBodyGetQuaternion(body[b]));
            dBodySetLinearVel(body[b], linear[0], linear[1], linear[2]);
            dBodySetAngularVel(body[b], angular[0] / (float)tickGap, angular[1] / (float)tickGap,
                               angular[2] / (float)tickGap);
        }
    }
    // Must follow the velocities, which would otherwise measure against the new positions and come
    // out zero.
    PositionsRemember(bike);
}

void BikeStateApplyUnpacked(Bike* bike, const float values[BikeStateUnpackedValues])
{
    float h = (float)TickSeconds;
    for (int b = 0; b < BikeBodyCount; b++) {
        dBodyID body = bike->bodies[b];
        const float* v = values + 7 * b;
        dQuaternion q = {v[3], v[4], v[5], v[6]};
        // Velocities are worked out before the pose is set, because they compare the body's
        // present pose with the new one over one tick.
        if (RaceClock.tick > 0) {
            const dReal* p = dBodyGetPosition(body);
            float angular[3];
            PoseAngularVelocity(angular, dBodyGetQuaternion(body), q);
            dBodySetLinearVel(body, (v[0] - (float)p[0]) / h, (v[1] - (float)p[1]) / h, (v[2] - (float)p[2]) / h);
            dBodySetAngularVel(body, angular[0], angular[1], angular[2]);
        }
        dBodySetPosition(body, v[0], v[1], v[2]);
        dBodySetQuaternion(body, q);
    }
    // Index 49 follows seven values for each of seven bodies. A crashed rider gives no throttle,
    // whatever the record says.
    bike->throttle = bike->crashTimer > 0 ? 0.0f : std::clamp(values[49], 0.0f, 1.0f);
    bike->engineSpeed = (float)(values[50] * 0.10471975511965977);
}
