// Height changes and the shading that follows them.
#pragma once

struct Terrain;

// The half-scale RGB light of sample (column, row), clamped to the field,
// from its normal, the sun of Lighting and the shadow map.
void TerrainShadeVertex(const Terrain* terrain, int column, int row, unsigned char out[3]);
// Raises (amount > 0) or lowers the ground around world (x, z) by amount
// feet at the centre, fading smoothly to nothing at radius; reshades and
// marks what changed. A locked terrain keeps its heights but still bumps
// its version.
void TerrainDeform(Terrain* terrain, float x, float z, float radius, float amount);
// Reshades samples [x0, x1] x [z0, z1] (clamped) and marks their ground.
void TerrainReshade(Terrain* terrain, int x0, int z0, int x1, int z1);
