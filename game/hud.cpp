// The race HUD's numbers and texts without GL: rev needle, position box,
// gaps, blue flag, the standings rows and the penalty and ping lines.
#include "game/hud.h"

#include "bike/bike_laps.h"
#include "bike/bike_scene_reads.h"
#include "bike/bike_setup.h"
#include "bike/net_connection.h"
#include "bike/physics_world.h"
#include "common/string_printf.h"
#include "common/unit_math.h"
#include "game/race_outcome.h"
#include "track/race_values.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr float LeanRedAngle = 0.6283185f;  // pi/5
constexpr double CaptionSeconds = 3.0;
constexpr double BlueFlagWindow = 3.0;     // seconds behind that flag a lapping rider
constexpr double BlueFlagRecent = 15.0;    // the viewed rider's own crossing must be this fresh
constexpr double FpsCap = 1.0e6;

constexpr size_t HudTextBound = 256;  // bytes of a line, its terminator included

// An empty slot gives -1, which the gap and blue flag code below treat as a crossing that has no
// time.
int32_t SlotGateTick(int slot, int crossing)
{
    Bike* bike = RaceSlots[slot].bike;
    return bike ? BikeGateTick(bike, crossing) : -1;
}
const char* SlotNumber(int slot)
{
    Bike* bike = RaceSlots[slot].bike;
    return bike ? BikeNumber(bike) : "";
}
int SlotFinished(int slot)
{
    Bike* bike = RaceSlots[slot].bike;
    return bike ? BikeFinished(bike) : 0;
}

}  // namespace

// The functions below reach riders through this table rather than through RaceSlots, so a caller
// can supply another source of ticks, numbers and finishes.
const HudRiders HudSlotRiders = {SlotGateTick, SlotNumber, SlotFinished};

// Zero degrees falls at 8000 rpm, where 8000 * 4.6875e-5 is 0.375; 0 rpm gives -135 and 16000
// gives 135.
float HudNeedleDegrees(float rpm) { return 360.0f * (rpm * 4.6875e-5f - 0.375f); }

// Three columns by three rows, filled row by row: gear 4 lands in column 1, row 1, and gear 9
// wraps to the first cell.
void HudGearCell(int gear, int* column, int* row)
{
    // Gears below 0 (none seen yet) would index outside the grid.
    int g = std::max(gear, 0);
    *column = g % 3;
    *row = (g / 3) % 3;
}

// The added one keeps a segment for equal angles; a quarter circle gives 15.5, cut to 15, plus 1,
// so 16.
int HudArcSegments(float angle0, float angle1) { return (int)(std::fabs(angle0 - angle1) * 31.0f / Pi) + 1; }

// The band spans the size of the lean, starting from pi/2 for negative leans and ending at -pi/2
// for the others; angle0 is never below angle1 on either side.
HudLeanBand HudLeanBandFor(float lean)
{
    HudLeanBand band;
    if (lean < 0) {
        band.angle0 = Pi / 2;
        band.angle1 = Pi / 2 + lean;
    } else {
        band.angle0 = lean - Pi / 2;
        band.angle1 = -Pi / 2;
    }
    band.red = std::fabs(lean) > LeanRedAngle;
    return band;
}

int HudStandingsRow(const StandingsState& standings, int slot)
{
    for (int r = 0; r < standings.count && r < RaceSlotCount; ++r)
        if (standings.rows[r].slot == slot)
            return r;
    return -1;
}

// The leader is measured against second place, other rows against the row ahead. The result is the
// other's tick minus one's own, so a rider at 500 behind one at 460 gets -40.
int32_t HudGapTicks(const StandingsState& standings, int row, const HudRiders& riders)
{
    int count = std::min(standings.count, RaceSlotCount);
    if (count < 2 || row < 0 || row >= count)
        return 0;
    const StandingsRow& own = standings.rows[row];
    const StandingsRow& other = standings.rows[row == 0 ? 1 : row - 1];
    int32_t ownTick = own.lastGateTick, otherTick = other.lastGateTick;
    if (own.gatesPassed != other.gatesPassed) {
        // Riders on different gates are compared at the last crossing both have made. Crossings
        // count from 0, so with 12 and 14 gates passed it is crossing 11.
        int crossing = std::min(own.gatesPassed, other.gatesPassed) - 1;
        ownTick = riders.gateTick(own.slot, crossing);
        otherTick = riders.gateTick(other.slot, crossing);
    }
    // A missing time must not be subtracted as if it were a tick, so the gap reads 0.
    if (ownTick <= 0 || otherTick <= 0)
        return 0;
    return otherTick - ownTick;
}

