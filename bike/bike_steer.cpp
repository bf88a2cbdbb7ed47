// Steering torque, the assists around it and the steering damper.
#include "bike/bike_steer.h"

#include "bike/bike.h"
#include "bike/body_lean.h"
#include "bike/body_vector.h"
#include "bike/physics_world.h"
#include "common/unit_math.h"
#include "terrain/terrain.h"

#include <algorithm>
#include <cmath>

namespace {


// The unit steering axis in the frame's own coordinates.
ContactVec SteeringAxis(const Bike* bike)
{
    // Points from the lower fork to the steering head. The two points must differ, or the division
    // below is by zero.
    ContactVec u = ContactVecAt(bike->parameters.steeringHead) - ContactVecAt(bike->parameters.forkLowerPosition);
    return u / ContactLength(u);
}

// Moves v towards 0 by step, to 0 within it.
float Shrink(float v, float step)
{
    // With step 0.25, 1 becomes 0.75 and -0.1 becomes 0. A NaN fails both tests and also ends as
    // 0.
    if (v > step)
        return v - step;
    if (v < -step)
        return v + step;
    return 0.0f;
}

// clamp that tolerates limits in either order, as the slip rule can
// bring them.
float Limit(float v, float low, float high) { return std::max(low, std::min(v, high)); }

float SpeedSquared(dBodyID body) { return ContactLengthSquared(ContactVecAt(dBodyGetLinearVel(body))); }

} // namespace

void BodySpinMotor(dBodyID body, const float axis[3], float velocity, float maxForce)
{
    dJointID motor = dJointCreateAMotor(PhysicsWorld, ContactGroup);
    // With no second body the motor works against the world. It drives the spin about this one
    // axis towards velocity with at most maxForce of torque and leaves the other axes free.
    dJointAttach(motor, body, nullptr);
    dJointSetAMotorNumAxes(motor, 1);
    dJointSetAMotorAxis(motor, 0, 0, axis[0], axis[1], axis[2]);
    dJointSetAMotorParam(motor, dParamVel, velocity);
    dJointSetAMotorParam(motor, dParamFMax, maxForce);
}

float BikeLean(const Bike* bike) { return BodyLeanAngle(bike->bodies[FrameBody]); }

float BikeRollRate(const Bike* bike)
{
    dBodyID frame = bike->bodies[FrameBody];
    // ODE gives the angular velocity in world axes, so it is turned into the frame's before z is
    // read.
    const dReal* w = dBodyGetAngularVel(frame);
    dVector3 local;
    dBodyVectorFromWorld(frame, w[0], w[1], w[2], local);
    return (float)local[2];
}

float BikeLeanReach(const Bike* bike, float speedSquared, int exponent)
{
    float d2 = bike->maxDabSpeed * bike->maxDabSpeed;
    // The order of the tests protects the divisions: past the second one d2 exceeds speedSquared,
    // so d2 is positive in the first formula and above 225 in the last.
    if (speedSquared == 0.0f)
        return 0.0f;
    if (speedSquared >= d2)
        return 2.0f * Pi;
    // 225 is 15 ft/s squared. With D = 20, a speed of 10 and exponent 4 the share is 1 - 0.75^4,
    // about 0.68 of the roll limit.
    if (speedSquared <= 225.0f)
        return bike->rollLimitAngle *
               (1.0f - std::pow(1.0f - std::clamp(speedSquared / d2, 0.0f, 1.0f), (float)exponent));
    return bike->rollLimitAngle +
           (2.0f * Pi - bike->rollLimitAngle) * std::clamp((speedSquared - 225.0f) / (d2 - 225.0f), 0.0f, 1.0f);
}

void BikeApplySteerTorque(Bike* bike, float torque)
{
    ContactVec u = SteeringAxis(bike);
    ContactVec t = BodyWorldAxis(bike->bodies[FrameBody], u.x, u.y, u.z) * torque;
    // Equal and opposite torques steer without adding any turning to the bike as a whole.
    dBodyAddTorque(bike->bodies[FrontWheelBody], t.x, t.y, t.z);
    dBodyAddTorque(bike->bodies[FrameBody], -t.x, -t.y, -t.z);
}

float BikeFrontSlipAngle(const Bike* bike)
{
    const dReal* v = dBodyGetLinearVel(bike->bodies[FrontWheelBody]);
    dVector3 local;
    dBodyVectorFromWorld(bike->bodies[ForkUpperBody], v[0], v[1], v[2], local);
    // The axis is in frame coordinates but serves in the fork's as well, since steering turns the
    // fork about that very axis.
    ContactVec u = SteeringAxis(bike);
    float x = (float)local[0];
    // This direction is at right angles to the steering axis and points backwards, as the frame's
    // z does, so -y is the forward speed. Going 10 forward and 1 towards x gives about -0.1.
    float y = ContactDot(ContactVecAt(local), ContactVec{0.0f, -u.z, u.y});
    if (x * x + y * y > 1.0f)
        return -std::atan2(x, -y);
    return 0.0f;
}

