// The default track's ground: "ravorireve" with its height field, tiles,
// shading baked under its own lighting, shadows, decals, map and name.
#include "tools/content.h"

#include "media/scene_values.h"
#include "terrain/decals.h"
#include "terrain/terrain.h"
#include "terrain/terrain_files.h"
#include "terrain/terrain_shade.h"
#include "tools/content_sky.h"
#include "tools/ground_tile_set.h"
#include "tools/image_writers.h"
#include "tools/lighting_writer.h"
#include "tools/raster.h"
#include "tools/ravorireve_ground.h"
#include "tools/ravorireve_layout.h"
#include "tools/terrain_export.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Generates a track's ground and writes its folder into the archive. The sun's direction comes
// first, because the ground is made from it; the ground is then copied into the global
// ActiveTerrain, shaded with the global Lighting set to this track's light for the moment, given
// its decals, stored and freed. The shadow file and the map are made afterwards from the generated
// ground itself, not from the terrain. Folder serves both as the archive path and, after an "@",
// in the names by which the lighting and decals refer to their pictures, so the two must stay in
// step.
const std::string Folder = "ravorireve";

LightingContent TrackLighting()
{
    LightingContent light;
    light.sunVector = SkySunDirection();
    light.sunColour = {1.0f, 0.96f, 0.88f};
    light.ambient = {0.42f, 0.45f, 0.5f};
    light.globalAmbient = {0.2f, 0.2f, 0.2f};
    LightingFlareGroup sun;
    struct Element {
        float along, size, r, g, b;
        const char* texture;
    };
    // The texture names must match the flare pictures that ContentRavorireve stores in the same
    // folder.
    const Element elements[] = {
        {1.0f, 0.35f, 0.55f, 0.5f, 0.4f, "flare_glow.png"}, {0.6f, 0.12f, 0.22f, 0.26f, 0.32f, "flare_ring.png"},
        {0.25f, 0.05f, 0.3f, 0.25f, 0.18f, "flare_disc.png"}, {-0.3f, 0.09f, 0.18f, 0.28f, 0.22f, "flare_disc.png"},
        {-0.7f, 0.2f, 0.16f, 0.18f, 0.28f, "flare_ring.png"},
    };
    for (const Element& e : elements)
        sun.elements.push_back({{0, e.along}, {e.r, e.g, e.b}, e.size, "@" + Folder + "/" + e.texture});
    // With point false, where is given the sun's direction, the same one as the light's, so flare
    // and shading agree on where the sun stands.
    sun.point = false;
    sun.where = SkySunDirection();
    light.flares.push_back(sun);
    return light;
}

// Flare pictures, drawn additively: black is nothing.
ByteVector FlarePicture(int kind)
{
    constexpr int Size = 64;
    RasterImage c = RasterMake(Size, Size, {0, 0, 0});
    for (int y = 0; y < Size; y++)
        for (int x = 0; x < Size; x++) {
            float dx = ((float)x + 0.5f) / Size * 2 - 1, dy = ((float)y + 0.5f) / Size * 2 - 1;
            // r is 0 at the centre and 1 at the middle of each side. All three shapes have faded
            // to almost nothing by r = 1, so the picture's square outline does not show when it is
            // added to the scene.
            float r = std::sqrt(dx * dx + dy * dy);
            float v = 0;
            // Kind 0 is a glow with a small bright core, 1 a ring that peaks at r = 0.8, and any
            // other value a flat disc. The disc holds 0.7 up to r = 0.9 and then falls in a line,
            // with 0.35 at r = 0.95.
            if (kind == 0)
                v = std::exp(-r * r * 6) + 0.15f * std::exp(-r * 40);
            else if (kind == 1)
                v = std::exp(-std::pow((r - 0.8f) / 0.08f, 2.0f));
            else
                v = r < 0.9f ? 0.7f : r < 1 ? 0.7f * (1 - r) * 10 : 0;
            RasterAt(c, x, y) = {v, v, v};
        }
    return CanvasPng(c);
}