std::string HudLapText(float seconds)
{
    // Cut, not rounded: 83.47 s becomes 834 tenths and reads 1:23.4.
    int tenths = (int)(seconds * 10.0f);
    return StringPrintf(HudTextBound, "%d:%02d.%d", tenths / 600, tenths / 10 % 60, tenths % 10);
}

HudPositionLines HudPositionText(const HudPositionBox& box)
{
    HudPositionLines lines;
    lines.number = box.number ? box.number : "";
    lines.place = box.timeTrial ? StringPrintf(HudTextBound, "P%d", box.position)
                                : StringPrintf(HudTextBound, "L%d P%d", box.lap + 1, box.position);
    lines.gap = StringPrintf(HudTextBound, "%+.1f ", (double)box.gapSeconds);
    if (box.lastLapSeconds > 0)
        lines.last = "Last - " + HudLapText(box.lastLapSeconds) + " ";
    if (box.bestLapSeconds > 0)
        lines.best = "Best - " + HudLapText(box.bestLapSeconds);
    return lines;
}

// Lists riders in rows above the viewed one who are about to lap them: those who crossed a gate
// within three seconds after the viewed rider did, on an earlier lap of their own count.
std::string HudBlueFlags(const StandingsState& standings, int viewedRow, const HudRiders& riders, int firstLap,
                         int normalLap)
{
    std::string text;
    int count = std::min(standings.count, RaceSlotCount);
    if (viewedRow < 0 || viewedRow >= count || normalLap <= 0)
        return text;
    const StandingsRow& viewed = standings.rows[viewedRow];
    if (viewed.gatesPassed < firstLap)
        return text;
    for (int r = 0; r < viewedRow; ++r) {
        const StandingsRow& other = standings.rows[r];
        int d = other.gatesPassed - viewed.gatesPassed;
        if (d <= 0)
            continue;
        // The viewed rider's latest crossing of the gate the other crossed last.
        int g = other.gatesPassed - ((d - 1) / normalLap + 1) * normalLap - 1;
        // With laps of 10 gates, the viewed rider at 25 and the other at 37, d is 12, two laps
        // come off and g is 16. Crossing 26 would be the same gate, but the viewed rider hasn't
        // made it yet. Using d - 1 keeps a lead of exactly one lap at one lap off.
        int32_t t = riders.gateTick(viewed.slot, g);
        if (t < 0 || other.lastGateTick < t)
            continue;
        // Freshness is taken against the viewed rider's last crossing, not the race clock.
        if ((double)(viewed.lastGateTick - t) * TickSeconds > BlueFlagRecent)
            continue;
        double x = (double)(other.lastGateTick - t) * TickSeconds;
        if (!(x > 0.0 && x <= BlueFlagWindow))
            continue;
        // An entry takes at most 13 bytes, as the number is cut to five and x is at most 3.0, so
        // the text stays within the bound. Later rows are dropped.
        if (text.size() + 40 > HudBlueFlagsMax)
            break;
        text += StringPrintf(HudTextBound, " %.5s (%.1f) ", riders.number(other.slot), x);
    }
    return text;
}

std::string HudRaceLengthText(int32_t timeLimitTicks, int32_t extraLaps)
{
    if (timeLimitTicks <= 0)
        return StringPrintf(HudTextBound, "%d laps", extraLaps);
    // Adding a half before the cast rounds to the nearest minute.
    int minutes = (int)((double)timeLimitTicks * TickSeconds / 60.0 + 0.5);
    if (extraLaps > 0)
        return StringPrintf(HudTextBound, "%d minutes + %d laps", minutes, extraLaps);
    return StringPrintf(HudTextBound, "%d minutes", minutes);
}

std::vector<std::string> HudCaptionLines(const char* seriesEventName, const char* trackName,
                                         int32_t timeLimitTicks, int32_t extraLaps)
{
    if (seriesEventName)
        return {seriesEventName};
    return {trackName ? trackName : "", HudRaceLengthText(timeLimitTicks, extraLaps)};
}

float HudCaptionAlpha(int32_t tick)
{
    double seconds = (double)tick * TickSeconds;
    if (seconds >= CaptionSeconds)
        return 0.0f;
    // Fully opaque for the first two seconds, then fading through the third: 2.5 s gives 0.5.
    // Negative ticks are held at 1.
    return (float)std::clamp(CaptionSeconds - seconds, 0.0, 1.0);
}

void FormatRaceLength(char* buffer)
{
    std::string text = HudRaceLengthText(RaceLength.timeLimitTicks, RaceLength.extraLaps);
    // The caller's buffer must hold 64 bytes; longer text is cut and still terminated.
    snprintf(buffer, 64, "%s", text.c_str());
}

int HudResultsShown(const StandingsState& rows, const HudRiders& riders)
{
    return rows.count > 0 && riders.finished(rows.rows[0].slot);
}