float BikeSteerRate(const Bike* bike, float target)
{
    dJointID head = bike->joints[SteeringHeadJoint];
    float angle = (float)dJointGetHingeAngle(head);
    // The error is held to a quarter radian and has a dead band of 1/32. Eight times the rest is
    // the wanted rate, and the drive is half its lead over the actual rate. At rest with 0.1 to
    // go: 0.1 - 0.03125 = 0.06875, times 8 is 0.55, so the drive is about 0.27.
    float e = Shrink(std::clamp(target - angle, -0.25f, 0.25f), 1.0f / 32.0f);
    float v = Shrink(8.0f * e - (float)dJointGetHingeAngleRate(head), 1.0f / 2400.0f);
    return std::clamp(v / 2.0f, -2.0f / 3.0f, 2.0f / 3.0f);
}

void BikeSteeringDamper(dBodyID a, dBodyID b, float strength)
{
    ContactVec x = BodyWorldAxis(a, 1, 0, 0);
    ContactVec w = ContactVecAt(dBodyGetAngularVel(a));
    // Taking the part along x out of w leaves a wheel's spin on its axle undamped. The rate is a's
    // own in the world, not its rate relative to b.
    ContactVec t = (x * ContactDot(x, w) - w) * strength;
    dBodyAddTorque(a, t.x, t.y, t.z);
    dBodyAddTorque(b, -t.x, -t.y, -t.z);
}

float BikeLockAngle(const Bike* bike, float wheelSpeed)
{
    // A stopped or backward-turning wheel counts as 1 ft/s, which keeps the reciprocal finite and
    // positive.
    float vm = std::max(wheelSpeed, 1.0f);
    float fl = bike->fullLockSpeed;
    // At least 1 above fl, so the two reciprocals below cannot be equal.
    float rl = std::max(fl + 1.0f, bike->restrictedLockSpeed);
    // Blends evenly in 1 / speed, not in speed: with limits of 20 and 60 ft/s, half the
    // restriction is already in force at 30.
    float t = std::clamp((1.0f / vm - 1.0f / rl) / (1.0f / fl - 1.0f / rl), 0.0f, 1.0f);
    return bike->restrictedLockAngle + (Pi / 4.0f - bike->restrictedLockAngle) * t;
}

float BikeArcadeSteer(Bike* bike)
{
    dBodyID frame = bike->bodies[FrameBody];
    // Roll damping from 40 to 80 maps to 0..1 and lowers the top roll rate from 1.5 to 1 rad/s.
    float f = std::clamp((bike->rollDamping - 40.0f) * 0.025f, 0.0f, 1.0f);
    float lean = BikeLean(bike);
    float target = -Pi / 4.0f * bike->steer;
    // Within 1/16 rad of the target the rate falls in proportion to the error, so the lean settles
    // instead of swinging across.
    float m = std::min(std::fabs(lean - target), 0.0625f);
    float speed = (1.5f - 0.5f * f) * 16.0f * m;
    if (lean >= target)
        speed = -speed;
    float axis[3];
    ContactVecStore(BodyWorldAxis(frame, 0, 0, 1), axis);
    BodySpinMotor(frame, axis, speed, 1000.0f);
    // The head aims at the direction the wheel is travelling in, offset by half the steering
    // input.
    BikeApplySteerTorque(bike, bike->steeringStrength * BikeSteerRate(bike, BikeFrontSlipAngle(bike) - 0.5f * bike->steer));
    // A drag on the tail keeps the bike pointing where it goes.
    dVector3 v;
    // z points backwards, so the point is 20 behind the frame's centre, where the drag has a long
    // lever for turning the bike.
    dBodyGetRelPointVel(frame, 0, 0, 20, v);
    dBodyAddForceAtRelPos(frame, -0.25 * v[0], -0.25 * v[1], -0.25 * v[2], 0, 0, 20);
    return lean;
}

