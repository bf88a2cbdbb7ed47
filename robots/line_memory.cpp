// The line store's sections, its "ct03" files, pruning and the pick of the
// line to give up.
#include "robots/line_memory.h"

#include "common/console.h"
#include "common/data_file.h"
#include "common/data_file_bounded.h"
#include "common/memory.h"
#include "common/program_values.h"
#include "platform/vosk_base.h"
#include "terrain/terrain_values.h"
#include "track/timing_gates.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

// Keeps the loaded track's recorded lines: reads and writes them as one text file per skill,
// limits how many points they may take, and thins crowded sections. The store is one flat array in
// TimingGates.lines, 45 slots to a section, which most functions reach by section number.
// LineMemoryLoad notes the skill whose file LineMemorySave later writes. Pruning gives up lines
// first by how many others they cross, then by expected time.
int LineLoadedSkill = -1;
const char* const LineSkillFileNames[LineSkillCount] = {"lines_novice", "lines_amateur", "lines_expert"};

namespace {

constexpr int32_t LineSumMax = 100000000;
constexpr int32_t LineRunsMax = 65535;

int LineSectionCount() { return LineMemoryExists() ? TimingSectionCount() : 0; }

int LineSlotUsedCount(const LineSlot* slots)
{
    int used = 0;
    for (int i = 0; i < LineSlotsPerSection; ++i)
        used += slots[i].count > 0;
    return used;
}

// Halves runs and failures (sums per run kept) until they fit, then caps.
void LineSlotNormalise(LineSlot* slot)
{
    int32_t* nonNegative[] = {&slot->learnTime, &slot->learnTime2, &slot->runs,    &slot->bestTime,
                              &slot->bestTime2, &slot->sumTime,    &slot->sumTime2, &slot->failures};
    // Negative statistics (a runs of 1 with failures -1) would divide by zero.
    for (int32_t* value : nonNegative)
        *value = std::max(*value, 0);
    // Fifteen halvings bring the largest int32_t down to 65535, so 17 passes are enough for the
    // counts. 100000 runs with a sumTime2 of 50000000 become 50000 and 25000000, still a mean of
    // 500.
    for (int pass = 0; pass < 17; ++pass) {
        if (slot->sumTime2 <= LineSumMax && slot->runs <= LineRunsMax && slot->failures <= LineRunsMax)
            break;
        int32_t half = slot->runs / 2;
        // Runs of 0 would divide by zero and a single run would be lost, so both are left alone;
        // the caps after the loop then limit their sums.
        if (half != 0) {
            slot->sumTime = slot->sumTime / slot->runs * half;
            slot->sumTime2 = slot->sumTime2 / slot->runs * half;
            slot->runs = half;
        }
        slot->failures /= 2;
    }
    slot->sumTime = std::min(slot->sumTime, LineSumMax);
    slot->sumTime2 = std::min(slot->sumTime2, LineSumMax);
    slot->runs = std::min(slot->runs, LineRunsMax);
    slot->failures = std::min(slot->failures, LineRunsMax);
}

int LinePointRead(DataFile* file, LinePoint* p)
{
    return DataFileScanf(file, " [ %f %f %f ] %f %f ", &p->x, &p->y, &p->z, &p->speed, &p->lean) == 5;
}

void LineSlotWrite(DataFile* stream, const LineSlot& s)
{
    // The nine numbers must keep the order LineSlotRead scans them in. The id and lastPicked are
    // not written: reading assigns a new id and keeps the slot's lastPicked.
    DataFilePrintf(stream, "%d %d %d %d %d %d %d %d %d\n", s.count, s.learnTime, s.learnTime2, s.runs, s.bestTime,
                   s.bestTime2, s.sumTime, s.sumTime2, s.failures);
    for (int k = 0; k < s.count; ++k) {
        const LinePoint& p = s.points[k];
        DataFilePrintf(stream, "[%f %f %f] %f %f\n", (double)p.x, (double)p.y, (double)p.z, (double)p.speed,
                       (double)p.lean);
    }
}

// TrackName.folder must not be null here, as appending a null pointer to a std::string is
// undefined; the callers test it first.
std::string LineFileName(const char* name) { return std::string("@") + TrackName.folder + "/" + name; }

} // namespace

