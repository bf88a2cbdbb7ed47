// The net tests' NetRaceLaunch: the server's race start is recorded, not
// run, and the test's own start (bikes into slots) runs in its place.
#pragma once

#include "bike/net_connection.h"

#include <cstdint>

struct RaceLaunchRecord {
    int calls;
    int lineup[RaceSlotCount];  // NetConnection's lineup as race start got it
    uint32_t timeLimit;
    uint32_t extraLaps;
    uint32_t dropTick;
    int ownRacePlace;
};
extern RaceLaunchRecord RaceLaunchSeen;
// Run by each launch after it is recorded; null for none.
extern void (*RaceLaunchThen)();
