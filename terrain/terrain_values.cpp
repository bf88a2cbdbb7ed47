// The terrain's tunings at their defaults; no track yet.
#include "terrain/terrain_values.h"

float TerrainLodThreshold = 0.0025f;
int GroundTextureSize = 128;
int GroundTextureMinLevel = 1;
TrackNameRecord TrackName;
