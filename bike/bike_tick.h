// The race tick as the bike step reads it. Online the tick follows the
// server's unsigned counter and may be negative here, so every modulus is
// taken in its non-negative form.
#pragma once

#include "track/race_values.h"

inline int BikeTickMod(int tick, int modulus)
{
    int r = tick % modulus;
    return r < 0 ? r + modulus : r;
}
