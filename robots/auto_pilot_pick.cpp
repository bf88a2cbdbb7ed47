// Line picking: which of the next section's learned lines a robot rides,
// and how it is joined onto the path.
#include "robots/auto_pilot.h"
#include "robots/auto_pilot_parts.h"

#include "bike/bike_laps.h"
#include "bike/bike_setup.h"
#include "common/program_values.h"
#include "platform/vosk_base.h"
#include "robots/auto_pilot_personality.h"
#include "robots/line_memory.h"
#include "track/timing_gates.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Chooses a robot's line for the section at its cursor and extends its path with it.
// AutoPilotPickLine multiplies each line's chain weight, taken at the skill AutoPilotPlanSkill
// gives, by a damping for recent use, and adds Match's fit to the end of the path. The winner's
// points are appended and Join smooths the seam. Match must read the path before anything is
// appended, and Trim must run before the seam index is taken, because it shifts every index.
constexpr int Slots = LineSlotsPerSection;
constexpr int PlanSections = 8;

float Cube(float v) { return v * v * v; }

float DistanceXZ(const float a[3], const LinePoint& b)
{
    float dx = b.x - a[0], dz = b.z - a[2];
    return std::sqrt(dx * dx + dz * dz);
}

// How well each line starts where the path leaves off: near the frame
// while the path is short, else on the path's final curve at its speed.
void Match(const Bike* bike, const LineSlot* slots, float match[Slots])
{
    const LinePoint* path = AutoPilotPath(bike);
    int n = bike->path.count;
    if (n < 3) {
        float frame[3];
        AutoPilotFramePosition(bike, frame);
        for (int k = 0; k < Slots; k++) {
            match[k] = 0.0f;
            if (slots[k].count <= 0)
                continue;
            const LinePoint& q = slots[k].points[0];
            float d = std::sqrt((q.x - frame[0]) * (q.x - frame[0]) + (q.y - frame[1]) * (q.y - frame[1]) +
                                (q.z - frame[2]) * (q.z - frame[2]));
            // Full marks within 4 ft, none from 100 ft: at 52 ft the unit value is 0.5, so the
            // match is 10 * 0.125 = 1.25.
            match[k] = 10.0f * Cube(AutoPilotUnit((100.0f - d) / 96.0f));
        }
        return;
    }
    float centre[3];
    CircleCentreXZ(&path[n - 3].x, &path[n - 2].x, &path[n - 1].x, centre);
    float radius = DistanceXZ(centre, path[n - 1]);
    float speed = std::fabs(path[n - 1].speed);
    for (int k = 0; k < Slots; k++) {
        match[k] = 0.0f;
        if (slots[k].count < 2)
            continue;
        const LinePoint* q = slots[k].points;
        float d0 = DistanceXZ(centre, q[0]), d1 = DistanceXZ(centre, q[1]);
        // Speeds are compared without sign because airborne points store theirs negative. Only a
        // path faster than the line costs anything: up to 10 ft/s faster is full, 12 gives 0.6, 15
        // gives 0.
        float speedMatch = AutoPilotUnit(((speed - std::fabs(q[0].speed)) - 15.0f) * -0.2f);
        // Full while the line starts within 1.5 ft of the path's circle, 0 from 5 ft off it.
        float radiusMatch = AutoPilotUnit((std::fabs(radius - d0) - 5.0f) * -0.2857143f);
        // A line that follows the circle keeps its second point at the same radius; a change of 1
        // ft is still full, 3 ft gives 0.
        float directionMatch = AutoPilotUnit((std::fabs(d1 - d0) - 3.0f) * -0.5f);
        match[k] = speedMatch * Cube(radiusMatch * directionMatch);
    }
}

// Drops all but the 30 points behind pathIndex.
void Trim(Bike* bike)
{
    if (bike->pathIndex <= 30)
        return;
    // With pathIndex 50 of 80 points, 20 are dropped, 60 stay and the index becomes 30, still on
    // the same point.
    int drop = bike->pathIndex - 30;
    int keep = bike->path.count - drop;
    if (keep < 0)
        keep = 0;
    LinePoint* path = AutoPilotPath(bike);
    memmove(path, path + drop, (size_t)keep * sizeof(LinePoint));
    bike->path.count = keep;
    bike->pathIndex = 30;
}

