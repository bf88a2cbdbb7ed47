// The one MT19937 generator, seeded at race start.
#pragma once

#include <cstdint>

struct Mt19937State {
    int32_t index;  // 624 or more: regenerate
    uint32_t words[624];
};
extern Mt19937State RandomState;

void RandomSeed(uint32_t seed);
uint32_t RandomNext();
