// Gate crossings of one bike per tick, with the racing-line bookkeeping
// around them: a rider's recorded section offered to the line store, a
// robot's section credited to or charged on the line it rode.
#include "robots/rider_gate.h"

#include "bike/bike.h"
#include "bike/bike_aim.h"
#include "bike/bike_laps.h"
#include "bike/body_lean.h"
#include "bike/physics_world.h"
#include "common/memory.h"
#include "common/program_values.h"
#include "platform/vosk_base.h"
#include "robots/auto_pilot.h"
#include "robots/line_memory.h"
#include "track/race_values.h"
#include "track/timing_gates.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Finds the one gate a bike crosses in a tick, logs it and settles the racing-line accounts that
// hang on it. RiderGateUpdate samples a human's position, handles a fresh crash, then searches the
// gates around gateCount. Accepted logs the hit, hands a real gate to SectionAccount for a robot
// or LearnSection for a human, and lets LapLine test for the finish. Sections are judged one real
// gate late, so that a line is timed both over its own section and through the next. The state
// lives on the bike: gateCount, downLatch, four picked line ids and two recordings used in turn.
constexpr int RecordEveryTicks = 32;  // a quarter second

// Lap-list entry of gate number e (first lap once, then the normal lap
// repeating); -1 when there is none.
int32_t GateEntry(int e)
{
    int first = TimingGates.firstLapCount, normal = TimingGates.normalLapCount;
    if (e < 0 || !TimingGates.lapList)
        return -1;
    if (e >= first) {
        if (normal <= 0)
            return -1;
        // With 2 first-lap entries and 3 normal ones, gate 7 reads entry 2 + (7 - 2) % 3 = 4.
        e = first + (e - first) % normal;
    }
    return TimingGates.lapList[e];
}

bool GateIsReal(int e)
{
    // Entries from LapNoSection up still name a checkpoint to pass, but one that ends no section.
    int32_t entry = GateEntry(e);
    return entry >= 0 && entry < LapNoSection;
}

// Gate number e is the last entry of a lap: passing it completes one.
bool GateEndsLap(int e)
{
    int first = TimingGates.firstLapCount, normal = TimingGates.normalLapCount;
    // With first 2 and normal 3, gates 1, 4 and 7 end laps.
    return normal > 0 && e + 1 - first >= 0 && (e + 1 - first) % normal == 0;
}

bool GateLogged(const Bike* bike, int e) { return BikeGateTick(bike, e) != -1; }

// The front wheel inside the half disc of gate number e.
bool FrontWheelPasses(const Bike* bike, int e)
{
    int32_t entry = GateEntry(e);
    if (entry < 0)
        return false;
    int checkpoint = entry >= LapNoSection ? entry - LapNoSection : entry;
    if (checkpoint < 0 || checkpoint >= TimingGates.checkpointCount)
        return false;
    const Checkpoint& c = TimingGates.checkpoints[checkpoint];
    const dReal* wheel = dBodyGetPosition(bike->bodies[FrontWheelBody]);
    // Height is ignored, so a bike in the air over the gate passes too. The dot product keeps the
    // half of the disc at or beyond the gate's point in its direction.
    double dx = wheel[0] - c.point[0], dz = wheel[2] - c.point[2];
    return dx * dx + dz * dz <= (double)c.radius * c.radius && dx * c.direction[0] + dz * c.direction[2] >= 0;
}

// The real gate before gate number e, or -1.
int RealGateBefore(int e)
{
    for (int k = e - 1; k >= 0; --k)
        if (GateIsReal(k))
            return k;
    return -1;
}

// The first section has no opening gate, so it is timed from tick 0.
int32_t GateTickOrStart(const Bike* bike, int e) { return e < 0 ? 0 : BikeGateTick(bike, e); }

bool GatesLogged(const Bike* bike, int from, int to)
{
    for (int e = std::max(from, 0); e <= to; ++e)
        if (!GateLogged(bike, e))
            return false;
    return true;
}

// The ids sit in a ring of four. Adding 4 keeps a negative count in range: -1 % 4 is -1 in C++ and
// becomes 3.
int PickedIndex(int c) { return ((c % 4) + 4) % 4; }

// Looks a line up by id, not by slot number, since LearnSection may have put another line in the
// slot while a robot still rode the old one. An id of 0 means nothing is picked.
LineSlot* SlotWithId(int section, int32_t id)
{
    LineSlot* slots = LineSectionSlots(section);
    if (!slots || id == 0)
        return nullptr;
    for (int i = 0; i < LineSlotsPerSection; ++i)
        if (slots[i].id == id)
            return &slots[i];
    return nullptr;
}

