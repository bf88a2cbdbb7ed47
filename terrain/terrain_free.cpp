// Emptying the terrain record: GL objects first, then the arrays.
#include "terrain/terrain_files.h"

#include "terrain/decals.h"
#include "terrain/ground_textures.h"
#include "terrain/terrain.h"

void TerrainFree(Terrain* terrain)
{
    GroundTexturesDelete(terrain);
    DecalNamesFree(terrain);
    // Tile and decal textures and images belong to their caches.
    TerrainRelease(terrain);
}