int LineMemoryExists()
{
    return TimingGates.lines.slots && TimingGates.firstLapGates > 0 && TimingGates.normalLapGates > 0;
}

LineSlot* LineSectionSlots(int section)
{
    if (section < 0 || section >= LineSectionCount())
        return nullptr;
    return TimingGates.lines.slots + (size_t)section * LineSlotsPerSection;
}

int LineSectionIndex(int r)
{
    int first = TimingGates.firstLapGates, normal = TimingGates.normalLapGates;
    if (r < first || normal <= 0)
        return r;
    // With 3 first-lap and 4 normal-lap gates, 6 stays 6, 7 wraps to 3 and 8 to 4.
    return first + (r - first) % normal;
}

LinePointTotals LinePointsHeld(int section)
{
    LinePointTotals totals{0, 0};
    for (int s = 0; s < LineSectionCount(); ++s) {
        const LineSlot* slots = LineSectionSlots(s);
        for (int i = 0; i < LineSlotsPerSection; ++i) {
            int64_t count = std::max(slots[i].count, 0);
            totals.store += count;
            if (s == section)
                totals.section += count;
        }
    }
    return totals;
}

LineBound LineBoundPassed(const LinePointTotals& held, int replaced, int count)
{
    // held still includes the line being replaced, so only the difference counts. With 16300
    // points in the section, replacing 100 by 150 gives 16350 and fits; replacing them by 200
    // gives 16400, over the 16384 allowed.
    int64_t change = (int64_t)count - std::max(replaced, 0);
    if (count > LinePointsPerSlotMax)
        return LineBoundSlot;
    if (held.section + change > LinePointsPerSectionMax)
        return LineBoundSection;
    if (held.store + change > LinePointsPerFileMax)
        return LineBoundFile;
    return LineBoundNone;
}

int LineSlotRead(DataFile* file, LineSlot* slot, LinePointTotals* held)
{
    // The line is gathered in a local slot and a new block, so a failure part way leaves both
    // *slot and *held unchanged.
    LineSlot in{};
    int fields = DataFileScanf(file, " %d %d %d %d %d %d %d %d %d ", &in.count, &in.learnTime, &in.learnTime2,
                               &in.runs, &in.bestTime, &in.bestTime2, &in.sumTime, &in.sumTime2, &in.failures);
    if (fields != 9 || in.count < 0)
        return 0;
    // A count past a bound is taken as damage: it would allocate, and make
    // the prune work, without limit.
    int replaced = slot ? slot->count : 0;
    switch (LineBoundPassed(slot ? *held : LinePointTotals{}, replaced, in.count)) {
    case LineBoundNone:
        break;
    case LineBoundSlot:
        ConsolePrintf("Racing lines: a line of %d points, more than %d; the rest of the file is not read", in.count,
                      LinePointsPerSlotMax);
        return 0;
    case LineBoundSection:
        ConsolePrintf("Racing lines: more than %d points in a section; the rest of the file is not read",
                      LinePointsPerSectionMax);
        return 0;
    case LineBoundFile:
        ConsolePrintf("Racing lines: more than %d points in the file; the rest of it is not read",
                      LinePointsPerFileMax);
        return 0;
    }
    if (!slot) {
        // A line that is dropped must still be read to its end, or the next slot's numbers would
        // be scanned from among its points.
        LinePoint scratch;
        for (int k = 0; k < in.count; ++k)
            if (!LinePointRead(file, &scratch))
                return 0;
        return 1;
    }
    LinePoint* points = in.count > 0 ? (LinePoint*)MustMalloc(sizeof(LinePoint) * (size_t)in.count) : nullptr;
    for (int k = 0; k < in.count; ++k)
        if (!LinePointRead(file, &points[k])) {
            // The slot keeps what it had: nothing, as the store is read empty.
            free(points);
            return 0;
        }
    // The slot owns its points, and the old block goes only once the new one is complete.
    // lastPicked stays with the slot, while the new id tells this line from the one it replaces.
    free(slot->points);
    in.points = points;
    in.lastPicked = slot->lastPicked;
    in.id = ++TimingGates.lines.idCounter;
    LineSlotNormalise(&in);
    *slot = in;
    int64_t change = (int64_t)in.count - std::max(replaced, 0);
    held->section += change;
    held->store += change;
    return 1;
}

