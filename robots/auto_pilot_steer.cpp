// Normal driving: the robot rides its path by lean. A goal point a few
// points ahead gives the turn radius, the radius a target lean under the
// load and the ground's grip, and the steer brings the frame's roll rate
// towards it; the path's speeds give the target speed.
#include "robots/auto_pilot.h"
#include "common/unit_math.h"
#include "robots/auto_pilot_parts.h"

#include "bike/bike_steer.h"
#include "bike/body_lean.h"
#include "bike/physics_world.h"
#include "bike/wheel_contact.h"
#include "terrain/terrain.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace {

constexpr float RadiusLimit = 1e6f;

float Dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The path at progress x, between neighbouring points.
void PathAt(const Bike* bike, float x, float out[3])
{
    int i = (int)std::floor(x);
    float f = x - (float)i;
    const LinePoint &p = AutoPilotPoint(bike, i), &q = AutoPilotPoint(bike, i + 1);
    out[0] = p.x + (q.x - p.x) * f;
    out[1] = p.y + (q.y - p.y) * f;
    out[2] = p.z + (q.z - p.z) * f;
}

void Offset(const LinePoint& p, const float frame[3], float out[3])
{
    out[0] = p.x - frame[0];
    out[1] = p.y - frame[1];
    out[2] = p.z - frame[2];
}

// The vertical load of a wheel's ground contact in the last world step.
float WheelLoad(const BikeWheel& wheel)
{
    return wheel.contactDepth > 0.0f ? (float)wheel.contactFeedback.f1[1] : 0.0f;
}

float TyreSlideSpeed(const BikeWheel& wheel)
{
    const float* v = wheel.contactPointVelocity;
    return std::sqrt(Dot(v, v));
}

// Points ahead that run straight along the velocity: each ahead of the
// frame and off to the side by at most an eighth of its distance ahead.
int StraightCount(const Bike* bike, int i, const float frame[3], const float axes[3][3])
{
    int end = i + 7 < bike->path.count ? i + 7 : bike->path.count;
    int straight = 0;
    for (int k = i + 1; k < end; k++) {
        float d[3];
        Offset(AutoPilotPoint(bike, k), frame, d);
        float ahead = -Dot(d, axes[2]), side = std::fabs(Dot(d, axes[0]));
        if (!(ahead > 0.0f) || side > ahead / 8.0f)
            break;
        straight++;
    }
    return straight;
}

// atan(mu) for the last mu seen, keyed on its bits (atan keeps the sign of
// zero): a track has few tiles and a robot's six ground points mostly share
// one.
float GripAngle(float mu)
{
    static uint32_t heldBits = 0;
    static float held = 0.0f;
    uint32_t bits = std::bit_cast<uint32_t>(mu);
    if (bits != heldBits) {
        held = std::atan(mu);
        heldBits = bits;
    }
    return held;
}

// How far the target lean may stray from the lean that keeps the bike
// square to the ground here.
float GroundLimit(const Bike* bike, float x, float z, float lean, float target)
{
    const Terrain* terrain = ActiveTerrain;
    float n[3];
    TerrainNormal(terrain, x, z, n);
    dVector3 local;
    dBodyVectorFromWorld(bike->bodies[FrameBody], n[0], n[1], n[2], local);
    float grip = GripAngle(terrain->frictionValues[TileAt(terrain, x, z)][0]);
    grip = grip < 1.1780972f ? grip : 1.1780972f;
    // The clamp seldom bites. Each float step below moves monotonically
    // with the bank, so a target inside the window the bank's bounds give
    // is inside the window of the bank itself: it stands, without atan2.
    float bankLow, bankHigh;
    if (AutoPilotAngleBounds(local[0], local[1], &bankLow, &bankHigh) && target >= lean - bankLow - grip &&
        target <= lean - bankHigh + grip)
        return target;
    float bank = (float)std::atan2(local[0], local[1]);
    float low = lean - bank - grip, high = lean - bank + grip;
    return target < low ? low : target > high ? high : target;
}

} // namespace

float AutoPilotLineAhead(const Bike* bike)
{
    int count = bike->path.count;
    if (bike->pathIndex <= 0 || count <= 0)
        return 0.0f;
    float frame[3], forward[3];
    AutoPilotFramePosition(bike, frame);
    AutoPilotForward(bike, forward);
    auto ahead = [&](int k) {
        float d[3];
        Offset(AutoPilotPoint(bike, k), frame, d);
        return Dot(d, forward);
    };
    int i = -1, last = bike->pathIndex - 1;
    float before = -1.0f, value = 0.0f;
    for (int k = bike->pathIndex - 1; k >= 0; k--) {
        if (k < bike->pathIndex - 1)
            before = value;
        value = ahead(k);
        last = k;
        if (value < 0.0f) {
            i = k;
            break;
        }
    }
    (void)last;
    if (!(before > 0.0f))
        return (float)(i + 1);
    return (float)(i + 1) + AutoPilotUnit(-value / (before - value));
}

