// Traffic: the boxes riders claim ahead of them and the speed a robot
// keeps behind another rider.
#include "robots/auto_pilot.h"
#include "robots/auto_pilot_parts.h"
#include "robots/auto_pilot_riders.h"

#include "robots/line_memory.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

void AutoPilotBackward(const dReal v[3], float u[3])
{
    double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    u[0] = 0.0f;
    u[1] = 0.0f;
    u[2] = 1.0f;
    if (length > 0.0)
        for (int k = 0; k < 3; k++)
            u[k] = (float)(-v[k] / length);
}

void AutoPilotVelocityAxes(const Bike* bike, float axes[3][3])
{
    float u[3];
    AutoPilotBackward(dBodyGetLinearVel(bike->bodies[FrameBody]), u);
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

// Four lanes of the vector unit; each lane rounds as the plain float
// arithmetic does.
typedef float Lanes __attribute__((vector_size(16)));
typedef int32_t LaneBits __attribute__((vector_size(16)));

// A box's corners in the x/z plane the crossing tests work in, the same
// corners one on (corner c + 1 in lane c) and the edges between them.
struct BoxPlane {
    Lanes x, z, nextX, nextZ, edgeX, edgeZ;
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
    plane.edgeX = plane.nextX - plane.x;
    plane.edgeZ = plane.nextZ - plane.z;
    return plane;
}

// All sixteen edge pairs tested both ways, four at a time and without a
// branch (which pairs pass the first test is as good as random): each term
// is SegmentsCross's own arithmetic, and any pair passing both is the same
// answer as stopping at the first.
int BoxPlanesMeet(const BoxPlane& p, const BoxPlane& q)
{
    LaneBits meet = {0, 0, 0, 0};
    for (int i = 0; i < 4; i++) {
        // Edge i of a from (ax, az) to (bx, bz), against edge j of b in lane j.
        float ax = p.x[i], az = p.z[i], bx = p.nextX[i], bz = p.nextZ[i];
        float ex = p.edgeX[i], ez = p.edgeZ[i];
        Lanes sideC = ex * (q.z - az) - ez * (q.x - ax);
        Lanes sideD = ex * (q.nextZ - bz) - ez * (q.nextX - bx);
        Lanes sideA = q.edgeX * (az - q.z) - q.edgeZ * (ax - q.x);
        Lanes sideB = q.edgeX * (bz - q.nextZ) - q.edgeZ * (bx - q.nextX);
        meet |= ((sideC >= 0) != (sideD >= 0)) & ((sideA >= 0) != (sideB >= 0));
    }
    return (meet[0] | meet[1] | meet[2] | meet[3]) != 0 ? 1 : 0;
}

// A box depends on the frame's position and velocity alone, and every
// robot asks for the boxes of the riders near it: each slot keeps its
// latest box, in both forms, with the values it came from.
struct alignas(64) TrafficBoxMemo {
    bool held;  // with the values, in the line the test reads
    dReal from[6];
    float box[4][3];
    BoxPlane plane;
};
TrafficBoxMemo TrafficBoxes[RaceSlotCount];

void TrafficBoxCorners(const Bike* bike, float out[4][3])
{
    float centre[3], axes[3][3];
    AutoPilotVelocityAxes(bike, axes);
    AutoPilotFramePosition(bike, centre);
    QuadCorners(out, centre, axes, -2.0f, -(4.0f + AutoPilotFrameSpeed(bike)), 2.0f, 4.0f);
}

// Kept box `index`, brought up to date with the frame's values `from`.
// The box is worked out from those values alone, so whichever bike used
// an entry last, the values tell whether its box holds.
const TrafficBoxMemo* TrafficBoxFrom(const Bike* bike, int index, const dReal from[6])
{
    TrafficBoxMemo* memo = &TrafficBoxes[index];
    if (memo->held && memcmp(memo->from, from, sizeof memo->from) == 0)
        return memo;
    TrafficBoxCorners(bike, memo->box);
    memo->plane = BoxPlaneOf(memo->box);
    memcpy(memo->from, from, sizeof memo->from);
    memo->held = true;
    return memo;
}

// The slot's kept box, brought up to date; null for a bike without a slot.
const TrafficBoxMemo* TrafficBoxHeld(const Bike* bike)
{
    if (bike->slot < 0 || bike->slot >= RaceSlotCount)
        return nullptr;
    dReal from[6];
    memcpy(from, dBodyGetPosition(bike->bodies[FrameBody]), 3 * sizeof(dReal));
    memcpy(from + 3, dBodyGetLinearVel(bike->bodies[FrameBody]), 3 * sizeof(dReal));
    return TrafficBoxFrom(bike, bike->slot, from);
}

} // namespace

void AutoPilotTrafficBox(const Bike* bike, float out[4][3])
{
    if (const TrafficBoxMemo* memo = TrafficBoxHeld(bike)) {
        memcpy(out, memo->box, sizeof memo->box);
    } else {
        TrafficBoxCorners(bike, out);
    }
}

