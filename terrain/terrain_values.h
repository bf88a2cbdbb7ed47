// Values the game sets and the terrain and track load read. Defined by
// game/terrain_values.cpp, whose definitions the tests link too.
#pragma once

// Level-of-detail threshold copied into the terrain at load (0.0025).
extern float TerrainLodThreshold;
// Texels per ground texture edge, 32 to 1024 (128).
extern int GroundTextureSize;
// Finest ground-texture window level in use, 0 to 10 (1).
extern int GroundTextureMinLevel;

// The loaded track: its folder (set by race start before the load) and its
// display name; both null when none.
struct TrackNameRecord {
    char* folder;
    char* display;
};
extern TrackNameRecord TrackName;