std::vector<HudResultsRow> HudResultsRows(const StandingsState& rows, int final, const HudRiders& riders,
                                          int (*lapOf)(int gates), int (*bestLap)(int slot, float* seconds))
{
    std::vector<HudResultsRow> out;
    if (!HudResultsShown(rows, riders))
        return out;
    int count = std::min(rows.count, RaceSlotCount);
    for (int r = 0; r < count; ++r) {
        const StandingsRow& row = rows.rows[r];
        // Until the results are final, riders still on the track are left out, but r keeps
        // counting them, so the printed positions hold.
        if (!final && !riders.finished(row.slot))
            continue;
        float seconds = 0;
        int lap = bestLap(row.slot, &seconds);
        int ms = (int)(seconds * 1000.0f);
        // The gap is negative for a rider behind, so the sign is turned. The leader's then comes
        // out negative, and the max below prints it as zero.
        int32_t behind = -HudGapTicks(rows, r, riders);
        HudResultsRow line;
        line.row = r;
        line.position = StringPrintf(HudTextBound, "%d", r + 1);
        line.number = StringPrintf(HudTextBound, "%3s", riders.number(row.slot));
        line.lap = StringPrintf(HudTextBound, "L%d", lapOf(row.gatesPassed));
        line.gap = StringPrintf(HudTextBound, "%7.3f", (double)std::max(behind, 0) * TickSeconds);
        line.bestLap = StringPrintf(HudTextBound, "%d:%02d.%03d", ms / 60000, ms / 1000 % 60, ms % 1000);
        line.bestLapNumber = StringPrintf(HudTextBound, "(%d)", lap);
        out.push_back(line);
    }
    return out;
}

std::string HudPenaltyLine(const char* number, int lapsLost, float addedSeconds)
{
    std::string line = StringPrintf(HudTextBound, "%3s penalized ", number);
    if (lapsLost > 0)
        line += StringPrintf(HudTextBound, "%d %s ", lapsLost, lapsLost == 1 ? "lap" : "laps");
    return line + StringPrintf(HudTextBound, "%.2f seconds for cutting track", (double)addedSeconds);
}

std::string HudTotalTimeLine(int32_t ticks)
{
    long long ms = (long long)((double)std::max(ticks, 0) * TickSeconds * 1000.0);
    return StringPrintf(HudTextBound, "Total Race Time: %d:%02d.%03d", (int)(ms / 60000), (int)(ms / 1000 % 60),
                        (int)(ms % 1000));
}

std::string HudFpsLine(double longestFrameSeconds)
{
    // The longest frame gives the lowest rate. Zero is kept out of the division, and the cap keeps
    // the cast to int in range.
    double fps = longestFrameSeconds > 0.0 ? std::min(1.0 / longestFrameSeconds, FpsCap) : 0.0;
    return StringPrintf(HudTextBound, "FPS - %d", (int)fps);
}

int HudTicksToMilliseconds(int64_t ticks)
{
    double ms = (double)ticks * TickSeconds * 1000.0;
    // Clamped while still a double, because casting a value outside int's range is undefined.
    return (int)std::clamp(ms, (double)INT_MIN, (double)INT_MAX);
}

std::string HudPingLine(int32_t pingTicks, uint32_t serverTick, int32_t tick)
{
    // Widened before subtracting: server tick 100 against local 103 must give -3, where 32-bit
    // unsigned arithmetic would wrap to a huge number.
    return StringPrintf(HudTextBound, "Ping - %dms (%dms offset)", HudTicksToMilliseconds(pingTicks),
                  HudTicksToMilliseconds((int64_t)serverTick - tick));
}

const char* HudNameTag(int viewedSlot)
{
    const NetConnectionState& c = NetConnection;
    // The range test must come before the name is read, since the slot indexes the riders array.
    if (c.socket == -1 || viewedSlot == c.ownSlot || viewedSlot < 0 || viewedSlot >= RaceSlotCount)
        return nullptr;
    const char* name = c.riders[viewedSlot].name;
    return name && name[0] ? name : nullptr;
}

std::string HudOwnPingLine()
{
    const NetConnectionState& c = NetConnection;
    if (c.socket == -1 || c.ownSlot < 0 || c.ownSlot >= RaceSlotCount)
        return {};
    return HudPingLine(RiderHistory[c.ownSlot].ping, c.serverTick, RaceClock.tick);
}

int HudRenderMaxima[HudRenderStatLines];

std::string HudTimeLine(int32_t tick, int32_t dropTick)
{
    // Before the gate drops the difference is negative, and the clock stays at 0:00.0.
    int tenths = (int)(std::max((double)(tick - dropTick) * TickSeconds, 0.0) * 10.0);
    return StringPrintf(HudTextBound, "Time - %d:%02d.%d ", tenths / 600, tenths / 10 % 60, tenths % 10);
}