void ChargeFailure(Bike* bike, int r)
{
    int32_t& id = bike->pickedIds[PickedIndex(r)];
    if (LineSlot* slot = SlotWithId(LineSectionIndex(r), id))
        slot->failures++;
    // Cleared through the reference, so the same pick cannot be charged twice or credited later.
    id = 0;
}

void ClearPicked(Bike* bike) { memset(bike->pickedIds, 0, sizeof bike->pickedIds); }

int32_t SaturatingAdd(int32_t a, int32_t b) { return (int32_t)std::clamp<int64_t>((int64_t)a + b, INT32_MIN, INT32_MAX); }

// Two buffers are enough, as only the section being ridden and the one before it are needed; the
// low bit of the section count selects one.
LinePoint* Recording(Bike* bike, int k) { return (LinePoint*)bike->recordings[k & 1].data; }

void RecordPoint(Bike* bike)
{
    dBodyID frame = bike->bodies[FrameBody];
    const dReal* p = dBodyGetPosition(frame);
    const dReal* v = dBodyGetLinearVel(frame);
    float speed = (float)std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A negative speed marks a point where neither wheel touched the ground, so code that wants
    // the plain speed takes fabs, as SectionAccount does.
    if (bike->frontWheel.contactDepth <= 0 && bike->rearWheel.contactDepth <= 0)
        speed = -speed;
    LinePoint point = {(float)p[0], (float)p[1], (float)p[2], speed, BodyLeanAngle(frame)};
    DynArrayAppend(&bike->recordings[RealGateCount(bike->gateCount) & 1], &point);
}

void Crashed(Bike* bike)
{
    // 2 means the crash has been dealt with. It stays non-zero until the next accepted gate, where
    // Accepted marks the recording as spoiled by it.
    bike->downLatch = 2;
    if (bike->personality != 0) {
        int r = RealGateCount(bike->gateCount);
        ChargeFailure(bike, r);
        // Down within a second of a gate: the line into it is charged too.
        int32_t last = bike->gateCount >= 1 ? BikeGateTick(bike, bike->gateCount - 1) : -1;
        if (last != -1 && (RaceClock.tick - last) * TickSeconds < 1.0)
            ChargeFailure(bike, RealGateCount(bike->gateCount - 1));
    }
    ClearPicked(bike);
}

// A robot at real gate g: was the section ridden on its path, and were the
// sections clean?
void SectionAccount(Bike* bike, int g)
{
    int r = RealGateCount(g);
    if (r < 1 || !LineMemoryExists())
        return;
    bool counts = false;
    if (bike->path.count > 0) {
        const LinePoint* path = (const LinePoint*)bike->path.data;
        int last = bike->path.count - 1;
        int i = (int)AutoPilotLineAhead(bike);
        const LinePoint& p1 = path[std::clamp(i - 1, 0, last)];
        const LinePoint& p2 = path[std::clamp(i, 0, last)];
        const dReal* f = dBodyGetPosition(bike->bodies[FrameBody]);
        double ex = p2.x - p1.x, ey = p2.y - p1.y, ez = p2.z - p1.z;
        double fx = f[0] - p1.x, fy = f[1] - p1.y, fz = f[2] - p1.z;
        double along = ex * ex + ey * ey + ez * ez;
        double dot = ex * fx + ey * fy + ez * fz;
        // Squared distance to the line through p1 and p2, by Pythagoras. When both are the same
        // point, along is 0 and the distance to that point is used.
        double off = fx * fx + fy * fy + fz * fz - (along > 0 ? dot * dot / along : 0);
        const dReal* v = dBodyGetLinearVel(bike->bodies[FrameBody]);
        double speed = 0.9375 * std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        // Within 4 units of the path and not much faster than recorded: a recorded speed of 15
        // allows up to 16, since 16 * 0.9375 = 15.
        counts = off <= 16 && (speed <= std::fabs(p1.speed) || speed <= std::fabs(p2.speed));
    }
    // A robot with no path ends up here as well. Its other picks are dropped along with the
    // charged one.
    if (!counts) {
        ChargeFailure(bike, r);
        ClearPicked(bike);
        return;
    }
    int idx1 = RealGateBefore(g), idx0 = idx1 < 0 ? -1 : RealGateBefore(idx1);
    // A gap in the earlier section charges the line into the first unlogged gate, and nothing is
    // credited.
    for (int e = idx0 + 1; e <= idx1; ++e)
        if (!GateLogged(bike, e)) {
            ChargeFailure(bike, RealGateCount(e));
            ClearPicked(bike);
            return;
        }
    if (!GatesLogged(bike, idx0, g))
        return;
    // t1 - t0 times section r - 1 and t2 - t0 adds the one just ended. With ticks 1000, 1400 and
    // 1900, the line picked for r - 1 is credited with 400 and 900.
    int32_t t0 = GateTickOrStart(bike, idx0), t1 = GateTickOrStart(bike, idx1), t2 = GateTickOrStart(bike, g);
    LineSlot* slot = SlotWithId(LineSectionIndex(r - 1), bike->pickedIds[PickedIndex(r - 1)]);
    if (!slot)
        return;
    slot->runs++;
    slot->bestTime = std::min(slot->bestTime, t1 - t0);
    slot->bestTime2 = std::min(slot->bestTime2, t2 - t0);
    slot->sumTime = SaturatingAdd(slot->sumTime, t1 - t0);
    slot->sumTime2 = SaturatingAdd(slot->sumTime2, t2 - t0);
}

