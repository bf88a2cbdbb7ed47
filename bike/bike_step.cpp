// The bike step and the operations of the crash.
#include "bike/bike_step.h"

#include "bike/bike.h"
#include "bike/bike_collide.h"
#include "bike/bike_drivetrain.h"
#include "bike/bike_steer.h"
#include "bike/bike_tick.h"
#include "bike/body_lean.h"
#include "bike/body_vector.h"
#include "bike/contact_joint.h"
#include "bike/contact_vector.h"
#include "bike/physics_world.h"
#include "bike/sphere_contact.h"
#include "common/unit_math.h"
#include "terrain/terrain.h"
#include "track/race_values.h"

#include <algorithm>
#include <cmath>

namespace {


bool Touches(const BikeWheel& wheel) { return wheel.contactDepth > 0.0f; }

ContactVec Velocity(dBodyID body) { return ContactVecAt(dBodyGetLinearVel(body)); }

// The seat point in frame coordinates.
ContactVec SeatOffset(const BikeInfo& info)
{
    return ContactVecAt(info.riderStartPosition) - ContactVecAt(info.framePosition);
}

void SliderMotor(dJointID joint, float force)
{
    // The motor stands in for a force: below a speed of 100 the solver spends all of FMax on
    // reaching it. A negative force sets the target to 0, so it resists movement with up to that
    // strength.
    dJointSetSliderParam(joint, dParamVel, force >= 0.0f ? 100 : 0);
    dJointSetSliderParam(joint, dParamFMax, std::fabs(force));
}

void HingeMotor(dJointID joint, float force)
{
    // The same use of a motor for the swingarm, with a torque and an angular speed.
    dJointSetHingeParam(joint, dParamVel, force >= 0.0f ? 100 : 0);
    dJointSetHingeParam(joint, dParamFMax, std::fabs(force));
}

void TetherLocal(dBodyID a, ContactVec pa, dBodyID b, ContactVec pb, float distance)
{
    float la[3], lb[3];
    ContactVecStore(pa, la);
    ContactVecStore(pb, lb);
    BodyTether(a, la, b, lb, distance);
}

// While the thrown rider still moves: held by his arms to the grips (and
// by the hip while he slides), kept out of the frame and the fork.
void RiderHold(Bike* bike)
{
    const BikeInfo& info = bike->parameters;
    dBodyID rider = bike->bodies[RiderBody], fork = bike->bodies[ForkUpperBody];
    // A little short of the full arm length, so the tethers pull before the arms are straight.
    float reach = (info.upperArmLength + info.forearmLength) * 0.875f;
    BodyTether(rider, info.leftShoulder, fork, info.leftGrip, reach);
    BodyTether(rider, info.rightShoulder, fork, info.rightGrip, reach);
    // The timer stands still while the rider is fast, so it keeps this value for as long as he
    // slides after the throw. With x set to 0 both ends lie in the middle plane, the far one 10
    // behind the grip.
    if (bike->crashTimer == BikeCrashTicks)
        TetherLocal(rider, {0, info.rightHip[1], info.rightHip[2]}, fork,
                    {0, info.rightGrip[1], info.rightGrip[2] + 10.0f}, 8.0f);
    if (!bike->riderShape)
        return;
    float riderPosition[3], riderFrame[9];
    BodyPlacement(rider, riderPosition, riderFrame);
    const int others[] = {FrameBody, ForkUpperBody};
    ShapeSet* shapes[] = {bike->frameShape, bike->forkUpperShape};
    for (int i = 0; i < 2; i++) {
        if (!shapes[i])
            continue;
        float position[3], frame[9];
        BodyPlacement(bike->bodies[others[i]], position, frame);
        SphereSetsCollide(bike->riderShape, rider, riderPosition, riderFrame, shapes[i], bike->bodies[others[i]],
                          position, frame, SphereModeJoint);
    }
}

// The rider back on the seat with the frame's rotation, mounted again.
void RiderRemount(Bike* bike)
{
    dBodyID frame = bike->bodies[FrameBody], rider = bike->bodies[RiderBody];
    ContactVec seat = BodyWorldPoint(frame, SeatOffset(bike->parameters));
    // The pose must be set before the joint is attached, since the mount takes its seat from it.
    dBodySetPosition(rider, seat.x, seat.y, seat.z);
    dBodySetRotation(rider, dBodyGetRotation(frame));
    dJointAttach(bike->joints[RiderMountJoint], rider, frame);
}

// Walking the bike backwards, or the automatic dab of a slow bike.
void BikeDabAndBackUp(Bike* bike, int tick)
{
    dBodyID frame = bike->bodies[FrameBody];
    ContactVec v = Velocity(frame);
    float s2 = ContactLengthSquared(v);
    float d = bike->maxDabSpeed;
    // Far below zero the collision timer raises the dab speed to at least 75.
    if (bike->collisionTimer <= -512.0f)
        d = std::max(d, 75.0f);
    bool crashed = bike->crashTimer > 0;
    // Walking back works below 5 ft/s, and the return at its end keeps the automatic dab out of
    // the same step.
    if (bike->backUp > 0.0f && s2 < 25.0f) {
        // Strokes of one second, none in the first odd second after the
        // start.
        float w = (1.0f - std::cos((float)BikeTickMod(tick, TicksPerSecond) * 2.0f * Pi / (float)(TicksPerSecond - 1))) * 0.5f;
        int start = RaceClock.startTick;
        // The first multiple of TicksPerSecond after the start tick. Until then a stroke is
        // blanked whenever either bit of the mask is set in tick.
        int firstStroke = start - BikeTickMod(start, TicksPerSecond) + TicksPerSecond;
        if (tick < firstStroke && (tick & 0x180))
            w = 0.0f;
        // This, like the brakes further down, is an override that BikeStep takes back at the end
        // of the step.
        bike->sitDab = crashed ? 0.0f : 1.0f;
        float target[3];
        // z points backwards, so the frame is asked for up to 4 ft/s in reverse, swelling and
        // fading with w.
        ContactVecStore(BodyWorldAxis(frame, 0, 0, 1) * (4.0f * w), target);
        VelocityMatchForce(frame, 2000.0f, target);
        const float up[3] = {0, 1, 0};
        // Steering while walking turns the bike about the world's vertical at up to a quarter turn
        // per second.
        BodySpinMotor(frame, up, -bike->steer * w * Pi / 2.0f, 2000.0f);
        return;
    }
    if (!(bike->optionBits & BikeOptionDabWhenStopped))
        return;
    bool idle = bike->throttle == 0.0f || bike->clutch == 0.0f;
    // Below the dab speed the foot comes out when the rider is idle, the bike is below 5 ft/s, or
    // it leans more than 11.25 degrees.
    if (s2 <= d * d && (idle || s2 < 25.0f || std::fabs(BodyLeanAngle(frame)) > Pi / 16.0f)) {
        // The slower the bike, the larger the dab: half at half the dab speed. It never lowers a
        // dab already asked for.
        bike->sitDab = crashed ? 0.0f : std::clamp(std::max(1.0f - std::sqrt(s2) / d, bike->sitDab), 0.0f, 1.0f);
        // Nearly stopped, idle and on both wheels, the bike is held in place so that it does not
        // creep.
        if (s2 < 25.0f && idle && Touches(bike->frontWheel) && Touches(bike->rearWheel)) {
            bike->frontBrake = bike->rearBrake = 1.0f;
            const float still[3] = {0, 0, 0};
            VelocityMatchForce(frame, 1000.0f, still);
        }
    }
}

// The rider's soft seat: fore and aft, up and down, and the mount's give.
void RiderSprings(Bike* bike)
{
    const BikeInfo& info = bike->parameters;
    dBodyID frame = bike->bodies[FrameBody], rider = bike->bodies[RiderBody];
    ContactVec y = BodyWorldAxis(frame, 0, 1, 0), z = BodyWorldAxis(frame, 0, 0, 1);
    ContactVec r = ContactVecAt(dBodyGetPosition(rider));
    // d runs from the rider to the seat: fwd is positive when he sits ahead of it, up when he is
    // below it.
    ContactVec d = BodyWorldPoint(frame, SeatOffset(info)) - r;
    float fwd = ContactDot(d, z), up = ContactDot(d, y);
    // Stiffness and damping scale with this, so a heavier rider moves on the seat like a light
    // one.
    float m = info.riderMass / 4.6875f;
    float point[3], normal[3];
    ContactVecStore(r, point);

    // The wanted fore and aft offset follows the rider's lean input and, more strongly in a dab,
    // how far he has sunk.
    float t = std::clamp((0.5f + 0.5f * bike->sitDab) * up - bike->lean, -0.75f, 0.75f);
    float e = fwd - t;
    float k, c;
    // Outside 0.75 either way the soft spring gives way to a stiff, damped stop.
    if (fwd < -0.75f || fwd >= 0.75f)
        k = c = 2500.0f;
    else {
        k = 100.0f * std::fabs(e) + 600.0f * bike->riderForwardSpring;
        c = 0.0f;
    }
    k *= m;
    c *= m;
    if (k > 0.0f) {
        // A contact needs a positive depth and pushes its first body along the normal, so the sign
        // of e goes into the normal and its size into the depth.
        ContactVecStore(e < 0.0f ? -z : z, normal);
        BikeSoftContact(rider, frame, point, normal, std::fabs(e), k, c);
    }

    // Rest is where e is 0: 0.125 above the seat point without a dab and 0.375 below it in a full
    // one.
    e = up + 0.125f - 0.5f * bike->sitDab;
    if (up > 0.5f || up < -0.75f)
        k = c = 2500.0f;
    else {
        k = 400.0f * bike->riderVerticalSpring;
        c = 100.0f * bike->riderVerticalDamping;
    }
    k *= m;
    c *= m;
    // Damping alone is reason enough for the contact, hence the sum.
    if (k + c > 0.0f) {
        ContactVecStore(e < 0.0f ? -y : y, normal);
        BikeSoftContact(rider, frame, point, normal, std::fabs(e), k, c);
    }

    // An ERP of 0 with a CFM of 1 / c makes the mount a pure damper of strength c. The added 5
    // keeps c above zero when the setup asks for no damping.
    dJointSetHinge2Param(bike->joints[RiderMountJoint], dParamSuspensionERP, 0);
    dJointSetHinge2Param(bike->joints[RiderMountJoint], dParamSuspensionCFM,
                         1.0f / ((30.0f * bike->riderForwardDamping + 5.0f) * m));
}

} // namespace

