// A terrain built in memory, saved with the game's own TerrainSave and
// added to the archive under a track folder.
#pragma once

#include "tools/archive_writer.h"

#include <string>

struct Terrain;

// Adds folder/"terrain.hf", "terrain.png", "shading.ppm.gz",
// "shadingx2.ppm.gz", "tilemap.gz" and (with a decal list read or made)
// "decals". A save that fails ends the generator.
void ArchiveAddTerrain(DataArchive& archive, Terrain* terrain, const std::string& folder);
