// Line analysis: which recorded line may follow which, what a line costs
// a skill level, and the cheapest chains of lines over sections.
#include "robots/line_memory.h"

#include "bike/physics_world.h"
#include "common/memory.h"
#include "common/program_values.h"
#include "common/unit_math.h"
#include "platform/vosk_base.h"
#include "track/timing_gates.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Finds, for each skill, the chain of recorded lines that makes a lap cost least. LineFollows
// decides from shape and speed whether two lines join, LineSlotCost prices one line, and
// LineChainSolve combines both into a table of cheapest chains with back pointers. LineAnalyzeLap
// solves the normal lap as a closed loop, then the first lap so that it leads into that loop. Both
// solves share one table and one back buffer, so the first chain must be walked out before the
// second solve overwrites them.
constexpr int LineLayer = LineSlotsPerSection * LineSlotsPerSection;

double DistanceXZ(const float centre[3], const LinePoint& p)
{
    return std::hypot((double)p.x - centre[0], (double)p.z - centre[2]);
}

// The k with the smallest value, the lowest on ties.
template <typename Value> int LineArgMin(Value value)
{
    int best = 0;
    for (int k = 1; k < LineSlotsPerSection; ++k)
        if (value(k) < value(best))
            best = k;
    return best;
}

// out[first .. last] from a walk back through layer rows; a back pointer
// of 45 (an impossible chain) leaves that section and the earlier ones 0.
void LineWalkBack(int32_t* out, const uint8_t* back, int first, int count, int row, int end, int start)
{
    int j = end;
    for (int t = count - 1; t >= 1; --t) {
        // Layer t - 1 belongs to section first + t; the starting section needs no layer, as its
        // line is the row itself. Column j gives the line here that leads to line j of the next
        // section.
        int i = back[(size_t)(t - 1) * LineLayer + (size_t)row * LineSlotsPerSection + (size_t)j];
        if (i == LineNoPredecessor) {
            for (int u = 0; u <= t; ++u)
                out[first + u] = 0;
            return;
        }
        out[first + t] = LineChoiceId(first + t, i);
        j = i;
    }
    out[first] = LineChoiceId(first, start);
}

} // namespace

void CircleCentreXZ(const float a[3], const float b[3], const float c[3], float out[3])
{
    // Finds where the perpendicular bisectors of ab and bc meet. For a (0, 0), b (2, 0) and c (2,
    // 2) in x/z, the midpoint is (1, 0), the normal (0, -2) and t -0.5, so the centre is (1, 1).
    float mx = (a[0] + b[0]) * 0.5f, mz = (a[2] + b[2]) * 0.5f;
    float hx = (c[0] - b[0]) * 0.5f, hz = (c[2] - b[2]) * 0.5f;
    float nx = b[2] - a[2], nz = a[0] - b[0];
    float d = nx * hx + nz * hz;
    float t = 1e6f;
    if (std::fabs(d) >= 1e-6f)
        t = (((b[0] + hx) * hx + (b[2] + hz) * hz) - (mx * hx + mz * hz)) / d;
    out[0] = mx + t * nx;
    out[1] = a[1];
    out[2] = mz + t * nz;
}

namespace {

// Lines too short for LineFollows to join, ahead or behind.
bool EndsTooShort(const LineSlot* i) { return i->count < 3 || !i->points; }
bool StartsTooShort(const LineSlot* j) { return j->count < 2 || !j->points; }

} // namespace

uint8_t LineFollows(const LineSlot* i, const LineSlot* j)
{
    if (EndsTooShort(i) || StartsTooShort(j))
        return 0;
    const LinePoint* tail = i->points + i->count - 3;
    float centre[3];
    CircleCentreXZ(&tail[0].x, &tail[1].x, &tail[2].x, centre);
    double radius = DistanceXZ(centre, tail[2]);
    // The lower edge stops at 0 because the test below squares it: a radius of 1 would give -1.5,
    // and its square, 2.25, would turn away a start at distance 1.
    double rmin = std::max(0.0, radius - 2.5), rmax = radius + 2.5;
    double d0 = DistanceXZ(centre, j->points[0]), d1 = DistanceXZ(centre, j->points[1]);
    // Line j must start near the circle line i ends on, and its second point must keep about the
    // same distance from the centre. Its start may be up to 15 slower: after 30, a start at 15
    // passes and one at 14 does not.
    bool fits = std::fabs(j->points[0].speed) + 15 >= std::fabs(tail[2].speed) && rmin * rmin <= d0 * d0 &&
                d0 * d0 <= rmax * rmax && std::fabs(d1 - d0) <= 2.0;
    return fits ? 255 : 0;
}

int LineSlotCost(const LineSlot* slot, int skill)
{
    int runs = slot->runs, failures = slot->failures;
    // With no runs and no failures this is NaN, but it goes unused: the skill levels return at the
    // run check and the exploring level does not read it.
    float share = (float)failures / (float)(runs + failures);
    // How hard failures count: 8/7 for the Amateur, four times for the Expert.
    static constexpr float Weight[LineSkillCount] = {1.0f, 1.1428572f, 4.0f};
    static constexpr int RunsNeeded[LineSkillCount] = {5, 5, 1};
    if (skill >= 0 && skill < LineSkillCount) {
        if (runs < RunsNeeded[skill])
            return LineTimeNone;
        // With 15 runs, 5 failures and a sumTime of 7500, the mean is 500 and the share 0.25, so
        // levels 0, 1 and 2 pay 660, 682 and 1140.
        return (int)((float)(slot->sumTime / runs) + (float)LineFailurePenalty * Clamp01(Weight[skill] * share));
    }
    // The exploring level tries the least ridden lines and gives up the
    // ones that fail four times as often as they succeed.
    if (runs + failures > 5 && failures > 4 * runs)
        return 100000;
    unsigned tried = (unsigned)std::max(0, runs) + 4u * (unsigned)std::max(0, failures);
    // Each doubling of the weighted tries adds 1000: one run costs 5000, one run with one failure
    // counts as 5 tries and costs 7000.
    return tried == 0 ? 0 : 1000 * (std::bit_width(tried) + 4);
}

