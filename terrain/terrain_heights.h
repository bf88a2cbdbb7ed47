// Ground heights of many points at once, for callers with a batch of
// scattered points (falling roost): memory is asked for the samples of the
// points ahead while each one is worked out.
#pragma once

struct Terrain;

// out[k] = TerrainHeightAt(terrain, x[k], z[k]) for k below n.
void TerrainHeightsAt(const Terrain* terrain, int n, const float* x, const float* z, double* out);
