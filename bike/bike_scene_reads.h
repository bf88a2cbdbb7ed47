// What the bikes' part of the race scene reads from the network and the
// race loop. The history is defined in bike/bike_scene_reads.cpp and
// written by the network client, the off-course test beside the lap records
// (bike/rider_off_course.cpp); tests set the fields they need.
#pragma once

#include "bike/bike_state.h"
#include "track/race_values.h"

#include <cstdint>

struct Bike;

// A second of states.
constexpr int RiderHistoryLength = TicksPerSecond;

// Per rider slot: the last states received, with their race ticks (-1 an
// empty entry), the newest entry, the race tick of the slot's latest
// update (0 for none) and its ping in ticks.
struct RiderHistorySlot {
    uint8_t frames[RiderHistoryLength][BikeStateBytes];
    int32_t ticks[RiderHistoryLength];
    int32_t head;
    uint32_t updateTick;
    int32_t ping;
};
extern RiderHistorySlot RiderHistory[RaceSlotCount];

// 1 when the bike has fallen too far behind its next gate to be racing,
// and always once it has finished.
int RiderOffCourse(const Bike* bike);
