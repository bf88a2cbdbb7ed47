// Ground tile pictures painted from periodic noise, so that a tile meets
// itself and its transitions without a seam, and the tile parameters.
#include "tools/ground_tile_set.h"

#include "common/unit_math.h"
#include "tools/archive_writer.h"

#include <cmath>
#include <cstdio>

namespace {

// The margin is a sixteenth of the picture on each side: with a 112 pixel period the picture is
// 128 pixels wide and each margin 8.
constexpr int TileMargin = GroundTileImageSize / 16;
constexpr int TilePeriod = GroundTileImageSize - 2 * TileMargin;  // 112 pixels: the inner 7/8

// Value noise on a lattice of cells cells per period, wrapping.
float PeriodicNoise(float u, float v, int cells, uint32_t seed)
{
    // cells must be a whole number above zero, or the lattice would not close on itself at the end
    // of the period.
    float x = u * (float)cells, y = v * (float)cells;
    int ix = (int)std::floor(x), iy = (int)std::floor(y);
    float fx = x - (float)ix, fy = y - (float)iy;
    // Smoothing the fractions makes the slope zero at lattice points, so the cell borders don't
    // show as creases.
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    // The second remainder brings negative indices back into range, as % keeps the sign. With 4
    // cells and u = 0.9, x is 3.6, so the right neighbour 4 wraps to column 0, which is what joins
    // the two ends.
    auto at = [&](int i, int j) { return HashNoise(((i % cells) + cells) % cells, ((j % cells) + cells) % cells, seed); };
    float a = at(ix, iy), b = at(ix + 1, iy), c = at(ix, iy + 1), d = at(ix + 1, iy + 1);
    return a + (b - a) * fx + (c - a) * fy + (a - b - c + d) * fx * fy;
}

// The weights add up to 1, so the sum stays within the range of a single noise. Each layer takes
// its own seed, so callers keep their extra noises clear of seed to seed + 2.
float Octaves(float u, float v, uint32_t seed)
{
    return 0.5f * PeriodicNoise(u, v, 4, seed) + 0.3f * PeriodicNoise(u, v, 8, seed + 1) +
           0.2f * PeriodicNoise(u, v, 28, seed + 2);
}

RasterColour Shade(RasterColour c, float f) { return {c.r * f, c.g * f, c.b * f}; }

// Each surface as a colour at (u, v), both 0..1 over one period.
RasterColour Dirt(float u, float v, uint32_t seed)
{
    float n = Octaves(u, v, seed);
    float pebble = PeriodicNoise(u, v, 56, seed + 7);
    RasterColour c = Mix({0.40f, 0.29f, 0.19f}, {0.55f, 0.41f, 0.28f}, n);
    // The blend starts from nothing at the threshold, so pebbles fade in without a hard outline: a
    // noise of 0.9 gives a share of 0.2.
    if (pebble > 0.86f)
        c = Mix(c, {0.62f, 0.58f, 0.52f}, (pebble - 0.86f) * 5);
    return c;
}

RasterColour Hardpack(float u, float v, uint32_t seed)
{
    float n = Octaves(u, v, seed);
    return Mix({0.55f, 0.45f, 0.33f}, {0.63f, 0.53f, 0.40f}, n);
}

RasterColour Grass(float u, float v, uint32_t seed)
{
    float n = Octaves(u, v, seed);
    float blades = PeriodicNoise(u, v, 56, seed + 5);
    RasterColour c = Mix({0.18f, 0.36f, 0.11f}, {0.33f, 0.52f, 0.18f}, n);
    return Shade(c, 0.85f + 0.3f * blades);
}

RasterColour Sand(float u, float v, uint32_t seed)
{
    float n = Octaves(u, v, seed);
    // Eight whole waves fit in a period and the noise that bends them is periodic too, so the
    // ripples join at the edges. A fractional wave count would leave a seam.
    float ripple = 0.5f + 0.5f * std::sin((u * 8 + 0.15f * PeriodicNoise(u, v, 4, seed + 3)) * 2 * Pi);
    return Shade(Mix({0.74f, 0.65f, 0.46f}, {0.84f, 0.76f, 0.56f}, n), 0.94f + 0.08f * ripple);
}

RasterColour Mud(float u, float v, uint32_t seed)
{
    float n = Octaves(u, v, seed);
    RasterColour c = Mix({0.20f, 0.15f, 0.10f}, {0.32f, 0.24f, 0.16f}, n);
    float wet = PeriodicNoise(u, v, 8, seed + 9);
    // Wet patches blend in gradually from the threshold: a noise of 0.8 mixes in 0.24 of the paler
    // colour.
    if (wet > 0.6f)
        c = Mix(c, {0.42f, 0.40f, 0.36f}, (wet - 0.6f) * 1.2f);
    return c;
}

// Shared by the plain tiles and the transitions, so that a transition's pure dirt or grass
// continues the plain tile's pattern.
constexpr uint32_t DirtSeed = 101, GrassSeed = 202;

// Grass share of a transition at (u, v): the corners' mask spread
// bilinearly, with a ragged edge; the same on a shared cell edge for both
// neighbours, since it depends only on that edge's two corners there.
float GrassShare(int mask, float u, float v)
{
    // Mask bits from high to low are the corners top left, top right, bottom left and bottom
    // right, since v grows down the picture.
    float c00 = (mask & 8) ? 1.0f : 0.0f, c10 = (mask & 4) ? 1.0f : 0.0f;
    float c01 = (mask & 2) ? 1.0f : 0.0f, c11 = (mask & 1) ? 1.0f : 0.0f;
    float w = c00 * (1 - u) * (1 - v) + c10 * u * (1 - v) + c01 * (1 - u) * v + c11 * u * v;
    // For noise from 0 to 1 this shifts the border by at most 0.175 either way. It uses one fixed
    // seed for all masks, so neighbours with different masks still get the same raggedness on
    // their common edge.
    float rag = (PeriodicNoise(u, v, 8, 303) - 0.5f) * 0.35f;
    // The steep slope squeezes the blend into values of w + rag from about 0.42 to 0.58. Where w
    // is 0 or 1 the rag is too small to reach that band, so such an edge is pure dirt or pure
    // grass.
    float t = (w + rag - 0.5f) * 6 + 0.5f;
    return t < 0 ? 0 : t > 1 ? 1 : t;
}

RasterColour TileColour(int tile, float u, float v)
{
    switch (tile) {
    case GroundDirt:
        return Dirt(u, v, DirtSeed);
    case GroundHardpack:
        return Hardpack(u, v, 404);
    case GroundGrass:
        return Grass(u, v, GrassSeed);
    case GroundSand:
        return Sand(u, v, 505);
    case GroundMud:
        return Mud(u, v, 606);
    case GroundDirtAlt:
        // A variant keeps the surface's colours and changes only the seed, hence the pattern.
        return Dirt(u, v, DirtSeed + 50);
    case GroundGrassAlt:
        return Grass(u, v, GrassSeed + 50);
    default:
        // The + 1 undoes the - 1 of GroundTransitionTile, giving back the corner mask.
        return Mix(Dirt(u, v, DirtSeed), Grass(u, v, GrassSeed),
                   GrassShare(tile - GroundTransitionFirst + 1, u, v));
    }
}

// One tile's physical lines.
struct TileCharacter {
    // Unused slots hold nullptr, which GroundTileinfoText skips. It appends erosion unchecked, so
    // that one must always be a string.
    const char* friction[3];
    const char* rollResist[2];
    const char* roost[2];
    const char* erosion;  // extra erode_ lines
};

const TileCharacter& CharacterOf(int tile)
{
    // These locals hide the colour functions of the same names. They are static because the
    // function returns references to them.
    static const TileCharacter Dirt = {{"1.05 5", "0.95 40", "0.88 100"},
                                       {"5 15 1", "7 24 60"},
                                       {"count=12 size=0.3 r=118 g=88 b=60", nullptr},
                                       "erode_depth 1\nerode_radius 4\n"};
    static const TileCharacter Hardpack = {{"1.15 5", "1.05 60", nullptr},
                                           {"4 10 1", "5 14 60"},
                                           {"count=5 size=0.2 r=150 g=126 b=96", nullptr},
                                           "erode_depth 0.3\nerode_lower 90\n"};
    static const TileCharacter Grass = {{"0.85 5", "0.72 60", nullptr},
                                        {"7 25 1", nullptr},
                                        {"count=6 size=0.25 r=70 g=108 b=40 grow=2", nullptr},
                                        "erode_depth 0.5\n"};
    static const TileCharacter Sand = {{"0.78 5", "0.70 50", nullptr},
                                       {"12 40 1", "14 46 50"},
                                       {"count=18 size=0.35 r=205 g=186 b=140 drag=0.8", nullptr},
                                       "erode_depth 2\nerode_radius 5\nerode_lower 30\n"};
    static const TileCharacter Mud = {{"0.62 5", "0.52 50", nullptr},
                                      {"10 35 1", nullptr},
                                      {"splash=1 count=14 size=0.4 r=96 g=76 b=54 a=220 fade_a=-384",
                                       "count=4 size=0.2 r=70 g=52 b=36"},
                                      "erode_depth 1.5\nerode_max_slope 0.4\n"};
    switch (tile) {
    case GroundHardpack:
        return Hardpack;
    case GroundGrass:
    case GroundGrassAlt:
        return Grass;
    case GroundSand:
        return Sand;
    case GroundMud:
        return Mud;
    default:
        return Dirt;  // dirt, its variant and the transitions, ridden on their dirt
    }
}

} // namespace

