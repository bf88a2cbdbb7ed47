// Section counting over the lap lists and the aim point on learned lines.
#include "bike/bike_aim.h"

#include "bike/bike.h"
#include "track/timing_gates.h"

#include <cstring>

namespace {

int RealEntries(const int32_t* entries, int count)
{
    int real = 0;
    for (int i = 0; i < count; i++)
        real += entries[i] < LapNoSection;
    return real;
}

// A section number past the first lap, wrapped onto the normal lap.
int SectionWrap(int s)
{
    // With 5 first-lap gates and 4 on the normal lap, section 11 becomes 5 + 6 % 4 = 7. Without a
    // normal lap the number passes unchanged, and BestSlot rejects it if it is out of range.
    int first = TimingGates.firstLapGates, normal = TimingGates.normalLapGates;
    if (s >= first && normal > 0)
        s = first + (s - first) % normal;
    return s;
}

// The learned line with the best first statistic; slot 0 when none has
// points; null for a section the store does not hold.
const LineSlot* BestSlot(int section)
{
    if (!TimingGates.lines.slots || section < 0 || section >= TimingSectionCount())
        return nullptr;
    const LineSlot* slots = TimingGates.lines.slots + (long)section * LineSlotsPerSection;
    const LineSlot* best = slots;
    bool found = false;
    for (int k = 0; k < LineSlotsPerSection; k++) {
        const LineSlot& slot = slots[k];
        // The lowest learnTime wins, and on a tie the earlier slot stays.
        if (slot.count > 0 && slot.points && (!found || slot.learnTime < best->learnTime)) {
            best = &slot;
            found = true;
        }
    }
    return best;
}

void PointStore(const LinePoint& p, float out[3])
{
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
}

// The point of the next gate on the lap: a gate's own point.
void GatePoint(const Bike* bike, float out[3])
{
    // The frame's own position goes in first, so each early return below still leaves a usable
    // point in out.
    const dReal* p = dBodyGetPosition(bike->bodies[FrameBody]);
    for (int k = 0; k < 3; k++)
        out[k] = (float)p[k];
    int first = TimingGates.firstLapCount, normal = TimingGates.normalLapCount;
    int e = bike->gateCount < 0 ? 0 : bike->gateCount;
    if (e >= first) {
        if (normal <= 0)
            return;
        e = first + (e - first) % normal;
    }
    if (!TimingGates.lapList || e >= first + normal)
        return;
    int gate = TimingGates.lapList[e];
    // An entry at or above LapNoSection is a gate number with that offset added. It counts for no
    // section but still has a point to aim at.
    if (gate >= LapNoSection)
        gate -= LapNoSection;
    if (gate < 0 || gate >= TimingGates.checkpointCount || !TimingGates.checkpoints)
        return;
    memcpy(out, TimingGates.checkpoints[gate].point, sizeof(float) * 3);
}

} // namespace

int RealGateCount(int n)
{
    int first = TimingGates.firstLapCount, normal = TimingGates.normalLapCount;
    const int32_t* list = TimingGates.lapList;
    if (!list || n <= 0)
        return 0;
    if (n < first)
        return RealEntries(list, n);
    int realFirst = RealEntries(list, first);
    if (normal <= 0)
        return realFirst;
    int past = n - first;
    // Whole normal laps, then the first lap, then the part lap. With a first list of 6 entries (5
    // real) and a normal list of 4 (3 real), n = 16 gives past = 10: 2 x 3 + 5 + the real ones
    // among the first two normal entries.
    return past / normal * RealEntries(list + first, normal) + realFirst + RealEntries(list + first, past % normal);
}

void BikeAimPoint(const Bike* bike, float out[3], int offset)
{
    if (bike->personality != 0) {
        const void* point = DynArrayAt(&bike->path, bike->pathIndex < 0 ? 0 : bike->pathIndex);
        if (bike->pathIndex < bike->path.count && point) {
            PointStore(*(const LinePoint*)point, out);
            return;
        }
        GatePoint(bike, out);
        return;
    }
    int section = SectionWrap(RealGateCount(bike->gateCount) + offset);
    const LineSlot* slot = BestSlot(section);
    // The offset test ends the recursion below: from offset 0, two sections are tried before the
    // gate's point is used.
    if (!slot || slot->count < 2 || !slot->points || offset > 1) {
        GatePoint(bike, out);
        return;
    }
    const dReal* p = dBodyGetPosition(bike->bodies[FrameBody]);
    int nearest = 0;
    float nearestSquared = 0.0f;
    for (int i = 0; i < slot->count; i++) {
        const LinePoint& q = slot->points[i];
        float dx = q.x - (float)p[0], dy = q.y - (float)p[1], dz = q.z - (float)p[2];
        float squared = dx * dx + dy * dy + dz * dz;
        if (i == 0 || squared < nearestSquared) {
            nearest = i;
            nearestSquared = squared;
        }
    }
    // Nearest to the last point means this line is used up, so the search starts again on the
    // following section.
    if (nearest == slot->count - 1) {
        BikeAimPoint(bike, out, offset + 1);
        return;
    }
    // Stored first as the fallback for when the target lies past this line and the next section
    // has none.
    PointStore(slot->points[nearest], out);
    int target = nearest + 4;
    if (target < slot->count) {
        PointStore(slot->points[target], out);
        return;
    }
    const LineSlot* next = BestSlot(SectionWrap(section + 1));
    if (next && next->count > 0 && next->points) {
        // nearest is at most count - 2 here, so i is 0 to 2: with 50 points and nearest 48, the
        // target 52 is point 2 of the next line, or its last point if that line is shorter.
        int i = target - slot->count;
        PointStore(next->points[i < next->count - 1 ? i : next->count - 1], out);
    }
}
