// The small flat track "testflat" that tests load: level ground at one
// height with a square dirt loop on grass, four gates, four start places.
// World feet, x east, z south.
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
constexpr float FlatTrackCornerRadius = 30.0f;  // of the line ridden round each corner
constexpr int FlatTrackStartPlaces = 4;
constexpr float FlatTrackPlaceSpacing = 6.0f;    // across the track, behind the start line
constexpr float FlatTrackGateRadius = FlatTrackHalfWidth + 6;

// The gates in riding order: the middles of the north, east and south
// sides, then the start line, which is the lap line.
constexpr LayoutPoint FlatTrackGates[] = {{256, 128}, {384, 256}, {256, 384}, FlatTrackStart};

// The line ridden from the start line, rounds times round the loop with
// its corners rounded, points at most a foot apart.
std::vector<LayoutPathPoint> FlatTrackLapPath(int rounds);