// The start line: a white band with worn ends; the finish: a checker.
ByteVector DecalPicture(bool checker)
{
    int w = checker ? 64 : 128, h = checker ? 64 : 32;
    RasterImage image = RasterMake(w, h, {1, 1, 1, 0});
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            if (checker) {
                // Squares of 8 pixels; the lowest bit of the exclusive or differs between
                // neighbours in either direction. Pixel (0, 0) is dark and (8, 0) white.
                bool white = ((x / 8) ^ (y / 8)) & 1;
                float v = white ? 0.95f : 0.08f;
                RasterAt(image, x, y) = {v, v, v, 0.9f};
            } else {
                // Fades in over 6 pixels from either end: column 0 is clear, column 3 half and
                // column 6 full.
                float edge = std::min(std::min((float)x, (float)(w - 1 - x)) / 6.0f, 1.0f);
                // Keeps the middle 60 percent of the height, rows 6 to 25 of 32; the rows outside
                // stay transparent.
                float band = std::fabs(((float)y + 0.5f) / (float)h - 0.5f) < 0.3f ? 1.0f : 0.0f;
                float wear = 0.75f + 0.25f * HashNoise(x / 3, y / 3, 55);
                RasterAt(image, x, y) = {0.95f, 0.95f, 0.92f, band * edge * wear};
            }
        }
    std::vector<uint8_t> bytes = RasterBytes(image, 4);
    return ImageWriterPng(bytes.data(), w, h, 4);
}

void AddDecals(Terrain* terrain)
{
    DecalListsCreate(terrain);
    terrain->decalsRead = 1;
    std::string startLine = "@" + Folder + "/decal_startline.png";
    std::string finishLine = "@" + Folder + "/decal_finish.png";
    Decal decal{};
    // Across the chute at the gate and at the back of the start pad.
    decal.x = RavorireveStartGate.x;
    decal.z = RavorireveStartGate.z;
    decal.angle = 0;
    decal.size = 2;
    // Size times aspect is the full width of the chute, so a change of size alters the line's
    // depth but not its width.
    decal.aspect = 2 * RavorireveChuteHalfWidth / decal.size;
    DecalAppend(terrain, decal, startLine.c_str());
    // Only z changes; position x, angle, size and aspect carry over from the first line.
    decal.z = RavorireveChutePoints[0].z - 4;
    DecalAppend(terrain, decal, startLine.c_str());
    // Across the lap at the finish line: the long edge along the rider's left.
    std::vector<LayoutPathPoint> lap = RavorireveLapPath(1.0f);
    const LayoutPathPoint& at = lap[(size_t)LayoutNearest(lap, RavorireveFinishLine)];
    decal.x = at.x;
    decal.z = at.z;
    // The arguments are x before z, so that a lap heading along +z gives 0, the angle the start
    // lines use.
    decal.angle = std::atan2(at.dirX, at.dirZ);
    decal.size = 4;
    decal.aspect = 2 * RavorireveTrackHalfWidth / decal.size;
    DecalAppend(terrain, decal, finishLine.c_str());
    // Comes after the last append, so that it covers all three decals.
    DecalsRebuild(terrain);
}

// The race overlay's map: the track on a faint field, the start in white.
ByteVector MapPicture(const RavorireveGround& g)
{
    constexpr int Size = 256;
    RasterImage image = RasterMake(Size, Size, {0.2f, 0.38f, 0.15f, 0.45f});
    // Takes one sample per map pixel. The division is whole, so samples - 1 should be a multiple
    // of 256: 1025 samples would give a step of 4, while fewer than 257 would give 0 and read the
    // first sample everywhere.
    int step = (g.samples - 1) / Size;
    for (int y = 0; y < Size; y++)
        for (int x = 0; x < Size; x++) {
            // Zero or less is on the track and gets the dirt colour; up to 5 beyond it is a dark
            // border, and the rest keeps the field colour.
            float beyond = g.trackDistance[(size_t)(y * step) * g.samples + (size_t)(x * step)];
            if (beyond <= 0)
                RasterAt(image, x, y) = {0.86f, 0.74f, 0.52f, 1};
            else if (beyond <= 5)
                RasterAt(image, x, y) = {0.16f, 0.11f, 0.06f, 1};
        }
    float scale = Size / RavorireveExtent;
    float gx = RavorireveStartGate.x * scale, gz = RavorireveStartGate.z * scale;
    // The mark has a fixed size of 17 by 3 pixels whatever the map's scale, and is drawn last so
    // that the track does not cover it.
    RasterFill(image, (int)(gx - 8), (int)(gz - 1), (int)(gx + 9), (int)(gz + 2), {1, 1, 1, 1},
               [](float, float) { return true; });
    std::vector<uint8_t> bytes = RasterBytes(image, 4);
    return ImageWriterPng(bytes.data(), Size, Size, 4);
}

