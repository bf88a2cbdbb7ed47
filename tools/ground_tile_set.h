// The generated ground tiles: their images at the data root and their
// physical character, written as a track's "tileinfo". Plain tiles come
// first, then the "-alt1" variants, then the 14 corner-mask transitions
// from dirt to grass.
#pragma once

#include "tools/canvas.h"

#include <string>
#include <vector>

// Tile indices of the plain tiles and the variants.
enum GroundTileIndex : int {
    GroundDirt,
    GroundHardpack,
    GroundGrass,
    GroundSand,
    GroundMud,
    GroundDirtAlt,
    GroundGrassAlt,
    GroundTransitionFirst,  // mask 1; mask k is GroundTransitionFirst + k - 1
};
constexpr int GroundTransitionCount = 14;
constexpr int GroundTileCount = GroundTransitionFirst + GroundTransitionCount;
constexpr int GroundTileImageSize = 128;

// The tile of a cell whose corners show grass where the mask has a bit:
// 8 at the smallest x and z, 4 at the largest x and smallest z, 2 at the
// smallest x and largest z, 1 at the largest x and z. 0 is dirt, 15 grass.
int GroundTransitionTile(int grassMask);

// The image's data name without "@", at the data root.
std::string GroundTileImageName(int tile);
// The tile image: seamless over its inner 7/8, the 1/16 margins wrapping.
RasterImage GroundTileImage(int tile);
// The mean colour of the tile's inner part, for maps and top views.
RasterColour GroundTileMeanColour(int tile);

// "tileinfo" for all tiles in index order.
std::string GroundTileinfoText();