void BikeSoftContact(dBodyID a, dBodyID b, const float point[3], const float normal[3], float depth, float k, float c)
{
    // At exactly no depth the joint adds nothing but a degenerate row,
    // on which the library's solver gives up on the whole island.
    if (!(depth > 0.0f))
        return;
    // The fourth argument stays 0 and the mode is then replaced, so the contact has just its
    // softness: k as the spring, c as the damper.
    dContact contact = ContactRecordMake(point, normal, depth, 0, k, c);
    contact.surface.mode = dContactSoftERP | dContactSoftCFM;
    ContactJointCreate(&contact, a, b);
}

void BodyTether(dBodyID a, const float pointA[3], dBodyID b, const float pointB[3], float distance)
{
    ContactVec pa = BodyWorldPoint(a, ContactVecAt(pointA)), pb = BodyWorldPoint(b, ContactVecAt(pointB));
    ContactVec d = pb - pa;
    float length = ContactLength(d);
    // Slack within the distance: the tether can pull but never push. The negated test also stops a
    // NaN length.
    if (!(length > distance))
        return;
    // The raw difference as the normal: the pull grows with the stretch.
    float point[3], normal[3];
    ContactVecStore(pa, point);
    ContactVecStore(d, normal);
    BikeSoftContact(a, b, point, normal, length - distance, 5000.0f, 500.0f);
}

