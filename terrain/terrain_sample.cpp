// Height, normal and ground-aligned frames from the height field.
#include "terrain/terrain.h"
#include "common/unit_math.h"
#include "terrain/terrain_heights.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// The triangle of a cell that holds a point, as a base corner, its x and z
// neighbours and the point's weights towards them.
struct TerrainTriangle {
    int bx, bz;  // base corner
    int xn;      // column of the x neighbour
    int zn;      // row of the z neighbour
    float u, v;
};

// Sample coordinate of a world coordinate, kept within one cell of the
// field before it is floored: indices are clamped to the border anyway, so
// the result is unchanged, and NaN or huge values never reach an int.
float TerrainCellCoordinate(float world, float inverseSpacing, int samples)
{
    float c = world * inverseSpacing;
    if (!(c >= -1.0f))  // also NaN
        return -1.0f;
    if (c > (float)samples)
        return (float)samples;
    return c;
}

// 1 / spacing as the division gives it, kept for the last spacing seen: the
// same bits without a division on every call.
float TerrainInverseSpacing(float spacing)
{
    thread_local float held = 1.0f, inverse = 1.0f;
    if (spacing != held) {
        inverse = 1.0f / spacing;
        held = spacing;
    }
    return inverse;
}

// floor for a coordinate already held to -1 .. samples (an int, exact in
// float).
int TerrainFloor(float c)
{
    int i = (int)c;
    return i - ((float)i > c ? 1 : 0);
}

// a when pick, else b, by masks: a compiler's if-conversion is not sure.
float TerrainSelect(bool pick, float a, float b)
{
    uint32_t mask = 0u - (uint32_t)pick;
    return std::bit_cast<float>((std::bit_cast<uint32_t>(a) & mask) | (std::bit_cast<uint32_t>(b) & ~mask));
}

// Selects rather than branches: which diagonal and which half are as good
// as random from one point to the next.
inline __attribute__((always_inline)) TerrainTriangle TerrainTriangleAt(const Terrain* terrain, float x, float z)
{
    float inverse = TerrainInverseSpacing(terrain->spacing);
    float uc = TerrainCellCoordinate(x, inverse, terrain->samplesPerSide);
    float vc = TerrainCellCoordinate(z, inverse, terrain->samplesPerSide);
    int i = TerrainFloor(uc);
    int j = TerrainFloor(vc);
    float u = uc - (float)i, v = vc - (float)j;
    // Checkerboard diagonals: same parity runs (i, j) to (i + 1, j + 1).
    bool mirror = ((i ^ j) & 1) == 0;
    u = TerrainSelect(mirror, 1.0f - u, u);
    int bx = i + (int)mirror, xn = i + 1 - (int)mirror;
    bool far = u + v > 1.0f;
    TerrainTriangle t;
    t.u = TerrainSelect(far, 1.0f - u, u);
    t.v = TerrainSelect(far, 1.0f - v, v);
    int swap = (bx ^ xn) & -(int)far;
    t.bx = bx ^ swap;
    t.xn = xn ^ swap;
    t.bz = j + (int)far;
    t.zn = j + 1 - (int)far;
    return t;
}

float TerrainSampleClamped(const Terrain* terrain, int column, int row)
{
    int last = terrain->samplesPerSide - 1;
    column = column < 0 ? 0 : column > last ? last : column;
    row = row < 0 ? 0 : row > last ? last : row;
    return terrain->heights[(size_t)row * (size_t)terrain->samplesPerSide + (size_t)column];
}

bool TerrainHasHeights(const Terrain* terrain) { return terrain->heights && terrain->samplesPerSide > 0; }

} // namespace

double TerrainHeightAt(const Terrain* terrain, float x, float z)
{
    if (!TerrainHasHeights(terrain))
        return 0.0;
    TerrainTriangle t = TerrainTriangleAt(terrain, x, z);
    double h0 = TerrainSampleClamped(terrain, t.bx, t.bz);
    double h1 = TerrainSampleClamped(terrain, t.xn, t.bz);
    double h2 = TerrainSampleClamped(terrain, t.bx, t.zn);
    return h0 + (double)t.u * (h1 - h0) + (double)t.v * (h2 - h0);
}