// On return table[k][j] is the cheapest chain from line k of the first section that can go on to
// line j of the section after the last; j's own cost is not included.
void LineChainSolve(uint8_t* back, LineChainTable table, int start, int count, int skill)
{
    for (int k = 0; k < LineSlotsPerSection; ++k)
        for (int j = 0; j < LineSlotsPerSection; ++j)
            table[k][j] = LineCostImpossible;
    if (!LineMemoryExists())
        return;
    uint8_t follows[LineSlotsPerSection][LineSlotsPerSection];
    int32_t cost[LineSlotsPerSection];
    for (int t = 0; t < count; ++t) {
        const LineSlot* here = LineSectionSlots(LineSectionIndex(start + t));
        const LineSlot* next = LineSectionSlots(LineSectionIndex(start + t + 1));
        if (!here || !next)
            return;
        // Most slots hold no line: LineFollows is 0 for them either way.
        bool starts[LineSlotsPerSection];
        for (int j = 0; j < LineSlotsPerSection; ++j)
            starts[j] = !StartsTooShort(&next[j]);
        for (int i = 0; i < LineSlotsPerSection; ++i) {
            cost[i] = LineSlotCost(&here[i], skill);
            bool ends = !EndsTooShort(&here[i]);
            for (int j = 0; j < LineSlotsPerSection; ++j)
                follows[i][j] = ends && starts[j] ? LineFollows(&here[i], &next[j]) : 0;
        }
        if (t == 0) {
            for (int i = 0; i < LineSlotsPerSection; ++i)
                for (int j = 0; j < LineSlotsPerSection; ++j)
                    table[i][j] = follows[i][j] ? cost[i] : LineCostImpossible;
            continue;
        }
        // The lines each line may follow, listed once for all 45 rows:
        // few lines follow one another.
        uint8_t before[LineSlotsPerSection][LineSlotsPerSection];
        int beforeCount[LineSlotsPerSection];
        for (int j = 0; j < LineSlotsPerSection; ++j) {
            beforeCount[j] = 0;
            for (int i = 0; i < LineSlotsPerSection; ++i)
                if (follows[i][j])
                    before[j][beforeCount[j]++] = (uint8_t)i;
        }
        uint8_t* layer = back + (size_t)(t - 1) * LineLayer;
        for (int k = 0; k < LineSlotsPerSection; ++k) {
            // table[k] is still read for later j, so the new row is built aside and copied over
            // once complete.
            int32_t row[LineSlotsPerSection];
            for (int j = 0; j < LineSlotsPerSection; ++j) {
                int64_t best = LineCostImpossible;
                int via = LineNoPredecessor;
                for (int m = 0; m < beforeCount[j]; ++m) {
                    int i = before[j][m];
                    // The sum is made in 64 bits, and only one below LineCostImpossible is kept,
                    // so the result fits 32 bits again. The strict test keeps the lowest i on
                    // ties.
                    int64_t candidate = (int64_t)cost[i] + table[k][i];
                    if (candidate < best) {
                        best = candidate;
                        via = i;
                    }
                }
                row[j] = (int32_t)best;
                layer[k * LineSlotsPerSection + j] = (uint8_t)via;
            }
            memcpy(table[k], row, sizeof row);
        }
    }
}

int LineChoiceId(int section, int i)
{
    const LineSlot* slots = LineSectionSlots(section);
    if (!slots || i < 0 || i >= LineSlotsPerSection)
        return 0;
    // A chain may hold a line with fewer runs, since level 2 needs only one; its section then gets
    // 0 instead of an id.
    return slots[i].runs >= 5 ? slots[i].id : 0;
}

void LineAnalyzeLap(int32_t* out, int skill)
{
    if (!LineMemoryExists())
        return;
    int first = TimingGates.firstLapGates, normal = TimingGates.normalLapGates;
    uint8_t* back = (uint8_t*)MustMalloc((size_t)std::max(first, normal) * LineLayer);
    LineChainTable table;

    LineChainSolve(back, table, first, normal, skill);
    // The section after the normal lap's last wraps to its first, so the diagonal holds the chains
    // that return to their own starting line.
    int closing = LineArgMin([&](int k) { return table[k][k]; });
    int32_t normalCost = table[closing][closing];
    LineWalkBack(out, back, first, normal, closing, closing, closing);

    LineChainSolve(back, table, 0, first, skill);
    // The first lap runs into the section where the normal lap starts, so only chains leading to
    // line closing are compared.
    int opening = LineArgMin([&](int k) { return table[k][closing]; });
    int32_t firstCost = table[opening][closing];
    LineWalkBack(out, back, 0, first, opening, closing, opening);

    if (DebugLevel != 0) {
        VoskLog("First lap: %f\n", firstCost * TickSeconds);
        VoskLog("Normal lap: %f\n", normalCost * TickSeconds);
    }
    free(back);
}

void LineAnalyzeAll()
{
    if (!LineMemoryExists())
        return;
    int sections = TimingSectionCount();
    for (int k = 0; k < LineSkillCount; ++k)
        LineAnalyzeLap(TimingGates.lines.chosenIds + (size_t)k * (size_t)sections, k);
}
