// The small flat track "testflat" that tests load: level ground at one
// height with a square dirt loop on grass. World feet, x east, z south.
#pragma once

#include "tools/ravorireve_layout.h"

constexpr int FlatTrackSizeExponent = 7;  // 257 x 257 samples
constexpr float FlatTrackSpacing = 2.0f;
constexpr float FlatTrackExtent = 512.0f;
constexpr float FlatTrackHeight = 5.0f;   // the ground's height everywhere
// The loop: the centreline of a square ridden anticlockwise seen from
// above, from its start line in the middle of the west side, facing -z.
constexpr LayoutPoint FlatTrackLoopMin = {128, 128};
constexpr LayoutPoint FlatTrackLoopMax = {384, 384};
constexpr float FlatTrackHalfWidth = 16.0f;
constexpr LayoutPoint FlatTrackStart = {128, 256};