ByteVector ShadowsPgm(const RavorireveGround& g)
{
    // Binary PGM: a text header, then one byte per sample. The header promises samples * samples
    // bytes, so ground.shadows must hold exactly that many.
    std::string header = "P5\n" + std::to_string(g.samples) + " " + std::to_string(g.samples) + "\n255\n";
    ByteVector bytes(header.begin(), header.end());
    // The file stores light: 255 fully lit.
    for (uint8_t shadow : g.shadows)
        bytes.push_back((uint8_t)(255 - shadow));
    return bytes;
}

} // namespace

void ContentRavorireve(DataArchive& archive)
{
    LightingContent light = TrackLighting();
    float sun[3] = {light.sunVector.x, light.sunVector.y, light.sunVector.z};
    RavorireveGround ground = RavorireveGroundMake(sun);

    Terrain* terrain = ActiveTerrain;
    // The size must agree with the generated ground, since the copies below run to the end of each
    // vector without checking the room in the terrain's arrays.
    if (!TerrainAllocate(terrain, RavorireveSizeExponent, RavorireveSpacing))
        GeneratorFail("cannot size the terrain of '%s'", Folder.c_str());
    std::copy(ground.heights.begin(), ground.heights.end(), terrain->heights);
    std::copy(ground.tiles.begin(), ground.tiles.end(), terrain->tileMap);
    std::copy(ground.shadows.begin(), ground.shadows.end(), terrain->shadows);
    terrain->tileCount = GroundTileCount;

    // Bake the shading under the track's own light.
    LightingRecord saved = Lighting;
    // Lighting is global, so its old value is kept in saved and put back once the shading is
    // baked; otherwise this track's sun would stay in force for whatever runs next.
    Lighting.sunVector[0] = sun[0];
    Lighting.sunVector[1] = sun[1];
    Lighting.sunVector[2] = sun[2];
    Lighting.sunColour[0] = light.sunColour.x;
    Lighting.sunColour[1] = light.sunColour.y;
    Lighting.sunColour[2] = light.sunColour.z;
    Lighting.ambient[0] = light.ambient.x;
    Lighting.ambient[1] = light.ambient.y;
    Lighting.ambient[2] = light.ambient.z;
    // The corners are sample indices and the last one is included, hence samples - 1.
    TerrainReshade(terrain, 0, 0, ground.samples - 1, ground.samples - 1);
    Lighting = saved;

    // The decals have to be on the terrain before it is archived, and it can be freed only after
    // that.
    AddDecals(terrain);
    ArchiveAddTerrain(archive, terrain, Folder);
    TerrainFree(terrain);

    // The terrain received the shadow values as generated; this file holds them inverted, so a
    // shadow of 255 is stored as 0.
    ArchiveAddGzip(archive, Folder + "/shadows.pgm.gz", ShadowsPgm(ground));
    ArchiveAddText(archive, Folder + "/tileinfo", GroundTileinfoText());
    ArchiveAddText(archive, Folder + "/lighting", LightingText(light));
    // The numbers select the shape in FlarePicture, and the names are those used by TrackLighting.
    ArchiveAdd(archive, Folder + "/flare_glow.png", FlarePicture(0));
    ArchiveAdd(archive, Folder + "/flare_ring.png", FlarePicture(1));
    ArchiveAdd(archive, Folder + "/flare_disc.png", FlarePicture(2));
    // These two names are the ones AddDecals gives its decals.
    ArchiveAdd(archive, Folder + "/decal_startline.png", DecalPicture(false));
    ArchiveAdd(archive, Folder + "/decal_finish.png", DecalPicture(true));
    ArchiveAdd(archive, Folder + "/map.png", MapPicture(ground));
    ArchiveAddText(archive, Folder + "/desc", "Ravorireve\n");
}
