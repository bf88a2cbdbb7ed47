// The running order, a timed race's length, and the final classification
// with its cut penalties, written to "results.txt".
#include "game/race_results.h"

#include "bike/bike_laps.h"
#include "bike/bike_scene_reads.h"
#include "bike/net_connection.h"
#include "bike/physics_world.h"
#include "common/heap_sort.h"
#include "game/points_series.h"
#include "game/race_outcome.h"
#include "track/timing_gates.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

// The warming-up rider's gates neither set the others' pace nor hold the
// results back.
bool WarmUpRider(int slot) { return NetWarmingUp() && RaceSlots[slot].controller == SlotLocal; }

// A server's rider not heard from for a second has left the race. The
// race tick jumps to the server's at the race's first clock, before any
// rider's state can have come: the silence of one not heard from yet
// counts from there, or a watcher's results would be final at once.
bool RemoteSilent(int slot)
{
    if (!NetOnline() || slot == NetConnection.ownSlot)
        return false;
    int64_t heard = std::max<int64_t>(RiderHistory[slot].updateTick, NetConnection.firstServerTick);
    return (double)((int64_t)RaceClock.tick - heard) * TickSeconds >= 1.0;
}

bool RowDone(const StandingsRow& row)
{
    return BikeFinished(RaceSlots[row.slot].bike) || RemoteSilent(row.slot) || WarmUpRider(row.slot);
}

// One row per slot with a bike, in slot order.
void StandingsBuild(StandingsState* table)
{
    table->count = 0;
    for (int slot = 0; slot < RaceSlotCount; ++slot) {
        const Bike* bike = RaceSlots[slot].bike;
        if (!bike)
            continue;
        int gates = BikeGateCount(bike);
        table->rows[table->count++] = {slot, gates, gates > 0 ? BikeGateTick(bike, gates - 1) : 0};
    }
}

void StandingsSort(StandingsState* table)
{
    HeapSort(table->rows, table->count, (int)sizeof(StandingsRow), CompareClassification);
}

// The tick of crossing i, with the race's tick 0 before the first.
int32_t StretchTick(const Bike* bike, int i) { return i < 0 ? 0 : BikeGateTick(bike, i); }

// 1 when both ends and every crossing between them have ticks; *ticks
// gets the time from a to b.
int StretchTime(const Bike* bike, int a, int b, int64_t* ticks)
{
    int32_t start = StretchTick(bike, a), end = BikeGateTick(bike, b);
    if (start < 0 || end < 0)
        return 0;
    for (int i = a + 1; i < b; ++i)
        if (BikeGateTick(bike, i) < 0)
            return 0;
    *ticks = (int64_t)end - start;
    return 1;
}

// A timed race decides its halfway lap and its length as the time passes.
void RaceLengthDecide()
{
    const StandingsRow& leader = Standings.rows[0];
    int32_t limit = RaceLength.timeLimitTicks, extra = RaceLength.extraLaps;
    if (RaceClock.halfwayLap == RaceLapsUndecided && RaceClock.tick >= limit / 2)
        RaceClock.halfwayLap = RaceLapOf(leader.gatesPassed) + 1;
    if (RaceClock.tick < limit)
        return;
    if (RaceClock.laps == RaceLapsUndecided) {
        RaceClock.laps = RaceLapOf(leader.gatesPassed) + extra + 1;
        return;
    }
    // The lap line that ended the leader's last timed lap: crossed before
    // the time ran out but learnt of only now, it adds a lap.
    int line = RaceClock.laps == extra ? 0
                                       : (RaceClock.laps - extra - 1) * TimingGates.normalLapCount +
                                             TimingGates.firstLapCount - 1;
    for (int r = 0; r < Standings.count; ++r) {
        int32_t tick = BikeGateTick(RaceSlots[Standings.rows[r].slot].bike, line);
        if (tick > 0 && tick < limit) {
            RaceClock.laps++;
            return;
        }
    }
}

