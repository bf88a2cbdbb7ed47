// The race's clock, rider slots and standings, written by the race loop
// (defined in track/race_values.cpp); the statue hit ticks, the scene, lap
// timing and the bike's contact and crash code read them.
#pragma once

#include "track/race_slots.h"

#include <cstdint>

struct Bike;

struct RaceClockState {
    int32_t tick;               // race ticks; 0 at race start, may follow the server
    int32_t startTick;          // the tick at which the starting gate drops
    int32_t startSequenceTick;  // 640 after race start; the start flagger's base
    int32_t laps;               // 0 when the race has none
    int32_t halfwayLap;         // (laps + 1) / 2
};
extern RaceClockState RaceClock;

constexpr int TicksPerSecond = 128;  // race ticks; TickSeconds is one of them

// Who drives a slot's bike.
enum SlotController : int32_t {
    SlotLocal = 0,
    SlotRemote = 1,  // remote or replayed
    SlotRobot = 2,
};
struct RaceSlot {
    Bike* bike;  // null when the slot is empty
    int32_t controller;
};
extern RaceSlot RaceSlots[RaceSlotCount];

struct StandingsRow {
    int32_t slot;
    int32_t gatesPassed;
    int32_t lastGateTick;
};
// The leader first.
struct StandingsState {
    StandingsRow rows[RaceSlotCount];
    int32_t count;
};
extern StandingsState Standings;
