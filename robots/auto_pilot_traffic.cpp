// Traffic: the boxes riders claim ahead of them and the speed a robot
// keeps behind another rider.
#include "robots/auto_pilot.h"
#include "robots/auto_pilot_parts.h"

#include "robots/line_memory.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>

void AutoPilotVelocityAxes(const Bike* bike, float axes[3][3])
{
    const dReal* v = dBodyGetLinearVel(bike->bodies[FrameBody]);
    double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    float u[3] = {0.0f, 0.0f, 1.0f};
    if (length > 0.0)
        for (int k = 0; k < 3; k++)
            u[k] = (float)(-v[k] / length);
    float rows[3][3] = {{u[2], 0.0f, -u[0]}, {0.0f, 1.0f, 0.0f}, {u[0], u[1], u[2]}};
    for (int r = 0; r < 3; r++)
        for (int k = 0; k < 3; k++)
            axes[r][k] = rows[r][k];
}

void QuadCorners(float out[4][3], const float centre[3], const float axes[3][3], float e1, float e2, float e3,
                 float e4)
{
    const float steps[4][2] = {{e1, e2}, {e1, e4}, {e3, e4}, {e3, e2}};
    for (int c = 0; c < 4; c++)
        for (int k = 0; k < 3; k++)
            out[c][k] = centre[k] + axes[0][k] * steps[c][0] + axes[2][k] * steps[c][1];
}

namespace {

// A box depends on the frame's position and velocity alone, and every
// robot asks for the boxes of the riders near it: each slot keeps its
// latest box with the values it came from, and a stamp that names that box
// alone.
struct TrafficBoxMemo {
    dReal from[6];
    float box[4][3];
    float axes[3][3];  // the velocity axes the box came from
    uint64_t stamp;
    bool held;
};
TrafficBoxMemo TrafficBoxes[RaceSlotCount];
uint64_t TrafficBoxStamp;

// Whether two boxes meet, by the stamps of both (the lower first); two
// robots near each other each ask it of the same pair of boxes.
struct TrafficMeetMemo {
    uint64_t low, high;
    int meet;
};
TrafficMeetMemo TrafficMeets[1024];

void TrafficBoxCorners(const Bike* bike, float out[4][3], float axes[3][3])
{
    float centre[3];
    AutoPilotVelocityAxes(bike, axes);
    AutoPilotFramePosition(bike, centre);
    QuadCorners(out, centre, axes, -2.0f, -(4.0f + AutoPilotFrameSpeed(bike)), 2.0f, 4.0f);
}

// The slot's kept box, brought up to date; null for a bike without a slot.
const TrafficBoxMemo* TrafficBoxHeld(const Bike* bike)
{
    if (bike->slot < 0 || bike->slot >= RaceSlotCount)
        return nullptr;
    TrafficBoxMemo* memo = &TrafficBoxes[bike->slot];
    dReal from[6];
    memcpy(from, dBodyGetPosition(bike->bodies[FrameBody]), 3 * sizeof(dReal));
    memcpy(from + 3, dBodyGetLinearVel(bike->bodies[FrameBody]), 3 * sizeof(dReal));
    if (memo->held && memcmp(memo->from, from, sizeof from) == 0)
        return memo;
    TrafficBoxCorners(bike, memo->box, memo->axes);
    memcpy(memo->from, from, sizeof from);
    memo->held = true;
    memo->stamp = ++TrafficBoxStamp;
    return memo;
}

} // namespace

void AutoPilotTrafficBox(const Bike* bike, float out[4][3])
{
    if (const TrafficBoxMemo* memo = TrafficBoxHeld(bike)) {
        memcpy(out, memo->box, sizeof memo->box);
    } else {
        float axes[3][3];
        TrafficBoxCorners(bike, out, axes);
    }
}

namespace {

// Whether two kept boxes meet, by the stamps of both (the lower first).
int TrafficHeldMeet(const TrafficBoxMemo* heldA, const TrafficBoxMemo* heldB)
{
    uint64_t low = heldA->stamp < heldB->stamp ? heldA->stamp : heldB->stamp;
    uint64_t high = heldA->stamp < heldB->stamp ? heldB->stamp : heldA->stamp;
    TrafficMeetMemo& memo = TrafficMeets[((low * 0x9e3779b97f4a7c15u) ^ high) % std::size(TrafficMeets)];
    if (memo.low != low || memo.high != high)
        memo = {low, high, AutoPilotBoxesMeet(heldA->box, heldB->box)};
    return memo.meet;
}

} // namespace

