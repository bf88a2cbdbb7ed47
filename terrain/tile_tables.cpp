// Defaults of a ground tile and its place in the terrain's tables.
#include "terrain/tile_tables.h"

#include "common/unit_math.h"
#include "media/texture.h"


namespace {

// Indexed like ErosionKeywords in tileinfo.cpp, so the 4 at index 4 is the default of
// "erode_radius". A change of order in one must be made in the other.
constexpr float ErosionDefaults[TerrainErosionValues] = {1, 50, 150, 2, 4, 0.25f, 10, 15};

} // namespace

RoostType RoostTypeDefaults(unsigned int texture)
{
    RoostType roost{};
    roost.type = 0;
    roost.texture = texture;
    roost.count = 10;
    roost.dig = 1;
    roost.slipThreshold = 4;
    // Angles are in radians; the fast angle below is Pi / 16.
    roost.slowAngle = Pi / 2;
    roost.fastAngle = 0.19634955f;
    roost.slowSpeed = 0;
    roost.fastSpeed = 64;
    roost.size = 0.25f;
    roost.grow = 4;
    roost.drag = 0.5f;
    roost.vscale = 1;
    roost.randomize = 15;
    for (unsigned char& c : roost.colour)
        c = 255;
    roost.fade[0] = roost.fade[1] = roost.fade[2] = 0;
    // In the units that RoostWord stores, which are the file's number divided by 128: the same
    // value comes from "fade_a=-256".
    roost.fade[3] = -2;
    return roost;
}

void GroundTileDefaults(GroundTile* tile)
{
    *tile = GroundTile{};
    // Only the first point has a speed other than 0, and a speed of 0 ends the list, so the table
    // holds a single point. The rolling resistance below follows the same scheme.
    for (int k = 0; k < TerrainFrictionPoints; k++)
        tile->friction[k] = {1.0f, k == 0 ? 1.0f : 0.0f};
    for (int k = 0; k < TerrainRollResistPoints; k++)
        tile->rollResist[k] = {5.0f, 15.0f, k == 0 ? 1.0f : 0.0f};
    // Loaded once and copied into each record.
    RoostType roost = RoostTypeDefaults(TextureLoad("@roost.png"));
    for (RoostType& r : tile->roost)
        r = roost;
    for (int k = 0; k < TerrainErosionValues; k++)
        tile->erosion[k] = ErosionDefaults[k];
}

void GroundTileStore(Terrain* terrain, int t, const GroundTile& tile)
{
    // An index outside the tables is ignored without a message.
    if (t < 0 || t >= TerrainTileMax)
        return;
    terrain->tileTextures[t] = tile.texture;
    // The tile holds a pointer, not the pixels, so the picture has to outlive the draft it came
    // from.
    terrain->tileImages[t] = tile.image;
    terrain->tileImageWidths[t] = tile.imageWidth;
    terrain->tileImageHeights[t] = tile.imageHeight;
    // Each point is split between a table of values and a table of speeds, which share the index
    // k; the speeds of 0 must be copied as well, as they end the list.
    for (int k = 0; k < TerrainFrictionPoints; k++) {
        terrain->frictionValues[t][k] = tile.friction[k].value;
        terrain->frictionSpeeds[t][k] = tile.friction[k].speed;
    }
    for (int k = 0; k < TerrainRollResistPoints; k++) {
        terrain->rollResistValues[t][k][0] = tile.rollResist[k].atNoDepth;
        terrain->rollResistValues[t][k][1] = tile.rollResist[k].atFullDepth;
        terrain->rollResistSpeeds[t][k] = tile.rollResist[k].speed;
    }
    for (int k = 0; k < TerrainRoostTypes; k++)
        terrain->roostTypes[t][k] = tile.roost[k];
    for (int k = 0; k < TerrainErosionValues; k++)
        terrain->erosion[t][k] = tile.erosion[k];
}