int AutoPilotTrafficBoxesMeet(const Bike* a, const Bike* b)
{
    const TrafficBoxMemo *heldA = TrafficBoxHeld(a), *heldB = TrafficBoxHeld(b);
    if (!heldA || !heldB) {
        float boxA[4][3], boxB[4][3];
        AutoPilotTrafficBox(a, boxA);
        AutoPilotTrafficBox(b, boxB);
        return AutoPilotBoxesMeet(boxA, boxB);
    }
    return BoxPlanesMeet(heldA->plane, heldB->plane);
}

namespace {

// The search for the nearest rider in front whose box meets the robot's.
struct TrafficSearch {
    const Bike* bike;
    BoxPlane mine;  // the robot's own box, once asked for
    bool mineAsked, mineHeld;
    const Bike* nearest;
    float nearestSquared;
};

// Whether the other rider's box meets the robot's; theirs, when given, is
// the other's kept box. Nothing here moves a body: the robot's own box,
// once brought up to date, holds for every other rider (it is copied, as
// the entry it came from may be another rider's next).
int TrafficMeet(TrafficSearch& search, const Bike* other, const TrafficBoxMemo* theirs)
{
    if (!search.mineAsked) {
        const TrafficBoxMemo* mine = TrafficBoxHeld(search.bike);
        search.mineHeld = mine != nullptr;
        if (mine)
            search.mine = mine->plane;
        search.mineAsked = true;
    }
    if (search.mineHeld && theirs)
        return BoxPlanesMeet(search.mine, theirs->plane);
    return AutoPilotTrafficBoxesMeet(search.bike, other);
}

// The frames read from the bodies, one rider at a time.
void TrafficSearchBodies(TrafficSearch& search, const AutoPilotRiderList& riders, const float frame[3],
                         float mineReach, const float axes[3][3])
{
    const Bike* bike = search.bike;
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
        float axesOther[3][3];
        AutoPilotVelocityAxes(other, axesOther);
        // In front: further along our motion than we are along theirs.
        float theirAhead = -(d[0] * axes[2][0] + d[2] * axes[2][2]);
        float ourAhead = d[0] * axesOther[2][0] + d[2] * axesOther[2][2];
        float squared = d[0] * d[0] + d[2] * d[2];
        if (theirAhead > ourAhead && squared < search.nearestSquared &&
            TrafficMeet(search, other, TrafficBoxHeld(other))) {
            search.nearest = other;
            search.nearestSquared = squared;
        }
    }
}

// The same tests on the held frames, four riders at a time and term for
// term as above. Only the box test is left to the riders one by one: the
// tests are pure and a rider is taken when all pass, so the order they go
// in cannot change which rider is taken.
void TrafficSearchHeld(TrafficSearch& search, const AutoPilotRiderList& riders, const float frame[3],
                       float mineReach, const float axes[3][3])
{
    float reachBase = mineReach + 6.0f;
    for (int k0 = 0; k0 < riders.count; k0 += 4) {
        Lanes x, z, speed, backX, backZ;
        memcpy(&x, riders.x + k0, sizeof x);
        memcpy(&z, riders.z + k0, sizeof z);
        memcpy(&speed, riders.speed + k0, sizeof speed);
        memcpy(&backX, riders.backX + k0, sizeof backX);
        memcpy(&backZ, riders.backZ + k0, sizeof backZ);
        Lanes dx = x - frame[0], dz = z - frame[2];
        Lanes reach = reachBase + speed;
        Lanes squared = dx * dx + dz * dz;
        Lanes theirAhead = -(dx * axes[2][0] + dz * axes[2][2]);
        Lanes ourAhead = dx * backX + dz * backZ;
        LaneBits asked = ~(squared > reach * reach) & (theirAhead > ourAhead);
        unsigned lanes = (asked[0] & 1) | (asked[1] & 2) | (asked[2] & 4) | (asked[3] & 8);
        if (riders.count - k0 < 4)
            lanes &= (1u << (riders.count - k0)) - 1;
        for (; lanes; lanes &= lanes - 1) {
            int c = std::countr_zero(lanes), k = k0 + c;
            const Bike* other = riders.bikes[k];
            if (other == search.bike)
                continue;
            // The box kept by the rider's slot, from the held frame: the
            // rider's own record is not read.
            if (squared[c] < search.nearestSquared &&
                TrafficMeet(search, other, TrafficBoxFrom(other, riders.slots[k], riders.frames[k]))) {
                search.nearest = other;
                search.nearestSquared = squared[c];
            }
        }
    }
}

} // namespace

const Bike* AutoPilotTraffic(const Bike* bike, const float axes[3][3])
{
    float frame[3];
    AutoPilotFramePosition(bike, frame);
    // A box lies within 6 ft plus one second of travel of its frame.
    float mineReach = 6.0f + AutoPilotFrameSpeed(bike);
    TrafficSearch search;
    search.bike = bike;
    search.mineAsked = search.mineHeld = false;
    search.nearest = nullptr;
    search.nearestSquared = 1e6f;
    const AutoPilotRiderList& riders = AutoPilotRidersHeld();
    if (riders.framesHeld)
        TrafficSearchHeld(search, riders, frame, mineReach, axes);
    else
        TrafficSearchBodies(search, riders, frame, mineReach, axes);
    return search.nearest;
}

int AutoPilotBoxesMeet(const float a[4][3], const float b[4][3]) { return BoxPlanesMeet(BoxPlaneOf(a), BoxPlaneOf(b)); }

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
