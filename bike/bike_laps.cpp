// A bike's gate crossings turned into laps: the lap it is on, its lap times
// and whether it has finished.
#include "bike/bike_laps.h"

#include "bike/bike.h"
#include "track/race_values.h"
#include "track/timing_gates.h"

namespace {

// Without timing gates (or a repeating lap) there are no laps.
bool BikeLapsCounted() { return TimingGates.checkpointCount > 0 && TimingGates.normalLapCount > 0; }

// The crossing that ended the last completed lap, or 0 before lap 1 ends.
int BikeLastLapLine(const Bike* bike)
{
    int f = TimingGates.firstLapCount, n = TimingGates.normalLapCount;
    int c = bike->gateCount;
    if (!BikeLapsCounted() || c < f)
        return 0;
    return f + n * ((c - f) / n) - 1;
}

// The crossing that ends lap n (at least 1).
int BikeLapEnd(int lap) { return TimingGates.firstLapCount + (lap - 1) * TimingGates.normalLapCount - 1; }

} // namespace

int BikeGateCount(const Bike* bike) { return bike->gateCount; }

int32_t BikeGateTick(const Bike* bike, int i)
{
    const void* entry = DynArrayAt(&bike->gateLog, i);
    return entry ? *(const int32_t*)entry : -1;
}

void BikeLogGateTime(Bike* bike, int i, int32_t tick)
{
    if (i < 0 || i > BikeGateLogMax)
        return;
    const int32_t missing = -1;
    while (bike->gateLog.count <= i)
        if (!VoskArrayAppend(&bike->gateLog, &missing))
            return;
    *(int32_t*)DynArrayAt(&bike->gateLog, i) = tick;
}

void BikeSetGateCount(Bike* bike, int n)
{
    if (n < 0)
        n = 0;
    if (n < bike->gateCount)
        bike->finished = 0;
    if (bike->gateLog.count > n)
        bike->gateLog.count = n;
    bike->gateCount = n;
    bike->downLatch = 0;
}

int BikeCurrentLap(const Bike* bike)
{
    int f = TimingGates.firstLapCount, c = bike->gateCount;
    if (!BikeLapsCounted() || c < f)
        return 0;
    return (c - f) / TimingGates.normalLapCount + 1;
}

int BikeGatesIntoLap(const Bike* bike)
{
    if (!BikeLapsCounted())
        return 0;
    int c = bike->gateCount;
    return c < TimingGates.firstLapCount ? c : c - BikeLastLapLine(bike);
}

float BikeLapTime(const Bike* bike, int n)
{
    if (!BikeLapsCounted())
        return 0.0f;
    if (n < 0)
        n = BikeCurrentLap(bike);
    if (n < 1 || n > BikeCurrentLap(bike))
        return 0.0f;
    int32_t start = n == 1 ? RaceClock.startTick : BikeGateTick(bike, BikeLapEnd(n - 1));
    int32_t end = BikeGateTick(bike, BikeLapEnd(n));
    // A crossing whose tick never came leaves the lap unknown.
    if (end == -1 || start == -1)
        return 0.0f;
    return (float)((double)end - (double)start) * (1.0f / TicksPerSecond);
}

int BikeFinished(Bike* bike)
{
    if (bike->finished)
        return 1;
    int f = TimingGates.firstLapCount, n = TimingGates.normalLapCount;
    int last = RaceClock.laps == 0 ? 0 : (RaceClock.laps - 1) * n + f - 1;
    if (Standings.count < 1)
        return 0;
    const StandingsRow& leader = Standings.rows[0];
    if (leader.gatesPassed <= last || leader.slot < 0 || leader.slot >= RaceSlotCount || !RaceSlots[leader.slot].bike)
        return 0;
    int32_t leaderTick = BikeGateTick(RaceSlots[leader.slot].bike, last);
    if (leaderTick == -1)
        return 0;
    if (BikeGateTick(bike, BikeLastLapLine(bike)) < leaderTick)
        return 0;
    bike->finished = 1;
    return 1;
}
