// The ranges in which the numbers of a track's terrain files keep the
// physics sound: heights and spacing of "terrain.hf", the tile physics of
// "tileinfo", and the reach of positions the other track files give.
#pragma once

#include "terrain/terrain.h"

// Heights well beyond any real ground, where a float still resolves a
// millimetre step of the bike; 1e38 overflows ODE's normals.
constexpr float TerrainHeightLimit = 50000.0f;
// A cell of a quarter foot keeps a bike's contacts to a few dozen cells
// (0.001 froze the race start); 64 feet makes a field of 100 miles.
constexpr float TerrainSpacingMin = 0.25f;
constexpr float TerrainSpacingMax = 64.0f;
// Positions (start places, checkpoints) stay within twice the widest field.
constexpr float TrackCoordinateLimit =
    2.0f * TerrainSpacingMax * (float)TerrainCellsPerSideFor(TerrainSizeExponentMax);

// Tile physics, a few times the shipped tiles' values (friction up to
// 1.15, rolling resistance up to 46, roost counts up to 18).
constexpr float TileFrictionMax = 4.0f;
constexpr float TileRollResistMax = 200.0f;
constexpr float TileSpeedMax = 10000.0f;
constexpr float TileRoostCountMax = 256.0f;
constexpr float TileRoostValueLimit = 10000.0f;
constexpr float TileErosionLimit = 1000.0f;