void PointTether(dBodyID body, const float anchor[3], float radius, float point[3], float velocity[3])
{
    ContactVec a = ContactVecAt(anchor), p = ContactVecAt(point), v = ContactVecAt(velocity);
    ContactVec d = p - a;
    float length = ContactLength(d);
    // The second test matters when radius is 0 and the point sits on the anchor, where there is no
    // direction to divide out.
    if (!(length >= radius) || !(length > 0.0f))
        return;
    ContactVec n = d / length;
    p = a + n * radius;
    // The speed along the tether becomes the anchor's and the speed across it stays. With a still
    // anchor at the origin and radius 3, a point at (0, -4, 0) moving (1, -2, 0) goes to (0, -3,
    // 0) moving (1, 0, 0).
    v = v - n * ContactDot(v, n) + n * ContactDot(BodyPointVelocity(body, a), n);
    ContactVecStore(p, point);
    ContactVecStore(v, velocity);
}

void PointPlaneLimit(dBodyID body, const float planePoint[3], const float normal[3], float point[3],
                     float velocity[3])
{
    ContactVec n = ContactVecAt(normal), p = ContactVecAt(point), v = ContactVecAt(velocity);
    // Signed distance from the plane, which holds only for a unit normal. The side the normal
    // points to is free.
    float d = ContactDot(p - ContactVecAt(planePoint), n);
    if (!(d < 0.0f))
        return;
    p = p - n * d;
    // Speed along the normal becomes that of the body at the corrected point, so the point rides
    // with the plane instead of sinking in again.
    v = v - n * ContactDot(v, n) + n * ContactDot(BodyPointVelocity(body, p), n);
    ContactVecStore(p, point);
    ContactVecStore(v, velocity);
}

