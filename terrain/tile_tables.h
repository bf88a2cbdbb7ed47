// One tile's entries of the terrain's per-tile tables, gathered while a
// tile file is read, and their defaults.
#pragma once

#include "terrain/terrain.h"

struct TileFrictionPoint {
    float value;
    float speed;  // 0 ends the list
};
struct TileRollResistPoint {
    float atNoDepth;
    float atFullDepth;
    float speed;  // 0 ends the list
};

struct GroundTile {
    unsigned int texture;
    unsigned char* image;
    int imageWidth;
    int imageHeight;
    TileFrictionPoint friction[TerrainFrictionPoints];
    TileRollResistPoint rollResist[TerrainRollResistPoints];
    RoostType roost[TerrainRoostTypes];
    float erosion[TerrainErosionValues];
};

// A roost record of type 0 with every default and the given texture.
RoostType RoostTypeDefaults(unsigned int texture);
// The "tileinfo" defaults: no texture, one friction point (1 at speed 1),
// one rolling-resistance point ((5, 15) at speed 1), four type-0 roost
// records on "@roost.png", the default erosion values.
void GroundTileDefaults(GroundTile* tile);
// Copies the tile into the terrain's tables at index t.
void GroundTileStore(Terrain* terrain, int t, const GroundTile& tile);
