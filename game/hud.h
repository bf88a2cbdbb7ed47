// The race HUD's arithmetic and texts, apart from GL: the rev needle and
// gear cell, the bands' segments and sides, gaps, the position box, the
// blue-flag bar, the start caption, the scoreboard's rows and lines.
// game/race_overlay.h draws what these return.
#pragma once

#include "track/race_values.h"

#include <cstdint>
#include <string>
#include <vector>

// Clockwise degrees of the rev needle: -135 at 0 rpm, +135 at 16000.
float HudNeedleDegrees(float rpm);
// The gear's cell (column, row) of the 3 x 3 gear-digit image.
void HudGearCell(int gear, int* column, int* row);

// Quad-strip segments of an arc band from angle0 to angle1 (radians).
int HudArcSegments(float angle0, float angle1);
// The lean band: from the horizon to the ground's slope under the bike,
// on the right for a negative lean; red past pi/5.
struct HudLeanBand {
    float angle0, angle1;
    int red;
};
HudLeanBand HudLeanBandFor(float lean);

// What the HUD reads of the riders in the standings, so tests can give
// their own: the tick of crossing i of a slot's bike (-1 missing), its
// rider number, whether it has finished.
struct HudRiders {
    int32_t (*gateTick)(int slot, int crossing);
    const char* (*number)(int slot);
    int (*finished)(int slot);
};
// The live riders of RaceSlots.
extern const HudRiders HudSlotRiders;

// The row of the slot in the standings, -1 when it is not there.
int HudStandingsRow(const StandingsState& standings, int slot);
// Ticks between row and the rider it is measured against (the one ahead;
// the leader against the second), other's minus own: positive for a lead.
// 0 when either tick is missing or there is nobody to compare with.
int32_t HudGapTicks(const StandingsState& standings, int row, const HudRiders& riders);

// The position box's lines, top to bottom; lap times in seconds, left out
// at 0 and below.
struct HudPositionBox {
    const char* number;
    int timeTrial;
    int lap;       // laps completed
    int position;  // from 1
    float gapSeconds;
    float lastLapSeconds;
    float bestLapSeconds;
};
struct HudPositionLines {
    std::string number, place, gap, last, best;  // last and best may be empty
};
HudPositionLines HudPositionText(const HudPositionBox& box);
// "%d:%02d.%d": minutes, seconds and tenths.
std::string HudLapText(float seconds);

// The blue-flag text for the viewed row: every rider ahead a lap or more
// up who is within 3 s behind the viewed rider, " %.5s (%.1f) " each,
// within 1023 characters. firstLap and normalLap are the lap lists' entry
// counts.
std::string HudBlueFlags(const StandingsState& standings, int viewedRow, const HudRiders& riders, int firstLap,
                         int normalLap);
constexpr int HudBlueFlagsMax = 1023;

// The race length: "%d laps", "%d minutes" or "%d minutes + %d laps".
std::string HudRaceLengthText(int32_t timeLimitTicks, int32_t extraLaps);
// The start caption's lines: the series event's name alone, else the
// track's name and the race length.
std::vector<std::string> HudCaptionLines(const char* seriesEventName, const char* trackName,
                                         int32_t timeLimitTicks, int32_t extraLaps);
// The caption's alpha at a race tick, 0 from 3 s on.
float HudCaptionAlpha(int32_t tick);
// FormatRaceLength's text from RaceLength, into buffer (64 bytes do).
void FormatRaceLength(char* buffer);

// The scoreboard's results table: shown once row 0 has finished; before
// the results are final it lists finished riders only.
int HudResultsShown(const StandingsState& rows, const HudRiders& riders);
struct HudResultsRow {
    int row;  // into the standings
    std::string position, number, lap, gap, bestLap, bestLapNumber;
};
// lapOf maps a gate count to its lap; bestLap gives a slot's best lap
// number (0 none) and its seconds.
std::vector<HudResultsRow> HudResultsRows(const StandingsState& rows, int final, const HudRiders& riders,
                                          int (*lapOf)(int gates), int (*bestLap)(int slot, float* seconds));
// One red penalty line: "%3s penalized ", the laps lost when any, then the
// seconds added.
std::string HudPenaltyLine(const char* number, int lapsLost, float addedSeconds);
// "Total Race Time: %d:%02d.%03d", milliseconds truncated.
std::string HudTotalTimeLine(int32_t ticks);
// "FPS - %d" of the longest frame time since the last scoreboard; 0 when
// none was measured, capped so it never overflows.
std::string HudFpsLine(double longestFrameSeconds);
// "Time - %d:%02d.%d " since the gate drop, not below 0.
std::string HudTimeLine(int32_t tick, int32_t dropTick);
// "Ping - %dms (%dms offset)": the own ping and how far the server's
// extrapolated tick runs ahead of the race tick, truncated milliseconds.
std::string HudPingLine(int32_t pingTicks, uint32_t serverTick, int32_t tick);
// Online, the name over a viewed rider who is not the own one: the name
// his description gave, null when there is none to show.
const char* HudNameTag(int viewedSlot);
// The ping line's text, empty offline or before the server gave a slot.
std::string HudOwnPingLine();
// Ticks in whole milliseconds, truncated, held to int's range.
int HudTicksToMilliseconds(int64_t ticks);

// The running maxima of the render-statistics lines, in their order; the
// renderstats command sets them back to 0.
constexpr int HudRenderStatLines = 6;
extern int HudRenderMaxima[HudRenderStatLines];