int AutoPilotTrafficBoxesMeet(const Bike* a, const Bike* b)
{
    const TrafficBoxMemo *heldA = TrafficBoxHeld(a), *heldB = TrafficBoxHeld(b);
    if (!heldA || !heldB) {
        float boxA[4][3], boxB[4][3];
        AutoPilotTrafficBox(a, boxA);
        AutoPilotTrafficBox(b, boxB);
        return AutoPilotBoxesMeet(boxA, boxB);
    }
    return TrafficHeldMeet(heldA, heldB);
}

namespace {

// The riders in slot order, kept with a copy of the slot table they came
// from: every robot walks them each tick, the table seldom changes, and
// comparing it whole is cheaper than stepping over every empty slot.
struct TrafficRiderList {
    RaceSlot table[RaceSlotCount];
    const Bike* bikes[RaceSlotCount];
    int count;
    bool held;
};
TrafficRiderList TrafficRiders;

const TrafficRiderList& TrafficRidersHeld()
{
    TrafficRiderList& list = TrafficRiders;
    if (list.held && memcmp(list.table, RaceSlots, sizeof RaceSlots) == 0)
        return list;
    memcpy(list.table, RaceSlots, sizeof RaceSlots);
    list.count = 0;
    for (const RaceSlot& slot : RaceSlots)
        if (slot.bike)
            list.bikes[list.count++] = slot.bike;
    list.held = true;
    return list;
}

} // namespace

const Bike* AutoPilotTraffic(const Bike* bike, const float axes[3][3])
{
    float frame[3];
    AutoPilotFramePosition(bike, frame);
    // A box lies within 6 ft plus one second of travel of its frame.
    float mineReach = 6.0f + AutoPilotFrameSpeed(bike);
    const Bike* nearest = nullptr;
    float nearestSquared = 1e6f;
    // The robot's own box, brought up to date at the first rider in reach:
    // nothing here moves a body, so for the others it is the held one.
    const TrafficBoxMemo* mine = nullptr;
    bool mineAsked = false;
    const TrafficRiderList& riders = TrafficRidersHeld();
    for (int k = 0; k < riders.count; k++) {
        const Bike* other = riders.bikes[k];
        if (other == bike)
            continue;
        float there[3];
        AutoPilotFramePosition(other, there);
        float d[3] = {there[0] - frame[0], 0.0f, there[2] - frame[2]};
        float reach = mineReach + 6.0f + AutoPilotFrameSpeed(other);
        if (d[0] * d[0] + d[2] * d[2] > reach * reach)
            continue;
        if (!mineAsked) {
            mine = TrafficBoxHeld(bike);
            mineAsked = true;
        }
        const TrafficBoxMemo* theirs = TrafficBoxHeld(other);
        float axesOther[3][3];
        if (mine && theirs) {
            if (!TrafficHeldMeet(mine, theirs))
                continue;
            memcpy(axesOther, theirs->axes, sizeof axesOther);
        } else {
            if (!AutoPilotTrafficBoxesMeet(bike, other))
                continue;
            AutoPilotVelocityAxes(other, axesOther);
        }
        // In front: further along our motion than we are along theirs.
        float theirAhead = -(d[0] * axes[2][0] + d[2] * axes[2][2]);
        float ourAhead = d[0] * axesOther[2][0] + d[2] * axesOther[2][2];
        float squared = d[0] * d[0] + d[2] * d[2];
        if (theirAhead > ourAhead && squared < nearestSquared) {
            nearest = other;
            nearestSquared = squared;
        }
    }
    return nearest;
}

namespace {

// Four lanes of the vector unit; each lane rounds as the plain float
// arithmetic does.
typedef float Lanes __attribute__((vector_size(16)));
typedef int32_t LaneBits __attribute__((vector_size(16)));

// A box's corners in the x/z plane the crossing tests work in, and the
// same corners one on (corner c + 1 in lane c).
struct BoxPlane {
    Lanes x, z, nextX, nextZ;
};

BoxPlane BoxPlaneOf(const float box[4][3])
{
    BoxPlane plane;
    for (int c = 0; c < 4; c++) {
        plane.x[c] = box[c][0];
        plane.z[c] = box[c][2];
        plane.nextX[c] = box[(c + 1) % 4][0];
        plane.nextZ[c] = box[(c + 1) % 4][2];
    }
    return plane;
}

} // namespace