// Whole best laps of penalty cost laps; what remains is time.
void FinalRowPenalise(StandingsRow* row)
{
    const Bike* bike = RaceSlots[row->slot].bike;
    int64_t penalty = RaceCutPenalty(bike);
    int best = RaceBestLap(bike);
    int f = TimingGates.firstLapCount, l = TimingGates.normalLapCount;
    if (best > 1) {
        int64_t lapTicks = (int64_t)BikeGateTick(bike, (best - 1) * l + f - 1) - BikeGateTick(bike, (best - 2) * l + f - 1);
        // A lap of no length (a missing tick) takes no laps away.
        while (lapTicks > 0 && penalty > lapTicks && row->gatesPassed - l > f) {
            penalty -= lapTicks;
            row->gatesPassed -= l;
        }
    }
    int64_t last = row->lastGateTick + penalty;
    row->lastGateTick = (int32_t)(last > INT32_MAX ? INT32_MAX : last);
}

} // namespace

int RaceLapOf(int gates)
{
    int f = TimingGates.firstLapCount, l = TimingGates.normalLapCount;
    if (gates < f || l <= 0)
        return 0;
    return (gates - f) / l + 1;
}

int CompareClassification(const void* a, const void* b)
{
    const StandingsRow& x = *(const StandingsRow*)a;
    const StandingsRow& y = *(const StandingsRow*)b;
    if (x.gatesPassed != y.gatesPassed)
        return y.gatesPassed > x.gatesPassed ? 1 : -1;
    if (x.lastGateTick != y.lastGateTick)
        return x.lastGateTick > y.lastGateTick ? 1 : -1;
    return x.slot - y.slot;
}

int32_t MeanSegmentTime(const Bike*, int from, int to)
{
    int f = TimingGates.firstLapCount, l = TimingGates.normalLapCount;
    int64_t sum = 0, count = 0, ticks;
    for (int r = 0; r < Standings.count; ++r) {
        int slot = Standings.rows[r].slot;
        const Bike* rider = RaceSlots[slot].bike;
        if (!rider || WarmUpRider(slot))
            continue;
        if (from < f) {
            if (StretchTime(rider, from, to, &ticks) && ticks >= 0) {
                sum += ticks;
                count++;
            }
            continue;
        }
        if (l <= 0)
            continue;
        // The same stretch on every normal lap the rider rode.
        int n = BikeGateCount(rider);
        int64_t lapSum = 0, lapCount = 0;
        for (int a = f + (from - f) % l, b = a + (to - from); b < n; a += l, b += l)
            if (StretchTime(rider, a, b, &ticks) && ticks >= 0) {
                lapSum += ticks;
                lapCount++;
            }
        if (lapCount > 0) {
            sum += lapSum / lapCount;
            count++;
        }
    }
    return count > 0 ? (int32_t)(sum / count) : (int32_t)(60.0 / TickSeconds);
}

int32_t RaceCutPenalty(const Bike* bike)
{
    const int32_t grace = (int32_t)(1.0 / TickSeconds);
    int64_t prev = 0, penalty = 0;
    int missed = 0, n = BikeGateCount(bike);
    for (int i = 0; i < n; ++i) {
        int32_t tick = BikeGateTick(bike, i);
        if (tick == -1) {
            missed++;
            continue;
        }
        if (missed > 0) {
            int64_t mean = (int64_t)MeanSegmentTime(bike, i - missed - 1, i) + grace;
            if (tick - prev < mean)
                penalty += mean - (tick - prev);
            missed = 0;
        }
        prev = tick;
    }
    return (int32_t)(penalty > INT32_MAX ? INT32_MAX : penalty);
}

int RaceBestLap(const Bike* bike)
{
    int laps = BikeCurrentLap(bike);
    if (laps <= 1)
        return 0;
    int best = 2;
    for (int j = 3; j <= laps; ++j) {
        float bestTime = BikeLapTime(bike, best), time = BikeLapTime(bike, j);
        if (bestTime == 0.0f || (time != 0.0f && time < bestTime))
            best = j;
    }
    return best;
}

void UpdateRaceResults()
{
    if (ResultsFinal == 1)
        return;
    StandingsBuild(&Standings);
    StandingsSort(&Standings);
    if (Standings.count > 0)
        RaceLengthDecide();

    for (int r = 0; r < Standings.count; ++r)
        if (!RowDone(Standings.rows[r]))
            return;

    StandingsBuild(&FinalStandings);
    for (int r = 0; r < FinalStandings.count; ++r)
        FinalRowPenalise(&FinalStandings.rows[r]);
    StandingsSort(&FinalStandings);
    if (FinalStandings.count > 0 && BikeFinished(RaceSlots[FinalStandings.rows[0].slot].bike))
        RaceResultsWrite("@results.txt");
    ResultsFinal = 1;
    SeriesRecordEvent();
}