// Rebuilds the points between a and the new line's first point j0 as a
// cubic Hermite curve, leaving from the frame along its heading when the
// path starts afresh. Airborne ends are left alone.
void Join(Bike* bike, int j0)
{
    // Reaches back at most five points, and not behind pathIndex, so points already passed keep
    // their place. With pathIndex 40 and j0 42, a is 40 and only point 41 is rebuilt.
    int a = j0 - 5 > bike->pathIndex ? j0 - 5 : bike->pathIndex;
    LinePoint* path = AutoPilotPath(bike);
    int n = bike->path.count;
    if (a < 0 || j0 - a < 2 || j0 >= n || path[a].speed < 0.0f || path[j0].speed < 0.0f)
        return;
    float span = (float)(j0 - a);
    float p0[3], t0[3], p1[3], t1[3];
    if (a == 0) {
        AutoPilotFramePosition(bike, p0);
        AutoPilotForward(bike, t0);
        // Tangents are a step per point times span, since u covers the whole span from 0 to 1. The
        // heading has unit length, so this stands for points 7.5 ft apart.
        for (float& c : t0)
            c *= 7.5f * span;
    } else {
        const float* pa = &path[a].x;
        const float* pb = &path[a - 1].x;
        for (int k = 0; k < 3; k++) {
            p0[k] = pa[k];
            t0[k] = (pa[k] - pb[k]) * span;
        }
    }
    const float* q0 = &path[j0].x;
    // A one-point line has no direction of its own: it is met head on.
    const float* q1 = j0 + 1 < n ? &path[j0 + 1].x : q0;
    for (int k = 0; k < 3; k++) {
        p1[k] = q0[k];
        t1[k] = (q1[k] - q0[k]) * span;
    }
    float fromSpeed = path[a].speed, toSpeed = path[j0].speed;
    float fromLean = path[a].lean, toLean = path[j0].lean;
    for (int k = a + 1; k < j0; k++) {
        float u = (float)(k - a) / span, u2 = u * u, u3 = u2 * u;
        // Writing p[0] to p[2] relies on x, y and z lying next to each other in LinePoint.
        float* p = &path[k].x;
        for (int c = 0; c < 3; c++)
            p[c] = p0[c] + t0[c] * u + (3.0f * (p1[c] - p0[c]) - 2.0f * t0[c] - t1[c]) * u2 +
                   (2.0f * (p0[c] - p1[c]) + t0[c] + t1[c]) * u3;
        float blend = fromSpeed + (toSpeed - fromSpeed) * u;
        // Speed is only ever lowered. Both ends are at least 0 here, so an airborne point between
        // them keeps its negative speed.
        path[k].speed = path[k].speed < blend ? path[k].speed : blend;
        path[k].lean = fromLean + (toLean - fromLean) * u;
    }
}

// The race's first line: aim past the points bunched at the start, and
// give the robot 30 s before it counts as making no progress.
void FirstLine(Bike* bike)
{
    const LinePoint* path = AutoPilotPath(bike);
    int k = 1;
    // Stops at the first point over 10 ft from point 0. If there is none, k ends at count and
    // Drive makes the bike stand for that tick.
    for (; k < bike->path.count; k++) {
        float dx = path[k].x - path[0].x, dy = path[k].y - path[0].y, dz = path[k].z - path[0].z;
        if (dx * dx + dy * dy + dz * dz > 100.0f)
            break;
    }
    bike->pathIndex = k;
    // An absolute tick on the race clock, so the time without progress stays negative until 30 s,
    // unless PathAdvance passes a point and resets it.
    bike->progressTick = (int32_t)(30.0 / TickSeconds);
}

} // namespace

int AutoPilotPlanSkill(const Bike* bike)
{
    const AutoPilotPersonalityRow& row = AutoPilotPersonality[bike->personality];
    int gap = 0;
    // Only the leader gets a gap; for the others it stays 0, which selects the close skill.
    if (Standings.count >= 2 && Standings.rows[0].slot == bike->slot) {
        const StandingsRow& second = Standings.rows[1];
        const Bike* other = second.slot >= 0 && second.slot < RaceSlotCount ? RaceSlots[second.slot].bike : nullptr;
        int g = second.gatesPassed - 1;
        // Both riders are timed at the last gate the second has passed. A leader with an allowance
        // of 10 s and a gap of 12 s plans with its leading skill.
        int theirs = other ? BikeGateTick(other, g) : -1, ours = BikeGateTick(bike, g);
        if (theirs >= 1 && ours >= 1 && theirs > ours)
            gap = theirs - ours;
    }
    return AutoPilotSeconds(gap) <= row.leadAllowance ? row.skillWhenClose : row.skillWhenLeading;
}

