// "results.txt": the race's settings, a line per finished rider, then each
// finisher's crossing times, a line per lap. Lines end in "\r\n".
#include "game/race_results.h"

#include "bike/bike_laps.h"
#include "bike/bike_setup.h"
#include "bike/physics_world.h"
#include "common/data_file.h"
#include "game/race_outcome.h"
#include "terrain/terrain_values.h"

#include <ctime>

namespace {

// 83456 ms prints as "  1:23.456"; minutes run on past 59, as there is no hour field.
void ResultsTimePrint(DataFile* file, int ms)
{
    DataFilePrintf(file, "%3d:%02d.%03d", ms / 1000 / 60, ms / 1000 % 60, ms % 1000);
}

void ResultsRowPrint(DataFile* file, const StandingsRow& row)
{
    Bike* bike = RaceSlots[row.slot].bike;
    DataFilePrintf(file, "%4s | %12s | %4d | ", BikeNumber(bike), BikeModelName(bike), RaceLapOf(row.gatesPassed));
    // From the gate drop to the last gate, with any time penalty, as the row comes from
    // FinalStandings.
    float seconds = (float)(row.lastGateTick - RaceClock.startTick) * (float)TickSeconds;
    ResultsTimePrint(file, (int)(seconds * 1000.0));
    int best = RaceBestLap(bike);
    DataFilePrintf(file, " | %4d | ", best);
    // Lap 0 means no timed lap, and its time is written as zero without asking for one.
    ResultsTimePrint(file, best == 0 ? 0 : (int)(BikeLapTime(bike, best) * 1000.0));
    DataFilePuts(file, "\r\n");
}

void ResultsCrossingsPrint(DataFile* file, const Bike* bike)
{
    int n = BikeGateCount(bike);
    DataFilePrintf(file, "\r\n%d\r\n", n);
    for (int i = 0; i < n; ++i) {
        int32_t tick = BikeGateTick(bike, i);
        // A missed gate keeps its column as -1, so the position in the list still tells which gate
        // it was.
        if (tick == -1)
            DataFilePrintf(file, "%8d", -1);
        else
            DataFilePrintf(file, "%8.3f", (tick - RaceClock.startTick) * TickSeconds);
        // Breaks after the crossing that completes a lap. With 3 gates in the first lap and 4 in
        // the others, that is after crossings 2 and 6, counted from 0. The last crossing ends its
        // line even in an unfinished lap.
        DataFilePuts(file, i == n - 1 || RaceLapOf(i) != RaceLapOf(i + 1) ? "\r\n" : " ");
    }
}

} // namespace

int RaceResultsWrite(const char* nameOrPath)
{
    DataFile* file = DataFileCreateReplacing(nameOrPath);
    if (!file)
        return 0;
    DataFilePrintf(file, "Time=%.2f|Laps=%d|Track=%s|Date=%ld\r\n", RaceLength.timeLimitTicks * TickSeconds,
                   RaceLength.extraLaps, TrackName.folder ? TrackName.folder : "", (long)time(nullptr));
    DataFilePrintf(file, "%4s | %12s | %4s | %10s | %4s | %10s\r\n", "No.", "Bike", "Laps", "Total Time", "BLap",
                   "Best Time");
    for (int r = 0; r < FinalStandings.count; ++r)
        if (BikeFinished(RaceSlots[FinalStandings.rows[r].slot].bike))
            ResultsRowPrint(file, FinalStandings.rows[r]);
    // Same order and same test as the rows above, so the blocks match them one for one.
    for (int r = 0; r < FinalStandings.count; ++r) {
        Bike* bike = RaceSlots[FinalStandings.rows[r].slot].bike;
        if (BikeFinished(bike))
            ResultsCrossingsPrint(file, bike);
    }
    // Failure here is passed on to the caller as the result.
    return DataFileCommit(file);
}
