// The operations over the racing-line store (track/line_store.h holds its
// layout; TimingGatesRead makes and empties it): section numbering, the
// "lines_*" files of the track folder, pruning, expected times and the pick
// of the line to give up; then the line analysis that chains compatible
// lines into the cheapest laps. Every operation does nothing when the
// loaded track has no store. Times are in ticks.
#pragma once

#include "track/line_store.h"

#include <cstdint>

struct DataFile;

constexpr int LineSkillExplore = 3;       // the "tester" personality's level
constexpr int32_t LineCostImpossible = 100000000;
constexpr int LineNoPredecessor = 45;     // a back pointer with no line behind it
constexpr int LineMaxCount = 100000;      // a section's slot count read from a file
constexpr int LineFailurePenalty = 640;   // 5 s of ticks
// What the store, and so one file, may hold: far above the game's own
// (at most 71 points a slot and 1,961 a file; a fully learnt default
// track about 54,000), and kept by the recorder too, so that every file
// the game writes reads back whole.
// A slot: over eight minutes of riding a section.
constexpr int LinePointsPerSlotMax = 2048;
// A section's slots: the prune pairs the segments of one section, and
// this keeps its worst near 80 ms.
constexpr int LinePointsPerSectionMax = 16384;
// The store: about 4 MB of points, and the prune of a dozen sections at
// the section bound about a second.
constexpr int LinePointsPerFileMax = 200000;
// 256 bytes a point: a point and a slot line of its own as wide as the
// writer makes them, coordinates of five digits, take 171.
constexpr int64_t LineFileBytesMax = (int64_t)LinePointsPerFileMax * 256;

// -1 until a file has been requested, else the skill whose file is loaded;
// kept across races and track loads.
extern int LineLoadedSkill;
// "lines_novice", "lines_amateur", "lines_expert".
extern const char* const LineSkillFileNames[LineSkillCount];

// 1 when the loaded track has a store (N > 0).
int LineMemoryExists();
// The 45 slots of a section, or null outside 0 .. N - 1 or without a store.
LineSlot* LineSectionSlots(int section);
// The section that follows r real gates passed: r on the first lap, then
// round the normal lap.
int LineSectionIndex(int r);

// 1 when c and d lie on different sides of the line through a and b in
// x/z (exactly on it counts as the positive side). Points are x, y, z;
// &LinePoint::x will do.
// Inline: traffic tests it 32 times for every pair of boxes.
inline int SegmentsCross(const float a[3], const float b[3], const float c[3], const float d[3])
{
    float ex = b[0] - a[0], ez = b[2] - a[2];
    float sideC = ex * (c[2] - a[2]) - ez * (c[0] - a[0]);
    float sideD = ex * (d[2] - b[2]) - ez * (d[0] - b[0]);
    return (sideC >= 0) != (sideD >= 0);
}

// The points held in a section's slots (0 outside the store) and in the
// whole store.
struct LinePointTotals {
    int64_t section, store;
};
LinePointTotals LinePointsHeld(int section);
// The bound a line of count points would take the store past in place of
// a line of replaced points, held being the store's totals with that line
// (a line the store drops is held nowhere: {}). The reader and the
// recorder both keep to it.
enum LineBound : int { LineBoundNone, LineBoundSlot, LineBoundSection, LineBoundFile };
LineBound LineBoundPassed(const LinePointTotals& held, int replaced, int count);
// One slot from the open file, in place of what it holds; a null slot
// reads and drops it. *held: the totals of slot's section and store,
// kept up to date. 0 when the file stops converting, or gives a count
// below 0 or past a bound of LineBoundPassed (said in the log): the
// caller stops reading there.
int LineSlotRead(DataFile* file, LineSlot* slot, LinePointTotals* held);
// Writes the store to "@" + track folder + "/" + name, only when learn is
// set (--learn), through a temporary file renamed over the old one.
void RacingLinesWrite(const char* name, int learn);
// RacingLinesWrite of the loaded skill's file, when one was loaded.
void LineMemorySave(int learn);
// Every slot of every section emptied.
void LineMemoryClear();
// No line picked for long: every slot's lastPicked far in the past.
void LineMemoryResetPicks();
// Reads the file of skill 0..2 into the (empty) store; a file larger
// than LineFileBytesMax is not read.
void LineMemoryLoad(int skill);
// crossings[i]: how many other slots of 2 points or more, slot i being
// one too, have a segment that crosses one of slot i's by both
// SegmentsCross tests.
void LineCrossingCounts(const LineSlot* slots, int crossings[LineSlotsPerSection]);
// The slot that crosses the most others by those counts, by the tie
// rules; -1 when none crosses any.
int LineCrossingPick(const LineSlot* slots, const int crossings[LineSlotsPerSection]);
// Thins the first lap's sections that hold more than 43 lines.
void LineMemoryPrune();
int LineSlotExpectedTime(const LineSlot* slot);
// The used slot of the section to give up first, or -1.
int LineSlotPickWorst(int section);

// Line analysis.
// Centre in x/z of the circle through three points (y is a's); nearly
// straight points give a far point 1e6 along ab's normal.
void CircleCentreXZ(const float a[3], const float b[3], const float c[3], float out[3]);
// 255 when line j of the next section may follow line i, else 0.
uint8_t LineFollows(const LineSlot* i, const LineSlot* j);
int LineSlotCost(const LineSlot* slot, int skill);
using LineChainTable = int32_t[LineSlotsPerSection][LineSlotsPerSection];
// Chains sections start .. start + count - 1 (numbers past N - 1 wrap as
// LineSectionIndex does); back holds count - 1 layers of 45 x 45 bytes.
void LineChainSolve(uint8_t* back, LineChainTable table, int start, int count, int skill);
// The id of slot i of a section when it has 5 runs or more, else 0; 0 for
// a back pointer of 45.
int LineChoiceId(int section, int i);
// out[0 .. N - 1]: the line ids of the cheapest first lap and normal lap.
void LineAnalyzeLap(int32_t* out, int skill);
// Every skill's choice into the store's chosenIds.
void LineAnalyzeAll();