float BikeForkForce(const Bike* bike, float x, float v)
{
    float travel = bike->parameters.forkTravel;
    float volume = travel + bike->forkAirGap;
    // x runs from 0 at full extension to -travel, so a positive v is rebound.
    float damping = v * (v >= 0.0f ? bike->forkReboundDamping : bike->forkCompressionDamping);
    float c = std::clamp(-x, 0.0f, travel);
    // A fully extended fork gives a ratio of exactly 1, and pow(1, y) is 1:
    // no air force then, without the libm call.
    float ratio = volume / (volume - c);
    float air = ratio == 1.0f ? 0.0f : 82.4616928100586f * (std::pow(ratio, 1.4f) - 1.0f);
    float force = air + (bike->forkPreload - x) * bike->forkSpring - damping;
    // Fades out over the last 1/32 of travel before full extension.
    return force * std::clamp(x / (-travel / 32.0f), 0.0f, 1.0f);
}

float BikeShockForce(const Bike* bike, float a, float w)
{
    const BikeInfo& info = bike->parameters;
    float travel = info.swingarmTravel;
    float l0 = info.shockLeverageExtended, l1 = info.shockLeverageCompressed;
    // u is the share of the travel used, 0 when extended and 1 when fully compressed.
    float u = -a / travel;
    float dl = (l1 - l0) / travel * u;
    float leverage = l0 + dl;
    // The integral of the leverage over u, which is how far the shock itself has been pressed.
    float s = l0 * u + 0.5f * u * dl;
    float g = -w * (w >= 0.0f ? bike->shockReboundDamping : bike->shockCompressionDamping);
    // Leverage counts twice for damping, once from swingarm to shock speed and once from shock
    // force to torque, but once for the spring, as s already contains it.
    return (g * leverage * leverage + (s + bike->shockPreload) * bike->shockSpring * leverage) *
           std::clamp(a / (-travel / 32.0f), 0.0f, 1.0f);
}

void BikeCrashCheck(Bike* bike)
{
    if (bike->crashTimer != 0)
        return;
    dBodyID rider = bike->bodies[RiderBody];
    ContactVec v = Velocity(rider);
    // Evaluated again before the second throw, so a crash timer set by the first one prevents
    // another.
    auto mayThrow = [bike] { return bike->crashTimer < 1 && bike->collisionTimer >= 0.0f; };
    ContactVec relative = v - BodyPointVelocity(bike->bodies[FrameBody], ContactVecAt(dBodyGetPosition(rider)));
    // 961 is 31 squared: the rider parts from the frame at more than 31 ft/s, measured against the
    // frame's motion at his own position.
    if (ContactLengthSquared(relative) > 961.0f && mayThrow())
        BikeThrowRider(bike);
    // The rider's acceleration over the last four ticks, gravity taken out.
    const float* before = bike->riderVelocityHistory[BikeTickMod(RaceClock.tick, 4)];
    ContactVec a = (v - ContactVecAt(before)) * (0.25f / (float)TickSeconds) + ContactVec{0, 32, 0};
    // 1893376 is 1376 squared, which is 43 times 32 ft/s^2.
    if (ContactLengthSquared(a) > 1893376.0f && mayThrow())
        BikeThrowRider(bike);
}