void AutoPilotLineWeights(int section, int skill, float weights[Slots])
{
    // Working space for LineChainSolve, not read here. Being static it is shared by all calls, so
    // two must not run at once.
    static uint8_t back[(PlanSections - 1) * Slots * Slots];
    LineChainTable table;
    LineChainSolve(back, table, section, PlanSections, skill);
    int32_t least[Slots];
    int32_t best = 0;
    for (int k = 0; k < Slots; k++) {
        // A line is worth its cheapest chain, whichever column that is in.
        least[k] = table[k][0];
        for (int j = 1; j < Slots; j++)
            least[k] = table[k][j] < least[k] ? table[k][j] : least[k];
        best = k == 0 || least[k] < best ? least[k] : best;
    }
    for (int k = 0; k < Slots; k++)
        weights[k] = least[k] <= 0 ? 1.0f : (float)best / (float)least[k];
    const LineSlot* slots = LineSectionSlots(section);
    if (!slots)
        return;
    const int32_t* chosen = TimingGates.lines.chosenIds;
    if (skill >= 0 && skill < LineSkillCount && chosen) {
        // An id of 0 is no choice: it must not favour the empty slots.
        int32_t id = chosen[skill * TimingSectionCount() + section];
        // At 50 s the share is 0.5, lifting a chosen line from 0.6 to 0.8; the other lines keep
        // their weights.
        float share = AutoPilotUnit((AutoPilotNow() - 40.0f) * 0.05f);
        for (int k = 0; k < Slots; k++)
            if (id != 0 && slots[k].id == id)
                weights[k] += (1.0f - weights[k]) * share;
    }
    if (section == 0)
        for (int k = 0; k < Slots; k++)
            weights[k] = weights[k] * 0.19999999f + 0.8f;
}

void AutoPilotPickLine(Bike* bike)
{
    int c = bike->sectionCursor;
    int s = LineSectionIndex(c);
    LineSlot* slots = LineSectionSlots(s);
    if (!slots)
        return;
    bool any = false;
    for (int k = 0; k < Slots; k++)
        any = any || slots[k].count > 0;
    // The cursor has not moved yet, so Drive tries the same section again on a later tick.
    if (!any)
        return;
    float weights[Slots], match[Slots];
    AutoPilotLineWeights(s, AutoPilotPlanSkill(bike), weights);
    Match(bike, slots, match);
    int tick = RaceClock.tick;
    int pick = 0;
    float bestScore = 0.0f;
    for (int k = 0; k < Slots; k++) {
        // A line another robot took within the last 3 s is damped.
        float since = AutoPilotSeconds(tick - slots[k].lastPicked);
        // A line taken 1 s ago counts a third of its weight, but its match is not damped.
        float score = weights[k] * AutoPilotUnit(since / 3.0f) + match[k];
        // A tie keeps the lower slot, and slot 0 stands when no score is above 0.
        if (score > bestScore) {
            bestScore = score;
            pick = k;
        }
    }
    LineSlot& line = slots[pick];
    if (DebugLevel != 0)
        VoskLog("auto pilot: picking %d score = %f match = %f last_picked = %f\n", pick, (double)weights[pick],
                (double)match[pick], (double)AutoPilotSeconds(tick - line.lastPicked));
    line.lastPicked = tick;
    // Should an empty slot win, its stamp is already set, so damping lets another line win on a
    // following tick.
    if (line.count <= 0)
        return;
    const LinePoint& end = line.points[line.count - 1];
    // Lines ending within 3 ft of the winner's end are stamped too, so the next robots are steered
    // away from the same spot.
    for (int k = 0; k < Slots; k++) {
        if (slots[k].count <= 0)
            continue;
        const LinePoint& q = slots[k].points[slots[k].count - 1];
        float dx = q.x - end.x, dy = q.y - end.y, dz = q.z - end.z;
        if (dx * dx + dy * dy + dz * dz < 9.0f)
            slots[k].lastPicked = tick;
    }
    bike->pickedIds[c % 4] = line.id;
    bike->sectionCursor = c + 1;
    Trim(bike);
    // Five copies of the first point give Join room on an empty path: it turns copies 1 to 4 into
    // a curve from the frame.
    if (bike->path.count == 0)
        for (int k = 0; k < 5; k++)
            DynArrayAppend(&bike->path, &line.points[0]);
    int j0 = bike->path.count;
    for (int k = 0; k < line.count; k++)
        DynArrayAppend(&bike->path, &line.points[k]);
    Join(bike, j0);
    if (c == 0)
        FirstLine(bike);
}
