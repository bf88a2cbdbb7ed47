// The scripted race the shipped demo is recorded from: a local rider in
// slot 0 who waits for the gate, then opens the throttle and steers for
// the next checkpoint of the lap lists, against robots. Run by the data
// generator without a window, and by the tests that replay it.
#pragma once

#include "track/race_slots.h"

#include <cstdint>

struct Bike;

// Which lap-list entry the rider heads for; his own count, so the script
// steers the same whether or not the race logs his crossings.
struct DemoScriptRider {
    int entry;
};

// This tick's throttle and steering for the bike.
void DemoScriptRide(DemoScriptRider* script, Bike* bike);
// The scripted race's lineup: the local rider in slot 0, robots after him.
void DemoScriptLineup(int32_t lineup[RaceSlotCount], int robots);
// On the track the "Track" choice names: the scripted rider and robots in
// the slots after him, recorded to "@demos/default.zqdemo" for ticks race
// ticks after race start's frame set 0 and closed. 1 when it was recorded.
int DemoScriptRace(int robots, int32_t ticks);