namespace {

// Four lanes of the vector unit; each lane rounds as the plain arithmetic
// does, so a lane's height is TerrainHeightAt's to the bit.
typedef float TerrainLanes __attribute__((vector_size(16)));
typedef int32_t TerrainLaneInts __attribute__((vector_size(16)));
typedef double TerrainLaneDoubles __attribute__((vector_size(32)));

TerrainLanes TerrainLanesAt(const float* a)
{
    TerrainLanes lanes;
    std::memcpy(&lanes, a, sizeof lanes);
    return lanes;
}

bool TerrainLanesAll(TerrainLaneInts mask)
{
    uint64_t halves[2];
    std::memcpy(halves, &mask, sizeof halves);
    return (halves[0] & halves[1]) == ~(uint64_t)0;
}

// What the four-point form needs of the field, read once for the batch.
struct TerrainField {
    const float* heights;
    int samples;
    float inverse;
    float inside;  // sample coordinates below this have both their columns (rows) in the field
};

// TerrainTriangleAt and TerrainHeightAt, four at a time, for sample
// coordinates uc, vc at least 0 and below inside: no index needs its clamp,
// and each sample lies at a fixed offset from sample (i, j).
inline __attribute__((always_inline)) void TerrainHeightsInside(TerrainField field, TerrainLanes uc, TerrainLanes vc,
                                                                double* out)
{
    TerrainLaneInts i = __builtin_convertvector(uc, TerrainLaneInts);
    TerrainLaneInts j = __builtin_convertvector(vc, TerrainLaneInts);
    TerrainLanes u = uc - __builtin_convertvector(i, TerrainLanes), v = vc - __builtin_convertvector(j, TerrainLanes);
    TerrainLaneInts mirror = ((i ^ j) & 1) == 0;
    u = mirror ? 1.0f - u : u;
    TerrainLaneInts far = u + v > 1.0f;
    u = far ? 1.0f - u : u;
    v = far ? 1.0f - v : v;
    // The base corner sits in column i + 1 when just one of mirror and far
    // holds and in row j + 1 when far does; its x neighbour takes the other
    // column, its z neighbour the other row.
    int s = field.samples;
    TerrainLaneInts base = j * s + i;
    TerrainLaneInts column = (mirror ^ far) & 1, row = far & s;
    TerrainLaneInts sample0 = base + column + row;
    TerrainLaneInts sample1 = base + (1 - column) + row;
    TerrainLaneInts sample2 = base + column + (s - row);
    const float* heights = field.heights;
    TerrainLanes h0 = {heights[sample0[0]], heights[sample0[1]], heights[sample0[2]], heights[sample0[3]]};
    TerrainLanes h1 = {heights[sample1[0]], heights[sample1[1]], heights[sample1[2]], heights[sample1[3]]};
    TerrainLanes h2 = {heights[sample2[0]], heights[sample2[1]], heights[sample2[2]], heights[sample2[3]]};
    TerrainLaneDoubles d0 = __builtin_convertvector(h0, TerrainLaneDoubles);
    TerrainLaneDoubles d1 = __builtin_convertvector(h1, TerrainLaneDoubles);
    TerrainLaneDoubles d2 = __builtin_convertvector(h2, TerrainLaneDoubles);
    TerrainLaneDoubles height = d0 + __builtin_convertvector(u, TerrainLaneDoubles) * (d1 - d0) +
                                __builtin_convertvector(v, TerrainLaneDoubles) * (d2 - d0);
    std::memcpy(out, &height, sizeof height);
}

} // namespace