int GroundTransitionTile(int grassMask)
{
    // Masks 0 and 15 have no transition picture, being plain dirt and plain grass. Masks 1 to 14
    // take consecutive tile numbers from GroundTransitionFirst.
    if (grassMask <= 0)
        return GroundDirt;
    if (grassMask >= 15)
        return GroundGrass;
    return GroundTransitionFirst + grassMask - 1;
}

std::string GroundTileImageName(int tile)
{
    // Indexed by tile number, so the order must follow the ground tile constants, and a new plain
    // tile needs its name here.
    static const char* const Plain[] = {"ground_dirt", "ground_hardpack", "ground_grass", "ground_sand",
                                        "ground_mud",  "ground_dirt-alt1", "ground_grass-alt1"};
    if (tile < GroundTransitionFirst)
        return std::string(Plain[tile]) + ".png";
    int mask = tile - GroundTransitionFirst + 1;
    char name[64];
    // The mask is spelled out as four binary digits, top left corner first: mask 5 gives
    // "ground_dirt-ground_grass-0101.png".
    snprintf(name, sizeof name, "ground_dirt-ground_grass-%d%d%d%d.png", (mask >> 3) & 1, (mask >> 2) & 1,
             (mask >> 1) & 1, mask & 1);
    return name;
}

RasterImage GroundTileImage(int tile)
{
    RasterImage canvas = RasterMake(GroundTileImageSize, GroundTileImageSize, {0, 0, 0});
    for (int y = 0; y < GroundTileImageSize; y++)
        for (int x = 0; x < GroundTileImageSize; x++) {
            // Pixel x of the margin shows what lies one period on.
            float u = (float)((x - TileMargin + TilePeriod) % TilePeriod) / TilePeriod;
            // Adding the period before the remainder keeps it from going negative. Row 0 gives 104
            // / 112, row 8 gives 0 and row 120 gives 0 again, so the margins repeat the opposite
            // side of the inner square.
            float v = (float)((y - TileMargin + TilePeriod) % TilePeriod) / TilePeriod;
            RasterAt(canvas, x, y) = TileColour(tile, u, v);
        }
    return canvas;
}

