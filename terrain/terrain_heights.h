// Ground heights of many points at once, for callers with a batch of
// scattered points (falling roost): four at a time where they lie inside
// the field.
#pragma once

struct Terrain;

// out[k] = TerrainHeightAt(terrain, x[k], z[k]) for k below n.
void TerrainHeightsAt(const Terrain* terrain, int n, const float* x, const float* z, double* out);