void RiderRemountStep(Bike* bike)
{
    const BikeInfo& info = bike->parameters;
    dBodyID frame = bike->bodies[FrameBody], rider = bike->bodies[RiderBody];
    // The slack shrinks from 5 to 0 as the timer falls from four seconds to one; at two and a half
    // seconds it is 2.5.
    float r = std::clamp((float)(bike->crashTimer - TicksPerSecond) / (3.0f * TicksPerSecond), 0.0f, 1.0f) * 5.0f;
    ContactVec seat = SeatOffset(info);
    // Three points that are not in line bring the rider's rotation back to the frame's along with
    // his position.
    const ContactVec offsets[] = {{0, 0, 0}, {-5, 10, 0}, {5, 10, 0}};
    for (ContactVec o : offsets)
        TetherLocal(frame, seat + o, rider, o, r);
    if (bike->crashTimer > 319)
        return;
    // The low-side foot walks back to its peg.
    bool left = BodyLeanAngle(frame) < 0.0f;
    float* foot = bike->looseFeet[left ? 0 : 2];
    float* velocity = bike->looseFeet[left ? 1 : 3];
    const float* peg = left ? info.leftPeg : info.rightPeg;
    ContactVec target = BodyWorldPoint(frame, {peg[0], peg[1] + 3.0f, peg[2] + 1.0f});
    // The foot moves at 4 ft/s and slows within 1/32 of the target: at 0.01 away the speed is 0.01
    // * 32 * 4 = 1.28. RiderFallStep does the moving.
    ContactVec v = (target - ContactVecAt(foot)) * 32.0f;
    float length = ContactLength(v);
    if (length == 0.0f)
        return;
    if (length > 1.0f)
        v = v / length;
    ContactVecStore(v * 4.0f, velocity);
}

void RiderFallStep(Bike* bike)
{
    float h = (float)TickSeconds;
    // A foot that is no longer put down fades out in a quarter of a second, with or without a
    // crash.
    bike->footDown = std::max(bike->footDown - 4.0f * h, 0.0f);
    if (bike->crashTimer <= 0)
        return;
    const BikeInfo& info = bike->parameters;
    dBodyID rider = bike->bodies[RiderBody];
    ContactVec n = BodyWorldAxis(rider, 0, -1, 0);
    // Both legs swing in the left hip's plane.
    float planePoint[3], normal[3];
    // The plane lies one unit beyond the hip along the rider's downward axis and faces away from
    // him, so the feet cannot come up past it.
    ContactVecStore(BodyWorldPoint(rider, ContactVecAt(info.leftHip)) + n, planePoint);
    ContactVecStore(n, normal);
    const float* hips[] = {info.leftHip, info.rightHip};
    for (int foot = 0; foot < 2; foot++) {
        float* p = bike->looseFeet[2 * foot];
        float* v = bike->looseFeet[2 * foot + 1];
        for (int k = 0; k < 3; k++)
            p[k] += v[k] * h;
        float hip[3];
        ContactVecStore(BodyWorldPoint(rider, ContactVecAt(hips[foot])), hip);
        v[1] -= PhysicsGravity * h;
        // The feet rest a quarter above the terrain and stop dead on it, with no bounce or slide.
        float ground = (float)TerrainHeightAt(ActiveTerrain, p[0], p[2]) + 0.25f;
        if (p[1] < ground) {
            p[1] = ground;
            v[0] = v[1] = v[2] = 0.0f;
        }
        for (int k = 0; k < 3; k++)
            v[k] *= 0.9375f;
        // The limits come last so that they have the final word over ground and drag, and the
        // plane over the leg's length.
        PointTether(rider, hip, info.thighLength + info.shinLength, p, v);
        PointPlaneLimit(rider, planePoint, normal, p, v);
    }
}

void BikeJointForceBalance(Bike* bike)
{
    // The feedback is from the previous world step, so there is none at the start. In a crash the
    // mount is detached and the sum would be incomplete.
    if (RaceClock.tick <= 1 || bike->crashTimer >= 1)
        return;
    const dReal* origin = dBodyGetPosition(bike->bodies[FrameBody]);
    double force[3] = {0, 0, 0}, torque[3] = {0, 0, 0};
    for (int j = 0; j < BikeJointCount; j++) {
        const dJointFeedback& f = bike->jointFeedback[j];
        dBodyID bodies[2] = {dJointGetBody(bike->joints[j], 0), dJointGetBody(bike->joints[j], 1)};
        // One joint without both bodies calls off the whole correction, before anything has been
        // added to the frame.
        if (!bodies[0] || !bodies[1])
            return;
        const dReal* forces[2] = {f.f1, f.f2};
        const dReal* torques[2] = {f.t1, f.t2};
        for (int b = 0; b < 2; b++) {
            const dReal* p = dBodyGetPosition(bodies[b]);
            // Torques are taken about the frame's centre, so each force adds its moment r x f from
            // the body it acts on.
            double r[3] = {p[0] - origin[0], p[1] - origin[1], p[2] - origin[2]};
            const dReal* fb = forces[b];
            double cross[3] = {r[1] * fb[2] - r[2] * fb[1], r[2] * fb[0] - r[0] * fb[2], r[0] * fb[1] - r[1] * fb[0]};
            for (int k = 0; k < 3; k++) {
                force[k] += fb[k];
                torque[k] += torques[b][k] + cross[k];
            }
        }
    }
    dBodyID frame = bike->bodies[FrameBody];
    // Forces between the bike's own bodies should cancel out. What the solver leaves over would
    // push the bike by itself, so the frame gets its opposite.
    dBodyAddForce(frame, -force[0], -force[1], -force[2]);
    dBodyAddTorque(frame, -torque[0], -torque[1], -torque[2]);
}

