#include "net/net_bounds.h"

#include "bike/net_connection.h"
#include "game/race_lineup.h"
#include "track/race_values.h"

#include <algorithm>

int64_t NetTickNow()
{
    const NetConnectionState& c = NetConnection;
    // Before the race's first clock there is no now to lie beyond.
    if (c.serverTickReceived == 0)
        return NetTickMax;
    return std::max<int64_t>(RaceClock.tick, c.serverTick);
}

int NetTrackInfoFits(const NetServerDatagram& d)
{
    // Past int's range the casts come out negative, which is no length.
    return RaceLengthAcceptable((int32_t)d.timeLimit, (int32_t)d.extraLaps) && d.dropTick <= NetTickMax;
}

int NetServerTickFits(uint32_t tick) { return tick <= NetTickMax; }

int NetTickFits(uint32_t tick, int64_t now) { return tick <= NetTickMax && (int64_t)tick <= now + NetTickAhead; }

int NetEchoFits(uint32_t echo)
{
    int64_t age = (int64_t)RaceClock.tick - echo;
    return echo != 0 && age >= 0 && age <= NetTickAhead;
}