bool SameLine(const LineSlot& slot, const LinePoint* points, int count)
{
    if (slot.count != count || !slot.points)
        return false;
    for (int k = 0; k < count; ++k) {
        const LinePoint &a = slot.points[k], &b = points[k];
        float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
        // Points are compared in pairs by index; 0.00390625 is the square of 1/16 unit.
        if (std::fabs(a.speed - b.speed) > 0.0625f || dx * dx + dy * dy + dz * dz > 0.00390625f)
            return false;
    }
    return true;
}

float Seconds(int32_t ticks) { return (float)(ticks * TickSeconds); }

// A rider's clean section, offered to the store one gate after it ended,
// when both its time and the next section's are known.
void LearnSection(Bike* bike, int g, int r)
{
    int idx1 = RealGateBefore(g), idx0 = idx1 < 0 ? -1 : RealGateBefore(idx1);
    if (!GatesLogged(bike, idx0, g))
        return;
    int32_t t0 = GateTickOrStart(bike, idx0), t1 = GateTickOrStart(bike, idx1), t2 = GateTickOrStart(bike, g);
    int s = LineSectionIndex(r - 1);
    LineSlot* slots = LineSectionSlots(s);
    if (!slots)
        return;
    // The other buffer holds the section that ended at g, which has to wait for the next real
    // gate.
    int k = (r - 1) & 1;
    const LinePoint* rec = Recording(bike, k);
    int count = bike->recordings[k].count;
    if (count == 0 || (bike->spoiledBits & (1u << k))) {
        if (DebugLevel != 0)
            VoskLog("auto pilot: %d canceled\n", s);
        return;
    }
    for (int i = 0; i < LineSlotsPerSection; ++i)
        if (SameLine(slots[i], rec, count)) {
            if (DebugLevel != 0)
                VoskLog("auto pilot: %d rejected (duplicate)\n", s);
            return;
        }
    int target = -1;
    for (int i = 0; i < LineSlotsPerSection && target < 0; ++i)
        if (slots[i].count <= 0)
            target = i;
    // A stored line is considered for replacement only when no slot is free.
    if (target < 0)
        target = LineSlotPickWorst(s);
    if (target < 0)
        return;
    LineSlot& slot = slots[target];
    // The new line must win by a margin: if it took 800 ticks over both sections, a slot expected
    // to take less than 1000 keeps its place. The product is formed in 64 bits so that it cannot
    // overflow.
    if (LineSlotExpectedTime(&slot) < 5 * (int64_t)(t2 - t0) / 4) {
        if (DebugLevel != 0)
            VoskLog("auto pilot: %d rejected (too slow)\n", s);
        return;
    }
    // The store keeps to the bounds of the file it is written to, so the
    // file reads back whole.
    if (LineBoundPassed(LinePointsHeld(s), slot.count, count) != LineBoundNone) {
        if (DebugLevel != 0)
            VoskLog("auto pilot: %d rejected (too long)\n", s);
        return;
    }
    if (DebugLevel != 0) {
        float perRun = slot.runs > 0 ? Seconds(slot.sumTime / slot.runs) : 0.0f;
        float perRun2 = slot.runs > 0 ? Seconds(slot.sumTime2 / slot.runs) : 0.0f;
        VoskLog("auto pilot: evicting %d (times: %.2f %.2f tested (%d %d): %.2f %.2f repl: %f %f)\n", s,
                (double)Seconds(slot.learnTime), (double)Seconds(slot.learnTime2), slot.runs, slot.failures,
                (double)perRun, (double)perRun2, (double)Seconds(t1 - t0), (double)Seconds(t2 - t0));
    }
    // The slot needs its own copy, because the recording buffer is emptied and filled again for a
    // later section.
    LinePoint* points = (LinePoint*)MustMalloc(sizeof(LinePoint) * (size_t)count);
    memcpy(points, rec, sizeof(LinePoint) * (size_t)count);
    LineSlotReset(&slot);
    slot.points = points;
    slot.count = count;
    slot.learnTime = t1 - t0;
    slot.learnTime2 = t2 - t0;
    // A fresh id keeps robots that still hold the old one from crediting or charging this line.
    slot.id = ++TimingGates.lines.idCounter;
}