void BikeStep(Bike* bike, int active)
{
    dBodyID frame = bike->bodies[FrameBody], rider = bike->bodies[RiderBody];
    int tick = RaceClock.tick;
    double h = TickSeconds;
    // Set once, the first time the bike is below 5 ft/s more than two seconds after the start.
    // Nothing in this step clears it.
    if (!bike->downLatch && RaceClock.startTick * h + 2.0 < tick * h &&
        ContactLengthSquared(Velocity(frame)) < 25.0f)
        bike->downLatch = 1;
    if (!active) {
        // An inactive bike drops the forces gathered so far, and its timers stand still.
        for (dBodyID body : bike->bodies) {
            dBodySetForce(body, 0, 0, 0);
            dBodySetTorque(body, 0, 0, 0);
        }
        return;
    }
    float& timer = bike->collisionTimer;
    // The timer moves one unit per step towards 0 from either side and lands on it exactly, with
    // no stepping across.
    if (timer >= -1.0f && timer <= 1.0f)
        timer = 0.0f;
    else
        timer += timer > 0.0f ? -1.0f : 1.0f;

    BikeCrashCheck(bike);
    if (bike->crashTimer > 0) {
        // The countdown to remounting runs only while the rider is slower than 2 ft/s; until then
        // he is held to the bike and the timer waits.
        if (ContactLengthSquared(Velocity(rider)) >= 4.0f)
            RiderHold(bike);
        else
            bike->crashTimer--;
        if (bike->crashTimer < BikeCrashTicks)
            RiderRemountStep(bike);
        // Remounting here lets the steering below already treat him as riding in this same step.
        if (bike->crashTimer == 0)
            RiderRemount(bike);
    }

    // The automatic overrides below last for this step only.
    float sitDab = bike->sitDab, frontBrake = bike->frontBrake, rearBrake = bike->rearBrake;
    // Has to come before the springs and the drivetrain, so that its dab and brake values are in
    // place for them.
    BikeDabAndBackUp(bike, tick);
    RiderSprings(bike);
    dJointID fork = bike->joints[ForkJoint];
    SliderMotor(fork, BikeForkForce(bike, (float)dJointGetSliderPosition(fork), (float)dJointGetSliderPositionRate(fork)));
    dJointID pivot = bike->joints[SwingarmPivotJoint];
    HingeMotor(pivot, BikeShockForce(bike, (float)dJointGetHingeAngle(pivot), (float)dJointGetHingeAngleRate(pivot)));

    float lean = 0.0f;
    const float* steerLean = nullptr;
    if (bike->crashTimer <= 0) {
        lean = (bike->optionBits & BikeOptionArcadePhysics) ? BikeArcadeSteer(bike) : BikeNormalSteer(bike);
        steerLean = &lean;
    }
    BikeDrivetrainStep(bike);
    BikeSteeringDamper(bike->bodies[FrontWheelBody], frame, bike->steeringDamping);
    BikeJointForceBalance(bike);
    // Only forces went on since the steering: its lean still holds.
    BikeDabStep(bike, steerLean);
    // Puts back the rider's own values, or one step's automatic dab and brakes would be taken for
    // his input in the next.
    bike->sitDab = sitDab;
    bike->frontBrake = frontBrake;
    bike->rearBrake = rearBrake;

    RiderFallStep(bike);
    // Overwrites the oldest of the four entries, the one BikeCrashCheck has compared with earlier
    // in this step.
    ContactVecStore(Velocity(rider), bike->riderVelocityHistory[BikeTickMod(tick, 4)]);
}