void TerrainHeightsAt(const Terrain* terrain, int n, const float* x, const float* z, double* out)
{
    if (!TerrainHasHeights(terrain)) {
        for (int k = 0; k < n; k++)
            out[k] = 0.0;
        return;
    }
    TerrainField field = {terrain->heights, terrain->samplesPerSide, TerrainInverseSpacing(terrain->spacing),
                          (float)(terrain->samplesPerSide - 1)};
    int k = 0;
    for (; k + 4 <= n; k += 4) {
        // The coordinates as TerrainCellCoordinate makes them; while they
        // are inside, its clamps and TerrainFloor's step change nothing.
        TerrainLanes uc = TerrainLanesAt(x + k) * field.inverse, vc = TerrainLanesAt(z + k) * field.inverse;
        if (TerrainLanesAll((uc >= 0.0f) & (uc < field.inside) & (vc >= 0.0f) & (vc < field.inside)))
            TerrainHeightsInside(field, uc, vc, out + k);
        else
            for (int l = k; l < k + 4; l++)
                out[l] = TerrainHeightAt(terrain, x[l], z[l]);
    }
    for (; k < n; k++)
        out[k] = TerrainHeightAt(terrain, x[k], z[k]);
}

void TerrainNormal(const Terrain* terrain, float x, float z, float out[3])
{
    if (!TerrainHasHeights(terrain)) {
        out[0] = 0.0f;
        out[1] = 1.0f;
        out[2] = 0.0f;
        return;
    }
    TerrainTriangle t = TerrainTriangleAt(terrain, x, z);
    float d = terrain->spacing;
    float h0 = TerrainSampleClamped(terrain, t.bx, t.bz);
    float h1 = TerrainSampleClamped(terrain, t.xn, t.bz);
    float h2 = TerrainSampleClamped(terrain, t.bx, t.zn);
    // Edges P1 - P0 and P2 - P0 of the unclamped corners: one spacing
    // across each, so y comes out as exactly d * d.
    float e1[3] = {(float)(t.xn - t.bx) * d, h1 - h0, 0.0f};
    float e2[3] = {0.0f, h2 - h0, (float)(t.zn - t.bz) * d};
    float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    float sign = n[1] < 0.0f ? -1.0f : 1.0f;
    out[0] = n[0] * sign;
    out[1] = n[1] * sign;
    out[2] = n[2] * sign;
}

void TerrainAlignedFrame(float out[9], float x, float z, float heading)
{
    if (heading >= 3.25f) {
        for (int k = 0; k < 9; k++)
            out[k] = k % 4 == 0 ? 1.0f : 0.0f;
        return;
    }
    float r[3] = {std::cos(heading), 0.0f, -std::sin(heading)};
    float up[3] = {0.0f, 1.0f, 0.0f};
    if (heading > -2 * Pi) {
        float h0 = (float)TerrainHeightAt(ActiveTerrain, x, z);
        float h1 = (float)TerrainHeightAt(ActiveTerrain, x + 1.0f, z);
        float h2 = (float)TerrainHeightAt(ActiveTerrain, x, z + 1.0f);
        float dx = (x + 1.0f) - x;
        float dz = (z + 1.0f) - z;
        float g[3] = {-(h1 - h0) * dz, dx * dz, -(h2 - h0) * dx};
        float length = std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]);
        // Far out a one-foot step vanishes in float; stand upright then.
        if (length > 0.0f && std::isfinite(length) && g[1] > 0.0f) {
            up[0] = g[0] / length;
            up[1] = g[1] / length;
            up[2] = g[2] / length;
        }
    }
    float b[3] = {r[1] * up[2] - r[2] * up[1], r[2] * up[0] - r[0] * up[2], r[0] * up[1] - r[1] * up[0]};
    float bl = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
    if (bl > 0.0f) {
        b[0] /= bl;
        b[1] /= bl;
        b[2] /= bl;
    }
    r[0] = up[1] * b[2] - up[2] * b[1];
    r[1] = up[2] * b[0] - up[0] * b[2];
    r[2] = up[0] * b[1] - up[1] * b[0];
    for (int k = 0; k < 3; k++) {
        out[k * 3 + 0] = r[k];
        out[k * 3 + 1] = up[k];
        out[k * 3 + 2] = b[k];
    }
}