// The rest of a finished robot's path slows towards a quarter of its speed.
void SlowPathAfterFinish(Bike* bike)
{
    LinePoint* path = (LinePoint*)bike->path.data;
    int count = bike->path.count;
    int i = std::max(0, (int)AutoPilotLineAhead(bike));
    // With four points left the factors are 1, 0.8125, 0.625 and 0.4375. The path is changed in
    // place, so this must run once per finish, which LapLine's finished test ensures.
    for (int j = i; j < count; ++j)
        path[j].speed *= 0.25f + 0.75f * (float)(count - j) / (float)(count - i);
}

void LapLine(Bike* bike)
{
    int first = TimingGates.firstLapCount, normal = TimingGates.normalLapCount;
    int gc = bike->gateCount;
    if (normal <= 0 || gc - first < 0 || (gc - first) % normal != 0 || bike->finished)
        return;
    int laps = RaceClock.laps;
    int last = laps == 0 ? 0 : first - 1 + normal * (laps - 1);
    // With first 2, normal 3 and 3 laps, last is 1 + 3 * 2 = 7, the gate that ends lap 3. Once the
    // leader has passed it, a lapped bike finishes at its next lap line without riding its full
    // laps.
    bool leaderDone = Standings.count >= 1 && Standings.rows[0].gatesPassed > last;
    if (!leaderDone && (gc - first) / normal + 1 < laps)
        return;
    bike->finished = 1;
    if (bike->personality != 0)
        SlowPathAfterFinish(bike);
}

void Accepted(Bike* bike, int g, int k)
{
    // Must come before gateCount moves, as the old count selects the buffer that was being
    // recorded.
    if (bike->downLatch != 0)
        bike->spoiledBits |= 1u << (RealGateCount(bike->gateCount) & 1);
    // gateCount is g while the sections are settled and g + 1 afterwards, so filling a gap moves
    // the bike back to the gate after it.
    bike->gateCount = g;
    BikeLogGateTime(bike, g, RaceClock.tick);
    if (GateIsReal(g)) {
        if (bike->personality != 0) {
            SectionAccount(bike, g);
        } else if (k == 0) {
            int r = RealGateCount(g);
            if (r >= 1 && LineMemoryExists())
                LearnSection(bike, g, r);
            // Cleared only after LearnSection, which may just have read this same buffer.
            int next = RealGateCount(g + 1) & 1;
            bike->recordings[next].count = 0;
            bike->spoiledBits &= ~(1u << next);
        } else {
            // After a skipped or refilled gate the buffers no longer match single sections, so
            // both start again.
            bike->recordings[0].count = bike->recordings[1].count = 0;
        }
    }
    bike->gateCount = g + 1;
    LapLine(bike);
    bike->downLatch = 0;
}

} // namespace

int RiderGateUpdate(Bike* bike)
{
    if (TimingGates.checkpointCount <= 0 || BikeFinished(bike))
        return 0;
    if (RaceClock.tick % RecordEveryTicks == 0 && bike->personality == 0)
        RecordPoint(bike);
    // Runs before the gate search, because Accepted resets the latch and the crash would go
    // uncharged.
    if (bike->downLatch == 1)
        Crashed(bike);

    bool missing = false;
    // -1 is left out, because the wheel can still be inside the gate it passed last.
    for (int k : {-3, -2, 0, 1, 2}) {
        int g = bike->gateCount + k;
        if (g < 0)
            continue;
        missing = missing || !GateLogged(bike, g);
        if (FrontWheelPasses(bike, g)) {
            // A gate behind the bike is taken again only to fill a gap.
            if (k >= 0 || missing) {
                Accepted(bike, g, k);
                return 1;
            }
        } else if (GateEndsLap(g) && !GateLogged(bike, g)) {
            // The last gate of a lap cannot be skipped: the gates beyond it are not tried until it
            // is logged.
            return 0;
        }
    }
    return 0;
}
