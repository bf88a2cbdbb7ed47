// The MT19937 generator: the seeding and the next tempered word.
#include "common/random.h"

Mt19937State RandomState;

void RandomSeed(uint32_t seed)
{
    uint32_t* w = RandomState.words;
    w[0] = seed;
    for (uint32_t i = 1; i < 624; ++i)
        w[i] = 1812433253u * (w[i - 1] ^ (w[i - 1] >> 30)) + i;
    RandomState.index = 624;
}

// One state word is regenerated per call; word i + 397 is already new
// exactly when it precedes i, which matches regenerating all 624 at once.
uint32_t RandomNext()
{
    if (RandomState.index > 623 || RandomState.index < 0)
        RandomState.index = 0;
    uint32_t* w = RandomState.words;
    int i = RandomState.index;
    uint32_t y = (w[i] & 0x80000000u) | (w[(i + 1) % 624] & 0x7FFFFFFFu);
    w[i] = w[(i + 397) % 624] ^ (y >> 1) ^ ((y & 1) ? 0x9908B0DFu : 0u);
    RandomState.index = i + 1;

    y = w[i];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}
