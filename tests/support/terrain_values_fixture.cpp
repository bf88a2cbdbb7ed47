// The game loop's values the terrain reads, as the tests see them.
#include "terrain/terrain_values.h"

float TerrainLodThreshold = 0.0025f;
int GroundTextureSize = 128;
int GroundTextureMinLevel = 1;
TrackNameRecord TrackName;
