// Tilemap Edit: the Tile slider's family painted round the cursor, and the
// neighbours' corners made to meet it through the transition tiles.
#include "editor/editor_tools.h"

#include "editor/editor.h"
#include "editor/editor_panel.h"

#include "terrain/terrain.h"
#include "terrain/terrain_shade.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Corner bits of a family code's mask, in this order.
constexpr int CornerBits[4] = {1, 2, 4, 8};

// The families at the four corners of a tile code.
void CornerFamilies(int32_t code, int out[4])
{
    // Bits 16-23 hold one family, bits 8-15 the other, and a set corner bit picks the second. Code
    // 0x020305 has families 2 and 3 with mask 5, giving corners 3, 2, 3, 2.
    int a = (code >> 16) & 0xff;
    int b = (code >> 8) & 0xff;
    for (int c = 0; c < 4; ++c)
        out[c] = code & CornerBits[c] ? b : a;
}

// The eight neighbours of a painted cell and the corners they share with it.
struct EdgeNeighbour {
    int dx, dz, corners;
};
// Bits 1, 2, 4 and 8 are a cell's (+x,+z), (-x,+z), (+x,-z) and (-x,-z) corners. The neighbour at
// (-1, 0) therefore touches the painted cell with its +x side, 1 + 4 = 5.
constexpr EdgeNeighbour Neighbours[8] = {
    {-1, -1, 1}, {0, -1, 3}, {1, -1, 2}, {-1, 0, 5}, {1, 0, 10}, {-1, 1, 4}, {0, 1, 12}, {1, 1, 8},
};

// 15 random bits from the C library: RAND_MAX may be larger.
int Random15() { return rand() & 0x7fff; }


} // namespace

void TileEdgeUpdate(Terrain* terrain, int x, int z, int family, int corners)
{
    int cells = 1 << terrain->sizeExponent;
    int cx = std::clamp(x, 0, cells - 1);
    int cz = std::clamp(z, 0, cells - 1);
    unsigned char tile = terrain->tileMap[(size_t)cz * (size_t)cells + (size_t)cx];
    int have[4];
    // A tile number past the table reads as code 0, family 0 at all corners.
    CornerFamilies(tile < terrain->tileCount ? terrain->tileFamilyCodes[tile] : 0, have);
    int want[4];
    int already = 1;
    for (int c = 0; c < 4; ++c) {
        int named = corners & CornerBits[c];
        want[c] = named ? family : have[c];
        if (named && have[c] != family)
            already = 0;
    }
    // A cell that already fits keeps its tile, so a variant chosen at random is not replaced by
    // the first match.
    if (already)
        return;
    int found = -1;
    for (int t = 0; t < terrain->tileCount && found < 0; ++t) {
        int got[4];
        CornerFamilies(terrain->tileFamilyCodes[t], got);
        if (std::equal(got, got + 4, want))
            found = t;
    }
    // Without an exact match the cell stays as it is. Positions outside the map were clamped only
    // for the lookup and are not written.
    if (found < 0 || x != cx || z != cz || terrain->locked)
        return;
    terrain->modified = 1;
    terrain->tileMap[(size_t)z * (size_t)cells + (size_t)x] = (unsigned char)found;
}

void EditorTilePaint(const float c[2])
{
    Terrain* terrain = Editor.terrain;
    float radius = (float)EditorPanel.radius.value * EditorPixelSize();
    float sp = terrain->spacing;
    int last = terrain->samplesPerSide - 2;
    int x0 = EditorSampleIndex(std::floor((c[0] - radius) / sp), last);
    int x1 = EditorSampleIndex(std::ceil((c[0] + radius) / sp), last);
    int z0 = EditorSampleIndex(std::floor((c[1] - radius) / sp), last);
    int z1 = EditorSampleIndex(std::ceil((c[1] + radius) / sp), last);
    TerrainReshade(terrain, x0, z0, x1, z1);

    // At least 1, so the clamp's upper bound never falls below its lower one.
    int count = std::max(terrain->tileCount, 1);
    int t = std::clamp((int)EditorPanel.tile.value, 0, count - 1);
    int32_t code = terrain->tileFamilyCodes[t];
    int members[TerrainTileMax];
    int memberCount = 0;
    // Tiles with the same code are interchangeable variants, and one is drawn at random for each
    // painted cell.
    for (int i = 0; i < terrain->tileCount; ++i)
        if (terrain->tileFamilyCodes[i] == code)
            members[memberCount++] = i;
    int cells = 1 << terrain->sizeExponent;
    // A cell spans two samples, so its centre is an odd one. z0 | 1 moves an even start up to the
    // next centre: 4 becomes 5, the centre of cell 2.
    for (int iz = z0 | 1; iz < z1; iz += 2)
        for (int ix = x0 | 1; ix < x1; ix += 2) {
            float dx = c[0] - (float)ix * sp;
            float dz = c[1] - (float)iz * sp;
            if (std::sqrt(dx * dx + dz * dz) > radius)
                continue;
            int tx = ix / 2, tz = iz / 2;
            int value = memberCount < 2 ? t : members[Random15() % memberCount];
            if (tx >= 0 && tz >= 0 && tx < cells && tz < cells && !terrain->locked) {
                terrain->modified = 1;
                terrain->tileMap[(size_t)tz * (size_t)cells + (size_t)tx] = (unsigned char)value;
            }
            // The tile number t doubles as the family. This holds for plain tiles, whose family
            // bytes equal their own number, and EditorOpen limits the slider to those.
            for (const EdgeNeighbour& e : Neighbours)
                TileEdgeUpdate(terrain, tx + e.dx, tz + e.dz, t, e.corners);
        }
}
