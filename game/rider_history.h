// The rider history (RiderHistory, bike/bike_scene_reads.h): each slot's
// last 128 packed states with their race ticks, and the state of a slot at
// any tick, blended between the two stored states around it. Filled by the
// network client; read in warm-up and by online demo recording.
#pragma once

#include "bike/bike_scene_reads.h"
#include "bike/bike_state.h"

#include <cstdint>

// Warm-up riders are shown, and online demos recorded, this many ticks
// behind the race: the oldest a full history holds.
constexpr int32_t RiderHistoryDelay = RiderHistoryLength - 1;

// Stores state as the slot's newest entry. Callers skip a tick equal to the
// newest entry's.
void RiderHistoryAppend(int slot, int32_t tick, const uint8_t state[BikeStateBytes]);
// Every slot empty: head 0, every tick -1. The stored bytes, the update
// ticks and the pings stay.
void RiderHistoryClear();
// The slot's state at race tick T: a stored state, a blend of the two
// around T, the newest one for T beyond it (no extrapolation), or the live
// state (BikeStatePack of the slot's bike, zeros without one) when the
// history holds nothing older than T.
void RiderHistoryStateAt(int slot, uint8_t out[BikeStateBytes], int32_t T);
// Ticks since the slot's latest update, signed and modular like the
// server's counter: an update stamped ahead of our tick is fresh, not four
// billion ticks old.
int32_t RiderHistoryUpdateAge(int slot);
// The state the fraction t of the way from a (older) to b (newer); t = 0
// gives a. out may be a or b.
void InterpolatePackedState(uint8_t out[BikeStateBytes], const uint8_t a[BikeStateBytes], const uint8_t b[BikeStateBytes], float t);
