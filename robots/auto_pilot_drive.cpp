// A robot's tick: path advance, the next line, the starting gate, then
// normal or recovery driving.
#include "robots/auto_pilot.h"
#include "robots/auto_pilot_parts.h"

#include "bike/bike_setup.h"
#include "bike/bike_steer.h"
#include "bike/body_lean.h"
#include "robots/auto_pilot_personality.h"
#include "robots/line_memory.h"

#include <cmath>

namespace {

// Passes at most one path point per tick. A near point counts as passed
// unless it lies on a stretch of the path that runs backwards against the
// frame and the frame is not on top of it.
void PathAdvance(Bike* bike)
{
    if (bike->pathIndex < 0 || bike->pathIndex >= bike->path.count)
        return;
    const LinePoint* path = AutoPilotPath(bike);
    const LinePoint& p = path[bike->pathIndex];
    float frame[3];
    AutoPilotFramePosition(bike, frame);
    float reach = bike->recovery == 3 ? 30.0f : 60.0f;
    float dx = p.x - frame[0], dz = p.z - frame[2];
    float squared = dx * dx + dz * dz;
    if (!(squared < reach * reach))
        return;
    if (squared > 16.0f && bike->pathIndex > 0) {
        const LinePoint& q = path[bike->pathIndex - 1];
        float sx = p.x - q.x, sz = p.z - q.z;
        float forward[3];
        AutoPilotForward(bike, forward);
        if (sx * sx + sz * sz > 1.0f && sx * forward[0] + sz * forward[2] < 0.0f)
            return;
    }
    bike->pathIndex++;
    bike->progressTick = RaceClock.tick;
    if (bike->pathIndex >= bike->path.count)
        bike->pathIndex = bike->path.count = 0;
    if (bike->recovery > 0)
        bike->recovery--;
}

void Stand(Bike* bike)
{
    bike->throttle = bike->clutch = 0.0f;
    bike->frontBrake = bike->rearBrake = 1.0f;
    bike->steer = 0.0f;
    bike->sitDab = 1.0f;
}

// Held on the gate against both brakes, revving at throttle.
void Hold(Bike* bike, float throttle)
{
    bool crashed = AutoPilotCrashed(bike);
    bike->sitDab = crashed ? 0.0f : 1.0f;
    BikeSetAutoShift(bike, 0);
    bike->clutch = 0.0f;
    bike->frontBrake = bike->rearBrake = 1.0f;
    bike->steer = 0.0f;
    bike->gear = AutoPilotLaunchGear(bike);
    bike->throttle = crashed ? 0.0f : throttle;
}

// The start gate until the launch is done: throttle blips until the
// ready time, revs against the brakes until the robot's reaction time
// after the drop, then the launch. true once it hands over.
bool StartGate(Bike* bike, float now)
{
    float ready = AutoPilotReady(), drop = AutoPilotDrop();
    float& launch = bike->launchTime;
    if (launch == 0.0f)
        launch = (float)(AutoPilotUniform() * 2.0f);
    if (now < ready) {
        // Blips of 0.25 to 0.75 s; pauses of 2 to 2.5 s.
        if (launch < 0.0f) {
            Hold(bike, 1.0f);
            if (now > -launch) {
                float next = now + 2.0f + 0.5f * AutoPilotUniform();
                launch = next < ready ? next : ready;
            }
        } else {
            Hold(bike, 0.0f);
            if (now > launch)
                launch = -(now + 0.25f + 0.5f * AutoPilotUniform());
        }
        return false;
    }
    if (launch <= ready)
        launch = ready + 0.125f + 0.375f * AutoPilotUniform();
    if (launch < drop) {
        if (now < launch) {
            Hold(bike, 0.0f);
            return false;
        }
        const AutoPilotPersonalityRow& row = AutoPilotPersonality[bike->personality];
        launch = drop + row.reactionMin + (row.reactionMax - row.reactionMin) * AutoPilotUniform();
    }
    if (now < launch) {
        Hold(bike, 1.0f);
        return false;
    }
    if (now < launch + 2.0f) {
        AutoPilotLaunch(bike, now - launch);
        return false;
    }
    return true;
}

// The first point of a jump (this point and the next airborne) in
// [from, to), or -1.
int JumpAhead(const Bike* bike, int from, int to)
{
    const LinePoint* path = AutoPilotPath(bike);
    for (int j = from < 0 ? 0 : from; j < to && j + 1 < bike->path.count; j++)
        if (path[j].speed < 0.0f && path[j + 1].speed < 0.0f)
            return j;
    return -1;
}

// Steers back onto the path at walking speed; after 19 s without
// progress the bike is dragged towards its path point.
void Recover(Bike* bike)
{
    int tick = RaceClock.tick;
    if (AutoPilotSeconds(tick - bike->progressTick) > 40.0f) {
        bike->recovery = 3;
        bike->pathIndex = tick % bike->path.count;
        bike->progressTick = tick;
    }
    const LinePoint& p = AutoPilotPoint(bike, bike->pathIndex);
    int i0 = (int)AutoPilotLineAhead(bike);
    int end = i0 + 20 < bike->path.count ? i0 + 20 : bike->path.count;
    int jump = JumpAhead(bike, i0, end);
    dBodyID frame = bike->bodies[FrameBody];
    bool crashed = AutoPilotCrashed(bike);
    if (AutoPilotSeconds(tick - bike->progressTick) <= 19.0f) {
        float speed = AutoPilotFrameSpeed(bike);
        float spin[3];
        AutoPilotFrameSpin(bike, spin);
        bike->sitDab = 0.0f;
        float lean = BodyLeanAngle(frame);
        dVector3 local;
        dBodyGetPosRelPoint(frame, p.x, p.y, p.z, local);
        float x = (float)local[0], z = (float)local[2];
        float limit = 0.5f;
        if (speed < 10.0f) {
            limit = 1.0f / 6.0f;
            bike->sitDab = 1.0f;
        } else if (speed <= 20.0f) {
            limit = 0.5f * ((speed - 10.0f) * 0.1f * 2.0f / 3.0f + 1.0f / 3.0f);
        }
        float target;
        if (std::fabs(x) <= -z)
            target = z < 0.0f ? AutoPilotClamp(0.5f * x / z, -limit, limit) : 0.0f;  // at the frame: upright
        else
            target = x < 0.0f ? limit : -limit;
        if (-z < 4.0f * std::fabs(x) || (jump >= 0 && jump <= i0 + 8))
            bike->recovery = 3;
        float rate = AutoPilotClamp(4.0f * (target - lean), -4.0f, 4.0f);
        bike->steer = AutoPilotClamp(2.0f * (spin[2] - rate), -1.0f, 1.0f);
        AutoPilotSpeedControl(bike, speed, std::fabs(lean) > limit ? 5.0f : 15.0f);
        return;
    }
    const dReal* wheel = dBodyGetPosition(bike->bodies[FrontWheelBody]);
    float to[3] = {p.x - (float)wheel[0], p.y - (float)wheel[1], p.z - (float)wheel[2]};
    float length = std::sqrt(to[0] * to[0] + to[1] * to[1] + to[2] * to[2]);
    float scale = length > 0.0f ? 5.0f / length : 0.0f;
    float velocity[3] = {to[0] * scale, to[1] * scale, to[2] * scale};
    VelocityMatchForce(bike->bodies[FrontWheelBody], 2000.0f, velocity);
    dBodyAddForce(frame, 0, 16.0 * bike->totalMass, 0);
    dJointID head = bike->joints[SteeringHeadJoint];
    float angle = (float)(dJointGetHingeAngle(head) + dJointGetHingeAngleRate(head));
    bike->steer = AutoPilotClamp(-angle * 0.25f, -1.0f, 1.0f);
    bike->sitDab = crashed ? 0.0f : 1.0f;
    bike->throttle = bike->clutch = bike->frontBrake = bike->rearBrake = 0.0f;
}

void ControlsFinite(Bike* bike)
{
    float* controls[] = {&bike->throttle, &bike->clutch, &bike->frontBrake, &bike->rearBrake, &bike->steer,
                         &bike->sitDab};
    for (float* control : controls)
        if (!std::isfinite(*control))
            *control = 0.0f;
}

void Drive(Bike* bike)
{
    BikeSetStopWheelies(bike, 3);
    BikeSetFrontAntilock(bike, 1);
    BikeSetRearAntilock(bike, 1);
    BikeSetAutoShift(bike, 1);
    PathAdvance(bike);
    if (bike->pathIndex >= bike->path.count - 10 && LineMemoryExists() && !bike->finished)
        AutoPilotPickLine(bike);
    if (bike->pathIndex >= bike->path.count) {
        Stand(bike);
        return;
    }
    float now = AutoPilotNow();
    if (now < AutoPilotDrop() + 5.0f && !StartGate(bike, now))
        return;
    if (bike->recovery == 0)
        AutoPilotSteer(bike);
    else
        Recover(bike);
}

} // namespace

void AutoPilotDrive(Bike* bike)
{
    if (bike->personality <= 0 || bike->personality >= AutoPilotPersonalityCount)
        return;
    Drive(bike);
    ControlsFinite(bike);
}