void RacingLinesWrite(const char* name, int learn)
{
    int sections = LineSectionCount();
    if (!learn || sections == 0 || !TrackName.folder)
        return;
    DataFile* stream = DataFileCreateReplacing(LineFileName(name).c_str());
    if (!stream)
        return;
    DataFilePrintf(stream, "ct03 %d\n", sections);
    for (int s = 0; s < sections; ++s) {
        const LineSlot* slots = LineSectionSlots(s);
        // The reader takes exactly this many lines for the section, so this count and the loop
        // below must use the same test, a count above 0.
        DataFilePrintf(stream, "%d\n", LineSlotUsedCount(slots));
        for (int i = 0; i < LineSlotsPerSection; ++i)
            if (slots[i].count > 0)
                LineSlotWrite(stream, slots[i]);
    }
    DataFileCommit(stream);
}

void LineMemorySave(int learn)
{
    if (LineLoadedSkill >= 0 && LineLoadedSkill < LineSkillCount)
        RacingLinesWrite(LineSkillFileNames[LineLoadedSkill], learn);
}

void LineMemoryClear()
{
    int sections = LineSectionCount();
    for (int i = 0; i < sections * LineSlotsPerSection; ++i)
        LineSlotReset(&TimingGates.lines.slots[i]);
}

void LineMemoryResetPicks()
{
    int sections = LineSectionCount();
    for (int i = 0; i < sections * LineSlotsPerSection; ++i)
        TimingGates.lines.slots[i].lastPicked = -1000000;
}

void LineMemoryLoad(int skill)
{
    int sections = LineSectionCount();
    if (sections == 0 || skill < 0 || skill >= LineSkillCount || !TrackName.folder)
        return;
    // Set before the file is opened, so that LineMemorySave can create the file for a track that
    // has none yet.
    LineLoadedSkill = skill;
    DataFileHolder file(DataFileOpenBounded(LineFileName(LineSkillFileNames[skill]).c_str(), LineFileBytesMax));
    if (!file)
        return;
    int count = 0;
    // A file made for another number of sections is refused before any line is taken from it.
    if (DataFileScanf(file.get(), "ct03 %d ", &count) != 1 || count != sections)
        return;
    for (int s = 0; s < sections; ++s) {
        int n = 0;
        if (DataFileScanf(file.get(), " %d ", &n) != 1 || n < 0 || n > LineMaxCount)
            return;
        LineSlot* slots = LineSectionSlots(s);
        // Taken again for each section, because LineSlotRead only adds to the totals: the
        // section's must start from its own slots, while the store's includes the sections already
        // read.
        LinePointTotals held = LinePointsHeld(s);
        // Lines beyond the 45 slots are read and dropped to keep the place in the file. A failure
        // ends the load, but the lines read before it stay.
        for (int i = 0; i < n; ++i)
            if (!LineSlotRead(file.get(), i < LineSlotsPerSection ? &slots[i] : nullptr, &held))
                return;
        if (DebugLevel != 0)
            VoskLog("%d: %d\n", s, n);
    }
}