float AutoPilotSteerCurvature(const Bike* bike, const float goal[3], float r, const float axes[3][3])
{
    float frame[3];
    AutoPilotFramePosition(bike, frame);
    float d[3] = {goal[0] - frame[0], goal[1] - frame[1], goal[2] - frame[2]};
    double a = Dot(d, axes[0]), b = -Dot(d, axes[2]);
    if (!(b > 0.0))
        return a >= 0.0 ? 10.0f : -10.0f;
    // (ahead, lateral): the present turn's circle round (0, r); the goal
    // is pushed away from the point of that circle nearest to it, so the
    // bike turns harder than the plain circle through the goal.
    double qx = 0.0, qy = r;
    double gx = b - qx, gy = a - qy;
    double length = std::sqrt(gx * gx + gy * gy);
    double tx = b, ty = a;
    if (length > 0.0) {
        double scale = std::fabs((double)r) / length;
        tx = qx + gx * scale;
        ty = qy + gy * scale;
    }
    double ahead = b + 2.0 * (b - tx), side = a + 2.0 * (a - ty);
    if (std::fabs(side) < 1e-6)
        side = side < 0.0 ? -1e-6 : 1e-6;
    return (float)((side * side + ahead * ahead) / (2.0 * side));
}

void AutoPilotSteer(Bike* bike)
{
    int count = bike->path.count, tick = RaceClock.tick;
    if (count <= 0)
        return;
    if (AutoPilotSeconds(tick - bike->progressTick) > 3.0f) {
        bike->recovery = 3;
        return;
    }
    dBodyID frameBody = bike->bodies[FrameBody];
    float la = AutoPilotLineAhead(bike);
    int i = (int)la;
    float fr = la - (float)i;
    float frame[3], spin[3], axes[3][3];
    AutoPilotFramePosition(bike, frame);
    AutoPilotFrameSpin(bike, spin);
    AutoPilotVelocityAxes(bike, axes);
    float speed = AutoPilotFrameSpeed(bike);
    float lean = BodyLeanAngle(frameBody);
    float load = (WheelLoad(bike->frontWheel) + WheelLoad(bike->rearWheel)) / (PhysicsGravity * bike->totalMass);
    float gl = load - 1.0f > 1.0f ? load - 1.0f : 1.0f;
    // The radius the present lean holds; upright or still, a straight line.
    float radius = -speed * speed / (PhysicsGravity * gl * std::tan(lean));
    radius = std::isnan(radius) ? RadiusLimit : AutoPilotClamp(radius, -RadiusLimit, RadiusLimit);

    bike->sitDab = 0.0f;
    const LinePoint& here = AutoPilotPoint(bike, i);
    float target = std::fabs(here.speed) + (std::fabs(AutoPilotPoint(bike, i + 1).speed) - std::fabs(here.speed)) * fr;

    // A jump ahead: both points airborne. Points are 0.25 s apart.
    int jump = -1;
    int end = i + 20 < count ? i + 20 : count;
    for (int j = i; j < end && j + 1 < count; j++)
        if (AutoPilotPoint(bike, j).speed < 0.0f && AutoPilotPoint(bike, j + 1).speed < 0.0f) {
            jump = j;
            break;
        }
    float tJump = 1e6f;
    if (jump >= 0 && i >= 0) {
        float d[3];
        Offset(here, frame, d);
        float distance = std::sqrt(Dot(d, d));
        tJump = (float)(jump - i) * 0.25f + (distance > 0.0f ? distance / (speed > 1e-3f ? speed : 1e-3f) : 0.0f);
    }

    if (const Bike* other = AutoPilotTraffic(bike, axes))
        target = AutoPilotFollowSpeed(bike, radius, axes, speed, target, other);

    float gain = 4.0f, rateLimit = Pi / gl;
    float goal[3];
    if (bike->gateCount == 0) {
        PathAt(bike, la + 4.0f, goal);
    } else {
        int straight = StraightCount(bike, i, frame, axes);
        float f = AutoPilotUnit((20.0f - (float)straight) / 17.0f);
        gain = 4.0f * f;
        rateLimit = f * Pi / gl;
        if (tJump >= 2.0f) {
            PathAt(bike, la + (straight > 4 && std::fabs(lean) < Pi / 8 ? 3.0f : 2.0f), goal);
        } else {
            // Lining up with the take-off's own direction.
            float beta = AutoPilotUnit(2.0f * (2.0f - tJump));
            const LinePoint &p3 = AutoPilotPoint(bike, i + 3), &j0 = AutoPilotPoint(bike, jump),
                            &j3 = AutoPilotPoint(bike, jump + 3);
            const float* base = &p3.x;
            const float* from = &j0.x;
            const float* to = &j3.x;
            for (int k = 0; k < 3; k++)
                goal[k] = base[k] + beta * ((frame[k] + to[k] - from[k]) - base[k]);
        }
    }

    float curve = AutoPilotSteerCurvature(bike, goal, radius, axes);
    float wanted = std::atan2(-speed * speed / curve, PhysicsGravity * gl);
    float theta = wanted;
    for (int m = 4; m >= 0; m--) {
        const LinePoint& p = AutoPilotPoint(bike, i + m);
        theta = GroundLimit(bike, p.x, p.z, lean, theta);
    }
    const dReal* wheel = dBodyGetPosition(bike->bodies[FrontWheelBody]);
    const dReal* wheelVelocity = dBodyGetLinearVel(bike->bodies[FrontWheelBody]);
    theta = GroundLimit(bike, (float)(wheel[0] + 0.25 * wheelVelocity[0]), (float)(wheel[2] + 0.25 * wheelVelocity[2]),
                        lean, theta);
    if (theta != wanted) {
        float hold = std::sqrt(std::tan(std::fabs(theta)) * gl * std::fabs(curve) * PhysicsGravity);
        target = hold < target ? hold : target;
        bike->leanLimitTick = tick;
    }

    float slide = TyreSlideSpeed(bike->frontWheel);
    float gamma = bike->frontWheel.contactDepth >= 0.0f ? AutoPilotUnit((16.0f - slide) / 16.0f) : 1.0f;
    if (speed < 7.5f) {
        theta = 0.0f;
        gamma = 1.0f;
    } else if (speed < 10.0f) {
        float phi = AutoPilotUnit((speed - 7.5f) * 0.4f);
        theta *= phi;
        gamma = 1.0f - (1.0f - gamma) * phi;
    }
    if (tJump < 3.0f) {
        // No braking before a take-off, and the bike near upright.
        float phi = AutoPilotUnit((3.0f - tJump) / 2.0f);
        gamma += (1.0f - gamma) * phi;
        float keep = std::fabs(here.speed) + 2.0f;
        target += ((speed > keep ? speed : keep) - target) * phi;
        float lambda = Pi / 2 - 7 * Pi / 16 * phi;
        theta = AutoPilotClamp(theta, -lambda, lambda);
        rateLimit += (Pi / 8 - rateLimit) * AutoPilotUnit((3.0f - tJump) / 3.0f);
    }

    float q = (theta - lean) * gain;
    if ((lean >= 0.0f && q < 0.0f) || (lean < 0.0f && q >= 0.0f))
        rateLimit *= 2.0f;
    q = AutoPilotClamp(q, -rateLimit, rateLimit);

    float dq = AutoPilotClamp(q - spin[2], -0.125f, 0.125f);
    float base = BikeSteerRate(bike, BikeFrontSlipAngle(bike));
    if (bike->frontWheel.contactDepth > 0.0f) {
        // A sliding front tyre hands the bars to the rate that lines the
        // wheel up with its own motion.
        float sigma = 4.0f * (spin[2] - (q - dq));
        float kappa = AutoPilotUnit((4.0f - slide) / 4.0f);
        bike->steer = AutoPilotClamp(base + (sigma - base) * kappa, -1.0f, 1.0f);
    } else {
        bike->steer = AutoPilotClamp(base, -1.0f, 1.0f);
    }

    AutoPilotSpeedControl(bike, speed, target);

    float t = gamma * bike->throttle;
    if (AutoPilotSeconds(tick - bike->leanLimitTick) >= 0.125f)
        t = AutoPilotClamp(t, bike->throttleLimit - 0.03125f, 1.0f);
    else
        t = AutoPilotClamp(t, 0.0f, bike->throttleLimit + 0.03125f);
    bike->throttleLimit = t;
    bike->throttle = AutoPilotCrashed(bike) ? 0.0f : AutoPilotUnit(t);
}
