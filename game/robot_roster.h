// The 80 robot riders race start draws from, and their shuffled order.
#pragma once

#include <cstdint>

constexpr int RobotRosterCount = 80;

// A null texture is the model's default.
struct RobotRider {
    const char* number;       // "20" to "99"
    const char* personality;  // the auto pilot's
    const char* model;        // may be a legacy name
    const char* gear;
    const char* helmet;
    const char* graphics;
    const char* wheels;
};
extern const RobotRider RobotRoster[RobotRosterCount];

// Seeds the generator with seed and shuffles order (79 swaps, each with a
// lower entry, so the result is one cycle over all 80).
void RobotOrderShuffle(uint32_t seed, int32_t order[RobotRosterCount]);

// The next draw as the gate drop, 13 to 15 s after race start, in ticks.
int32_t RobotDropTickDraw();