int LineCrossingPick(const LineSlot* slots, const int crossings[LineSlotsPerSection])
{
    int pick = -1;
    for (int i = 0; i < LineSlotsPerSection; ++i) {
        if (crossings[i] == 0)
            continue;
        if (pick < 0 || crossings[i] > crossings[pick]) {
            pick = i;
            continue;
        }
        if (crossings[i] < crossings[pick])
            continue;
        const LineSlot &a = slots[i], &p = slots[pick];
        // On equal crossings a line with runs wins over one without. Two with runs compare mean
        // sumTime2, two without compare learnTime2, the lower winning; a full tie keeps the
        // earlier slot.
        bool better = (a.runs > 0 && p.runs <= 0) ||
                      (a.runs > 0 && p.runs > 0 && a.sumTime2 / a.runs < p.sumTime2 / p.runs) ||
                      (a.runs <= 0 && p.runs <= 0 && a.learnTime2 < p.learnTime2);
        if (better)
            pick = i;
    }
    return pick;
}

void LineMemoryPrune()
{
    for (int s = 0; s < (LineMemoryExists() ? TimingGates.firstLapGates : 0); ++s) {
        LineSlot* slots = LineSectionSlots(s);
        // n falls by the two lines a pass may give up and is not counted again, so the loop ends
        // even if nothing was reset. With 45 slots one pass is the most it makes.
        for (int n = LineSlotUsedCount(slots); n > 43; n -= 2) {
            int crossings[LineSlotsPerSection];
            LineCrossingCounts(slots, crossings);
            int crossing = LineCrossingPick(slots, crossings);
            if (crossing >= 0)
                LineSlotReset(&slots[crossing]);
            // Picked after the crossing line is reset, so that this choice is made among the lines
            // that remain.
            int worst = LineSlotPickWorst(s);
            if (worst >= 0)
                LineSlotReset(&slots[worst]);
        }
    }
}

int LineSlotExpectedTime(const LineSlot* slot)
{
    int64_t expected;
    // 3 runs with a sumTime2 of 1500 and 1 failure give 500 + 160 = 660. A line without runs is
    // judged by learnTime2 plus a quarter: 400 gives 500, or 1140 once it has failed. The 64-bit
    // sums keep the products from overflowing.
    if (slot->runs >= 1)
        expected = (int64_t)slot->sumTime2 / slot->runs +
                   (int64_t)slot->failures * LineFailurePenalty / ((int64_t)slot->runs + slot->failures);
    else
        expected = 5 * (int64_t)slot->learnTime2 / 4 + (slot->failures > 0 ? LineFailurePenalty : 0);
    return (int)std::clamp<int64_t>(expected, INT32_MIN, INT32_MAX);
}

int LineSlotPickWorst(int section)
{
    const LineSlot* slots = LineSectionSlots(section);
    if (!slots)
        return -1;
    int64_t expected[LineSlotsPerSection];
    int good = 0;
    for (int i = 0; i < LineSlotsPerSection; ++i) {
        const LineSlot& a = slots[i];
        expected[i] = LineSlotExpectedTime(&a);
        good += a.runs > a.failures;
        if (a.count <= 0)
            continue;
        bool shared = false;
        for (int j = 0; j < LineSlotsPerSection && !shared; ++j) {
            const LineSlot& b = slots[j];
            if (j == i || b.count <= 0)
                continue;
            float dx = b.points[0].x - a.points[0].x, dy = b.points[0].y - a.points[0].y,
                  dz = b.points[0].z - a.points[0].z;
            // Starts less than 2 apart count as shared; the distance is compared squared.
            shared = dx * dx + dy * dy + dz * dz < 4.0f;
        }
        // A line whose start no other line shares is kept longer.
        if (!shared)
            expected[i] = 3 * expected[i] / 4;
    }
    int worst = -1;
    for (int i = 0; i < LineSlotsPerSection; ++i) {
        const LineSlot& a = slots[i];
        // A line with more runs than failures can be given up only while the section has over 22
        // of them; otherwise only the others are candidates, and with none the result is -1.
        if (a.count <= 0 || !(good > 22 || a.runs <= a.failures))
            continue;
        if (worst < 0 || expected[i] > expected[worst])
            worst = i;
    }
    return worst;
}
