// The ground of "ravorireve" worked out from its layout: heights, the
// tile of every cell, the sun's shadows, and where the track runs.
#pragma once

#include <cstdint>
#include <vector>

struct RavorireveGround {
    int samples = 0;                  // S per side
    int cells = 0;                    // N per side
    std::vector<float> heights;       // S * S, feet
    std::vector<uint8_t> tiles;       // N * N tile indices
    std::vector<uint8_t> shadows;     // S * S, 0 lit to 255 shadowed
    std::vector<float> trackDistance; // S * S: feet beyond the track's edge, <= 0 on it
};

// sunDirection points towards the sun (any length).
RavorireveGround RavorireveGroundMake(const float sunDirection[3]);