// Averages a grid of 28 by 28 points over one period, taken at cell centres. Working from
// TileColour rather than the picture leaves out the margins, which would count the edges twice.
RasterColour GroundTileMeanColour(int tile)
{
    RasterColour sum{0, 0, 0};
    constexpr int Steps = 28;
    for (int j = 0; j < Steps; j++)
        for (int i = 0; i < Steps; i++) {
            RasterColour c = TileColour(tile, ((float)i + 0.5f) / Steps, ((float)j + 0.5f) / Steps);
            sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
        }
    return Scale(sum, 1.0f / (Steps * Steps));
}

std::string GroundTileinfoText()
{
    std::string out;
    // Each tile's entry opens with its texture line and closes with addtile, so its parameter
    // lines must stay between the two.
    for (int tile = 0; tile < GroundTileCount; tile++) {
        const TileCharacter& c = CharacterOf(tile);
        out += "texture @" + GroundTileImageName(tile) + "\n";
        for (const char* f : c.friction)
            if (f)
                out += std::string("friction ") + f + "\n";
        for (const char* r : c.rollResist)
            if (r)
                out += std::string("roll_resist ") + r + "\n";
        for (const char* r : c.roost)
            if (r)
                out += std::string("roost ") + r + "\n";
        // The erosion text carries its own line ends, unlike the values above.
        out += c.erosion;
        out += "addtile\n\n";
    }
    return out;
}