float BikeNormalSteer(Bike* bike)
{
    const BikeInfo& info = bike->parameters;
    dBodyID frame = bike->bodies[FrameBody];
    // The slip rule below may change the sign of either limit, so from there on low is not sure to
    // be below high.
    float high = bike->maxSteeringForce, low = -bike->maxSteeringForce;
    float input = bike->steeringStrength * bike->steer * bike->directSteering;
    float axleRate = (float)dJointGetHingeAngleRate(bike->joints[FrontAxleJoint]);
    float wheelSpeed = (info.frontRimRadius + info.frontTyreRadius) * axleRate;
    float slip = BikeFrontSlipAngle(bike);
    float lock = BikeLockAngle(bike, wheelSpeed);

    // Steering further into a slide beyond the lock angle loses its force,
    // and past 1.125 lock + 0.015 pushes back at a quarter: for a turning
    // wheel near the ground, its height looked up only when it turns.
    if (wheelSpeed > 1.0f) {
        const dReal* centre = dBodyGetPosition(bike->bodies[FrontWheelBody]);
        float wheelHeight = (float)(centre[1] - TerrainHeightAt(ActiveTerrain, (float)centre[0], (float)centre[2])) -
                            info.frontRimRadius - info.frontTyreRadius;
        if (wheelHeight < 0.5f) {
            // The lock widens to a full Pi/4 as the tyre rises to half a foot above the ground.
            // With l = 0.2, n is 0.24: a slip of 0.2 keeps the whole limit, 0.22 leaves 0.375 of
            // it, and 0.24 or more gives -0.25.
            float l = lock + (Pi / 4.0f - lock) * std::clamp(2.0f * wheelHeight, 0.0f, 1.0f);
            float n = 1.125f * l + 0.015f;
            if (slip > l)
                low *= 1.25f * std::clamp((slip - n) / (l - n), 0.0f, 1.0f) - 0.25f;
            else if (slip < -l)
                high *= 1.25f * std::clamp((slip + n) / (n - l), 0.0f, 1.0f) - 0.25f;
        }
    }

    float assist;
    float lean = BikeLean(bike);
    if (!(bike->frontWheel.contactDepth > 0.0f) || axleRate <= Pi / 4.0f) {
        // Rearmed on each tick without grip or with a nearly still wheel, so the next landing
        // starts with the full extra damping.
        bike->landingDampingNow = bike->landingDampingFactor;
        // Without grip the assist is a plain spring that centres the steering, and the rider's
        // input counts only with the option set.
        assist = -50.0f * (float)dJointGetHingeAngle(bike->joints[SteeringHeadJoint]);
        if (!(bike->optionBits & BikeOptionBit0))
            input = 0.0f;
    } else {
        float w = BikeRollRate(bike);
        float damping = w * bike->rollDamping * bike->landingDampingNow;
        // The excess over 1 runs out in landingDampingFalloff seconds: a factor of 3 with a
        // falloff of 0.5 s loses 4 per second. Zero falloff ends it at once and avoids the
        // division.
        if (bike->landingDampingNow > 1.0f) {
            if (bike->landingDampingFalloff == 0.0f)
                bike->landingDampingNow = 1.0f;
            else
                bike->landingDampingNow =
                    std::max(1.0f, bike->landingDampingNow - (bike->landingDampingFactor - 1.0f) *
                                                                 (float)TickSeconds / bike->landingDampingFalloff);
        }
        float leveling = bike->leveling * lean;
        float s2 = SpeedSquared(frame);
        float speed = std::sqrt(s2);
        // Both assists weaken towards slowDampingFactor at a standstill; a factor of 0.5 at half
        // the speed gives 0.75. A limit of zero never gets as far as the division.
        if (speed < bike->slowDampingSpeed) {
            float scale = bike->slowDampingFactor +
                          (1.0f - bike->slowDampingFactor) * std::clamp(speed / bike->slowDampingSpeed, 0.0f, 1.0f);
            damping *= scale;
            leveling *= scale;
        }
        // Applies when the bike is past its roll limit and still rolling outwards; rolling back up
        // is not held any harder.
        if ((w >= 0.0f) == (lean >= 0.0f) && std::fabs(lean) > bike->rollLimitAngle)
            damping *= 1.0f + (std::fabs(lean) - bike->rollLimitAngle) * bike->rollLimitFactor;
        assist = damping + leveling;
        if (bike->directSteering < 1.0f) {
            // The rest of the input asks for a lean, through a roll rate.
            float reach = BikeLeanReach(bike, s2, 4);
            float r = (reach * -bike->steer - lean) * 2.5f;
            // A roll back towards upright may be two and a half times as fast as one into a lean.
            bool upright = (r < 0.0f && lean >= 0.0f) || (r >= 0.0f && lean < 0.0f);
            float rMax = upright ? 25.0f * Pi / 8.0f : 5.0f * Pi / 4.0f;
            r = std::clamp(r, -rMax, rMax);
            // A rate within 0.125 of the wanted one gives x = 0. Beyond that x grows by 4 per
            // rad/s: wanted 1 and actual 0.75 give 4 * (0.75 - 0.875) = -0.5.
            float d = std::clamp(r - w, -0.125f, 0.125f);
            float x = std::clamp(4.0f * (w - (r - d)), -1.0f, 1.0f);
            input = (input - bike->steeringStrength * x) * bike->directSteering + bike->steeringStrength * x;
        }
    }

    // After a collision the assist first fades, then turns against the
    // rider.
    float c = bike->collisionTimer;
    // BikeStep counts the timer down to zero, so a high value passes the reversed range first.
    // Below 192 the bound then opens again, from 0 through 100 at 96 towards 200.
    if (c > 0.0f && c <= 192.0f) {
        float bound = 200.0f * (192.0f - c) / 192.0f;
        assist = std::clamp(assist, -bound, bound);
    } else if (c > 192.0f) {
        assist = -std::clamp((c - 192.0f) / 64.0f, 0.0f, 1.0f) * assist;
    }
    // The limits act after the factor of 1.5, on input and assist together.
    BikeApplySteerTorque(bike, Limit((input + assist) * 1.5f, low, high));
    return lean;
}
