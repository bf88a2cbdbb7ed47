/*
 * Copies the start values out of the shared connection before the test's hook runs, so later
 * changes to the connection do not show in the record.
 */
#include "tests/net/race_launch_seam.h"

#include "net/net_handlers.h"

#include <algorithm>

RaceLaunchRecord RaceLaunchSeen;
void (*RaceLaunchThen)();

void NetRaceLaunch()
{
    const NetConnectionState& c = NetConnection;
    RaceLaunchRecord& seen = RaceLaunchSeen;
    seen.calls++;
    std::copy(c.lineup, c.lineup + RaceSlotCount, seen.lineup);
    seen.timeLimit = c.timeLimit;
    seen.extraLaps = c.extraLaps;
    seen.dropTick = c.dropTick;
    seen.ownRacePlace = c.ownRacePlace;
    if (RaceLaunchThen)
        RaceLaunchThen();
}
