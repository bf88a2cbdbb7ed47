// Packed states as demo tests compare them: a bike's frame now, a field of
// it, and a replayed bike's position against the frame it was posed from.
#pragma once

#include "bike/bike_state.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

using DemoFrame = std::array<uint8_t, BikeStateBytes>;

inline DemoFrame Packed(const Bike* bike)
{
    DemoFrame frame;
    BikeStatePack(bike, frame.data());
    return frame;
}

inline uint32_t FrameField(const uint8_t* bytes, int count)
{
    uint32_t n = 0;
    for (int i = 0; i < count; i++)
        n |= (uint32_t)bytes[i] << (8 * i);
    return n;
}

// Within two steps of the 24-bit position fields.
inline void ExpectPosedAt(const Bike* bike, const uint8_t* recorded)
{
    DemoFrame now = Packed(bike);
    for (int k = 0; k < 3; k++)
        EXPECT_NEAR((double)FrameField(now.data() + 3 * k, 3), (double)FrameField(recorded + 3 * k, 3), 2.0)
            << "axis " << k;
}