// All sixteen edge pairs tested both ways, four at a time and without a
// branch (which pairs pass the first test is as good as random): each term
// is SegmentsCross's own arithmetic, and any pair passing both is the same
// answer as stopping at the first.
int AutoPilotBoxesMeet(const float a[4][3], const float b[4][3])
{
    BoxPlane p = BoxPlaneOf(a), q = BoxPlaneOf(b);
    Lanes qex = q.nextX - q.x, qez = q.nextZ - q.z;
    LaneBits meet = {0, 0, 0, 0};
    for (int i = 0; i < 4; i++) {
        // Edge i of a from (ax, az) to (bx, bz), against edge j of b in lane j.
        float ax = p.x[i], az = p.z[i], bx = p.nextX[i], bz = p.nextZ[i];
        float ex = bx - ax, ez = bz - az;
        Lanes sideC = ex * (q.z - az) - ez * (q.x - ax);
        Lanes sideD = ex * (q.nextZ - bz) - ez * (q.nextX - bx);
        Lanes sideA = qex * (az - q.z) - qez * (ax - q.x);
        Lanes sideB = qex * (bz - q.nextZ) - qez * (bx - q.nextX);
        meet |= ((sideC >= 0) != (sideD >= 0)) & ((sideA >= 0) != (sideB >= 0));
    }
    return (meet[0] | meet[1] | meet[2] | meet[3]) != 0 ? 1 : 0;
}

float AutoPilotFollowSpeed(Bike* bike, float r, const float axes[3][3], float speed, float target,
                           const Bike* other)
{
    // Traffic matters most in the first corners; early and late in a long
    // race robots keep closer.
    float elapsed = AutoPilotSeconds(RaceClock.tick - RaceClock.startTick);
    elapsed = elapsed < 100.0f ? elapsed : 100.0f;
    float crowd = AutoPilotUnit((elapsed - 3.0f) / 2.0f) * AutoPilotUnit((120.0f - elapsed) / 100.0f);
    float reach = 12.0f + 8.0f * crowd;

    float frame[3], there[3];
    AutoPilotFramePosition(bike, frame);
    AutoPilotFramePosition(other, there);
    float d[3], v[3];
    const dReal* velocity = dBodyGetLinearVel(other->bodies[FrameBody]);
    for (int k = 0; k < 3; k++) {
        d[k] = there[k] - (frame[k] + axes[0][k] * r);
        v[k] = (float)velocity[k];
    }
    // The other's speed around the robot's turn: across the line from the
    // turn's centre to it.
    float dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    float along = dd > 0.0f ? (v[0] * d[0] + v[1] * d[1] + v[2] * d[2]) / dd : 0.0f;
    float across[3];
    for (int k = 0; k < 3; k++)
        across[k] = v[k] - d[k] * along;
    float s = 0.0f;
    if (across[0] * axes[2][0] + across[1] * axes[2][1] + across[2] * axes[2][2] < 0.0f)
        s = std::sqrt(across[0] * across[0] + across[1] * across[1] + across[2] * across[2]);
    float gap[3] = {there[0] - frame[0], there[1] - frame[1], there[2] - frame[2]};
    float distance = std::sqrt(gap[0] * gap[0] + gap[1] * gap[1] + gap[2] * gap[2]);
    if (distance >= reach) {
        if (s < target) {
            // Shedding the difference at 5 ft/s^2: how far past the other
            // the robot would run.
            float e = (speed - s) / 5.0f;
            float overrun = (speed * e - 2.5f * e * e) - (s * e + distance);
            if (overrun > -reach) {
                float share = AutoPilotUnit((overrun + reach) / 3.0f);
                target += (s - target) * share;
                for (int32_t& id : bike->pickedIds)
                    id = 0;
            }
        }
        return target;
    }
    float behind = (1.0f - 0.25f * crowd) * s;
    return behind <= target ? behind : target;
}
