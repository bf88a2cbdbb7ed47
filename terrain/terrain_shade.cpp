// Shading of a sample from its normal and the sun, the smooth deformation
// brush and the rectangle reshade.
#include "terrain/terrain_shade.h"

#include "media/scene_values.h"
#include "terrain/ground_dirty.h"
#include "terrain/terrain.h"

#include <algorithm>
#include <cmath>

namespace {

// The 8 neighbours of a sample, in turn round it.
constexpr int NeighbourSteps[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};

// Reads past the border repeat the nearest edge sample, which lets the normals and the brush ask
// for neighbours without checking bounds.
float HeightClamped(const Terrain* terrain, int column, int row)
{
    int last = terrain->samplesPerSide - 1;
    return terrain->heights[std::clamp(row, 0, last) * terrain->samplesPerSide + std::clamp(column, 0, last)];
}

struct Vector {
    float x, y, z;
};

Vector Normalised(Vector v)
{
    float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Written as a negated test so that a NaN length ends here too, along with zero.
    if (!(length > 0))
        return {0, 0, 0};
    return {v.x / length, v.y / length, v.z / length};
}

// Both ends are included and nothing is clamped here: callers must pass a rectangle inside the
// field, because the output pointer is computed straight from row and column.
void ShadeRect(Terrain* terrain, int x0, int z0, int x1, int z1)
{
    int s = terrain->samplesPerSide;
    for (int row = z0; row <= z1; row++)
        for (int column = x0; column <= x1; column++)
            TerrainShadeVertex(terrain, column, row, terrain->shading + 3 * ((size_t)row * (size_t)s + (size_t)column));
}

} // namespace

void TerrainShadeVertex(const Terrain* terrain, int column, int row, unsigned char out[3])
{
    if (!terrain->heights) {
        out[0] = out[1] = out[2] = 0;
        return;
    }
    int last = terrain->samplesPerSide - 1;
    int x = std::clamp(column, 0, last), z = std::clamp(row, 0, last);
    float d = terrain->spacing;
    float h = HeightClamped(terrain, x, z);
    Vector q[8];
    for (int k = 0; k < 8; k++) {
        int dx = NeighbourSteps[k][0], dz = NeighbourSteps[k][1];
        // Off the border the step is still a full spacing while the height is the edge's, so the
        // ground seems to run on level and no edge of the fan has zero length.
        q[k] = {(float)dx * d, HeightClamped(terrain, x + dx, z + dz) - h, (float)dz * d};
    }
    Vector sum{0, 0, 0};
    for (int k = 0; k < 8; k++) {
        const Vector& a = q[k];
        // The mask wraps 7 + 1 to 0, closing the fan of eight triangles round the sample.
        const Vector& b = q[(k + 1) & 7];
        // With the neighbours in this order, b cross a points up: level ground gives (0, 1, 0).
        // Each triangle is normalised before it is added, so a large steep one counts no more than
        // a small flat one.
        Vector cross = Normalised({b.y * a.z - b.z * a.y, b.z * a.x - b.x * a.z, b.x * a.y - b.y * a.x});
        sum = {sum.x + cross.x, sum.y + cross.y, sum.z + cross.z};
    }
    Vector normal = Normalised(sum);
    const float* sun = Lighting.sunVector;
    float light = std::clamp(normal.x * sun[0] + normal.y * sun[1] + normal.z * sun[2], 0.0f, 1.0f);
    // A shadow byte of 0 leaves the sun whole and 255 removes it; the ambient light is added
    // afterwards and is not shadowed.
    light *= 1.0f - (float)terrain->shadows[(size_t)z * (size_t)terrain->samplesPerSide + (size_t)x] / 255.0f;
    for (int c = 0; c < 3; c++) {
        // The 0.5 is the half scale: full sun of colour 1 with no ambient gives 127.5, cut to 127,
        // which leaves room for light up to about twice that. NaN fails both tests below and ends
        // as 0.
        float v = (Lighting.sunColour[c] * light + Lighting.ambient[c]) * 0.5f;
        float byte = std::trunc(255.0f * v);
        out[c] = (unsigned char)(byte >= 255 ? 255 : byte > 0 ? byte : 0);
    }
}

void TerrainDeform(Terrain* terrain, float x, float z, float radius, float amount)
{
    if (amount == 0 || !terrain->heights)
        return;
    int s = terrain->samplesPerSide;
    float d = terrain->spacing;
    // From here on lengths are in samples, not world units.
    float r = radius / d;
    // A brush wider than the field is a field-wide brush; NaN is none.
    if (!(r >= 0))
        r = 0;
    r = std::min(r, (float)s);
    int c = (int)std::ceil(r);
    // Far outside, every sample of the brush is outside too: keep the
    // centre within reach of an int.
    float reach = (float)(c + 2);
    float cx = std::clamp(x / d, -reach, (float)s + reach);
    float cz = std::clamp(z / d, -reach, (float)s + reach);
    if (std::isnan(cx) || std::isnan(cz))
        cx = cz = -reach;
    int ix = (int)std::floor(cx), iz = (int)std::floor(cz);

    // The range covers each sample the brush can reach: at cx 10.3 with r 2.5, c is 3 and i runs
    // from 8 to 13. With r at 0 it is empty, so the division by r below is never made.
    for (int j = iz - c + 1; j <= iz + c; j++)
        for (int i = ix - c + 1; i <= ix + c; i++) {
            float dist = std::sqrt((cx - (float)i) * (cx - (float)i) + (cz - (float)j) * (cz - (float)j));
            float f = 0;
            if (dist <= r) {
                float t = dist / r;
                // A smooth step from 1 at the centre to 0 at the rim, level at both ends; halfway
                // out it is 1 - 0.75 + 0.25 = 0.5.
                f = 1 - 3 * t * t + 2 * t * t * t;
            }
            float value = f * amount + HeightClamped(terrain, i, j);
            if (i < 0 || j < 0 || i >= s || j >= s || terrain->locked)
                continue;
            terrain->modified = 1;
            // The range can only grow here; SaveFolderFiles measures it afresh.
            terrain->maxHeight = std::max(terrain->maxHeight, value);
            terrain->minHeight = std::min(terrain->minHeight, value);
            terrain->heights[(size_t)j * (size_t)s + (size_t)i] = value;
        }

    // One sample wider on each side than the heights changed above, because a normal depends on
    // the eight neighbours. A brush wholly off the field leaves an empty rectangle, which is
    // skipped.
    int x0 = std::max(ix - c, 0), x1 = std::min(ix + c + 1, s - 1);
    int z0 = std::max(iz - c, 0), z1 = std::min(iz + c + 1, s - 1);
    if (x0 <= x1 && z0 <= z1) {
        ShadeRect(terrain, x0, z0, x1, z1);
        GroundTexturesInvalidate(terrain, x0, z0, x1, z1);
    }
    terrain->version++;
}

void TerrainReshade(Terrain* terrain, int x0, int z0, int x1, int z1)
{
    if (!terrain->heights)
        return;
    int last = terrain->samplesPerSide - 1;
    // Clamping both ends moves a rectangle that lies outside onto the nearest edge: columns 20 to
    // 30 of a 16-sample field become 15 to 15.
    x0 = std::clamp(x0, 0, last);
    x1 = std::clamp(x1, 0, last);
    z0 = std::clamp(z0, 0, last);
    z1 = std::clamp(z1, 0, last);
    ShadeRect(terrain, x0, z0, x1, z1);
    GroundTexturesInvalidate(terrain, x0, z0, x1, z1);
}
