/*
 * Checks how the terrain record is sized, refused and released, and how heights, normals and
 * aligned frames are read from it, inside the field and beyond its border. FieldOf allocates the
 * one static record again and fills it from a formula, so expected values can be worked out by
 * hand. Samples lie in row order, and each cell between them is cut by a diagonal that alternates
 * like a checkerboard; a height comes from the triangle the point falls in. PlainHeightAt spells
 * that rule out, and the single and batch lookups must match it to the last bit.
 */
#include "terrain/terrain.h"
#include "terrain/terrain_heights.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace {

// A field on the static record with heights from f(column, row).
template <typename F> Terrain* FieldOf(int n, float spacing, F f)
{
    // The record is allocated again without a release in between, so a pointer from an earlier
    // call sees the new field.
    Terrain* t = ActiveTerrain;
    EXPECT_EQ(TerrainAllocate(t, n, spacing), 1);
    int s = t->samplesPerSide;
    for (int j = 0; j < s; j++)
        for (int i = 0; i < s; i++)
            t->heights[j * s + i] = f(i, j);
    return t;
}

float SampleAt(const Terrain* t, int i, int j) { return t->heights[j * t->samplesPerSide + i]; }

} // namespace

TEST(TerrainRecord, StartsUnloaded)
{
    // These values hold only while nothing earlier in the process has changed the static record.
    const Terrain* t = ActiveTerrain;
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->heights, nullptr);
    EXPECT_EQ(t->method, 0);
    EXPECT_EQ(t->groundTextureSize, 128);
    EXPECT_EQ(t->cameraCell[0], -1000000);
    EXPECT_EQ(t->cameraCell[1], -1000000);
    EXPECT_EQ(t->frameCounter, 0);
    EXPECT_EQ(t->locked, 0);
    // Sampling an unloaded record reads nothing.
    EXPECT_EQ(TerrainHeightAt(t, 10.0f, 10.0f), 0.0);
    float n[3];
    TerrainNormal(t, 10.0f, 10.0f, n);
    EXPECT_EQ(n[1], 1.0f);
}

TEST(TerrainRecord, AllocatesForExponentAndSpacing)
{
    struct Case {
        int n;
        float spacing;
        int samples, cells, pages;
        int64_t nodes;
    };
    // For exponent n there are 2^n cells and 2^(n+1) + 1 samples per side, and one page per 64
    // cells along a side. Nodes add up the powers of 4 from 0 to n: for n = 6, 1 + 4 + ... + 4096
    // = 5461. Below 64 cells there are no pages, and the page stamps are null.
    const Case cases[] = {
        {0, 3.0f, 3, 1, 0, 1},
        {1, 0.5f, 5, 2, 0, 5},
        {6, 2.0f, 129, 64, 1, 5461},
        {7, 1.5f, 257, 128, 2, 21845},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        Terrain* t = ActiveTerrain;
        // ASSERT leaves the test on failure, since the checks below index into the arrays.
        ASSERT_EQ(TerrainAllocate(t, c.n, c.spacing), 1);
        EXPECT_EQ(t->sizeExponent, c.n);
        EXPECT_EQ(t->samplesPerSide, c.samples);
        EXPECT_EQ(TerrainCellsPerSideFor(c.n), c.cells);
        EXPECT_EQ(TerrainPagesPerSideFor(c.n), c.pages);
        EXPECT_EQ(TerrainNodeCountFor(c.n), c.nodes);
        EXPECT_EQ(t->spacing, c.spacing);
        EXPECT_EQ(t->doubleSpacing, 2 * c.spacing);
        EXPECT_EQ(t->extent, (float)(c.samples - 1) * c.spacing);
        EXPECT_EQ(t->version, 1);
        EXPECT_EQ(t->errorUpdate.level, c.n);
        EXPECT_EQ(t->errorUpdate.stamp, 0);
        // Every array reaches its last element (the sanitizers check the bounds).
        size_t last = (size_t)c.samples * (size_t)c.samples - 1;
        EXPECT_EQ(t->heights[last], 0.0f);
        EXPECT_EQ(t->shading[last * 3 + 2], 0);
        EXPECT_EQ(t->shadows[last], 0);
        EXPECT_EQ(t->tileMap[c.cells * c.cells - 1], 0);
        EXPECT_EQ(t->nodeErrors[c.nodes - 1], 0.0f);
        EXPECT_EQ(t->nodeErrorsNext[c.nodes - 1], 0.0f);
        // One bit per node, rounded up to whole bytes: 5 nodes take (5 + 7) / 8 = 1 byte.
        EXPECT_EQ(t->splitBits[(c.nodes + 7) / 8 - 1], 0);
        if (c.pages) {
            EXPECT_EQ(t->pageStamps[c.pages * c.pages - 1], -1);
            EXPECT_EQ(t->pageTextures[c.pages * c.pages - 1], 0u);
        } else {
            EXPECT_EQ(t->pageStamps, nullptr);
        }
    }
    TerrainRelease(ActiveTerrain);
    EXPECT_EQ(ActiveTerrain->heights, nullptr);
    EXPECT_EQ(ActiveTerrain->samplesPerSide, 0);
    EXPECT_EQ(ActiveTerrain->groundTextureSize, 128);
}

TEST(TerrainRecord, RefusesUnusableSizes)
{
    const float inf = std::numeric_limits<float>::infinity();
    // In the last pair the spacing itself is finite, but the extent of 8192 spacings of 1e38
    // overflows a float. A refusal leaves the record unloaded, so height lookups on it still
    // return 0.
    const struct {
        int n;
        float spacing;
    } cases[] = {{-1, 1.0f}, {13, 1.0f}, {31, 1.0f}, {2, 0.0f}, {2, -1.0f}, {2, std::nanf("")}, {2, inf}, {12, 1e38f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << " " << c.spacing);
        EXPECT_EQ(TerrainAllocate(ActiveTerrain, c.n, c.spacing), 0);
        EXPECT_EQ(ActiveTerrain->heights, nullptr);
        EXPECT_EQ(TerrainHeightAt(ActiveTerrain, 1.0f, 1.0f), 0.0);
    }
}

TEST(TerrainHeight, RaisedCentreOfTinyField)
{
    // Cell (0, 0) is cut from (0, 0) to the raised (1, 1), so its middle reads 0.5; cut the other
    // way it would read 0. Point (0.25, 0.75) lies in the triangle (0, 0), (0, 1), (1, 1), where
    // the height equals x.
    const Terrain* t = FieldOf(0, 1.0f, [](int i, int j) { return i == 1 && j == 1 ? 1.0f : 0.0f; });
    EXPECT_EQ(TerrainHeightAt(t, 0.5f, 0.5f), 0.5);
    EXPECT_EQ(TerrainHeightAt(t, 1.5f, 0.5f), 0.5);
    EXPECT_EQ(TerrainHeightAt(t, 0.25f, 0.75f), 0.25);
    // Samples return themselves.
    EXPECT_EQ(TerrainHeightAt(t, 1.0f, 1.0f), 1.0);
    EXPECT_EQ(TerrainHeightAt(t, 2.0f, 0.0f), 0.0);
}

TEST(TerrainHeight, PlaneIsExactAtBinaryFractions)
{
    const Terrain* t = FieldOf(0, 1.0f, [](int i, int j) { return (float)(i + 10 * j); });
    // Steps of 0.125 are exact in binary, so equality needs no tolerance. On a plane it makes no
    // difference which diagonal cuts a cell.
    for (float x = 0.0f; x <= 2.0f; x += 0.125f)
        for (float z = 0.0f; z <= 2.0f; z += 0.125f)
            ASSERT_EQ(TerrainHeightAt(t, x, z), (double)x + 10.0 * (double)z) << x << " " << z;
}

TEST(TerrainHeight, DiagonalsFollowTheCheckerboard)
{
    // Distinct heights show which diagonal splits each cell: along the
    // diagonal the height runs straight between its two end samples.
    const Terrain* t = FieldOf(1, 2.0f, [](int i, int j) { return (float)((i * 7 + j * 13) % 11); });
    for (int j = 0; j < 4; j++) {
        for (int i = 0; i < 4; i++) {
            SCOPED_TRACE(testing::Message() << "cell " << i << " " << j);
            bool same = ((i + j) & 1) == 0;
            // Even cells are cut from (i, j) to (i + 1, j + 1), odd ones from (i + 1, j) to (i, j
            // + 1), so bx - ax is 1 or -1.
            int ax = same ? i : i + 1, bx = same ? i + 1 : i;
            double a = SampleAt(t, ax, j), b = SampleAt(t, bx, j + 1);
            // Heights stay within 0 to 10, so over a spacing of 2 the two points 0.002 apart in
            // the last check differ by at most about 0.01, well under its tolerance.
            for (float f : {0.25f, 0.5f, 0.75f}) {
                float x = 2.0f * ((float)ax + f * (float)(bx - ax));
                float z = 2.0f * ((float)j + f);
                EXPECT_DOUBLE_EQ(TerrainHeightAt(t, x, z), a + f * (b - a));
                // Continuous across the diagonal.
                EXPECT_NEAR(TerrainHeightAt(t, x + 1e-3f, z), TerrainHeightAt(t, x - 1e-3f, z), 0.05);
            }
        }
    }
}

TEST(TerrainHeight, OutsideTheFieldExtendsTheBorder)
{
    const Terrain* t = FieldOf(1, 1.0f, [](int i, int j) { return (float)(i * i + 3 * j); });
    // NaN counts as before the field, just like minus infinity, so it reads the border at column
    // or row 0.
    const float nan = std::nanf(""), inf = std::numeric_limits<float>::infinity();
    // Left of the field only z matters: column 0 runs 3 per sample.
    for (float x : {-0.25f, -1.0f, -7.5f, -1e30f, -inf, nan})
        for (float z : {0.0f, 1.5f, 2.25f, 4.0f}) {
            SCOPED_TRACE(testing::Message() << x << " " << z);
            EXPECT_DOUBLE_EQ(TerrainHeightAt(t, x, z), 3.0 * z);
        }
    // Beyond the far corner every point reads sample (4, 4).
    for (float far : {4.0f, 4.5f, 1e9f, 1e30f, inf})
        EXPECT_EQ(TerrainHeightAt(t, far, far), 16.0 + 12.0) << far;
    // Past the far column the border column 4 holds; rows still blend.
    EXPECT_DOUBLE_EQ(TerrainHeightAt(t, 3e38f, 2.5f), 16.0 + 7.5);
    // Row 0 is used for the NaN z, which leaves 2 * 2 + 0 = 4.
    EXPECT_DOUBLE_EQ(TerrainHeightAt(t, 2.0f, nan), 4.0);
}

// The height as the plain floor, division and branches give it.
double PlainHeightAt(const Terrain* t, float x, float z)
{
    int s = t->samplesPerSide;
    // The reciprocal is rounded to float once and then multiplied. Dividing by the spacing instead
    // could differ in the last bit and upset the bitwise comparisons.
    float inverse = 1.0f / t->spacing;
    auto cell = [&](float w) {
        float c = w * inverse;
        // Written as a negated >= so that NaN also goes to -1. The limits keep the later
        // conversion to int defined, and cells -1 and s read border samples alone once the indices
        // are clamped.
        return !(c >= -1.0f) ? -1.0f : c > (float)s ? (float)s : c;
    };
    float uc = cell(x), vc = cell(z);
    int i = (int)std::floor(uc), j = (int)std::floor(vc);
    int bx = i, bz = j, xn = i + 1, zn = j + 1;
    float u = uc - (float)i, v = vc - (float)j;
    // The base corner (bx, bz) is the triangle's right angle, off the diagonal, and u and v are
    // measured from it. In even cells it sits on the right, so u is mirrored. The parity test
    // works for index -1 too, which keeps the checkerboard going outside the field.
    if (((i ^ j) & 1) == 0) {
        u = 1.0f - u;
        bx = i + 1;
        xn = i;
    }
    // Past the diagonal the opposite corner becomes the base. For (0.25, 0.75) in cell (0, 0), u
    // and v are both 0.75 here and add up to 1.5, so both turn to 0.25 and the base moves from (1,
    // 0) to (0, 1).
    if (u + v > 1.0f) {
        u = 1.0f - u;
        v = 1.0f - v;
        std::swap(bx, xn);
        std::swap(bz, zn);
    }
    auto at = [&](int c, int r) {
        c = c < 0 ? 0 : c > s - 1 ? s - 1 : c;
        r = r < 0 ? 0 : r > s - 1 ? s - 1 : r;
        return (double)SampleAt(t, c, r);
    };
    double h0 = at(bx, bz), h1 = at(xn, bz), h2 = at(bx, zn);
    return h0 + (double)u * (h1 - h0) + (double)v * (h2 - h0);
}

// Bit for bit the plain form, one point and a batch, on both sides of zero,
// on sample lines and diagonals, outside the field, and with the spacing
// changing between fields (1 / 3.7 rounds).
TEST(TerrainHeight, SameBitsAsThePlainForm)
{
    const float nan = std::nanf("");
    std::vector<float> x, z;
    for (float a : {-9.0f, -3.7f, -1.0f, -0.5f, -1e-9f, -0.0f, 0.0f, 1e-9f, 0.3f, 1.0f, 1.5f, 2.0f, 3.7f, 5.55f, 7.4f,
                    14.8f, 1e30f, nan})
        for (float b : {-1.25f, -0.0f, 0.0f, 0.7f, 1.0f, 2.5f, 3.7f, 6.1f, 7.4f, 8.0f, 29.6f})
            for (int swap = 0; swap < 2; swap++) {
                x.push_back(swap ? b : a);
                z.push_back(swap ? a : b);
            }
    // 3.7 comes back after 0.75, so a scale kept from the field before would give wrong heights.
    for (float spacing : {1.0f, 3.7f, 0.75f, 3.7f}) {
        SCOPED_TRACE(spacing);
        const Terrain* t = FieldOf(2, spacing, [](int i, int j) { return (float)((i * 7 + j * 13) % 11) * 0.37f; });
        std::vector<double> batch(x.size());
        TerrainHeightsAt(t, (int)x.size(), x.data(), z.data(), batch.data());
        for (size_t k = 0; k < x.size(); k++) {
            double plain = PlainHeightAt(t, x[k], z[k]);
            // Comparing bits also tells -0 from 0, which == on doubles does not.
            ASSERT_EQ(std::bit_cast<uint64_t>(TerrainHeightAt(t, x[k], z[k])), std::bit_cast<uint64_t>(plain))
                << x[k] << " " << z[k];
            ASSERT_EQ(std::bit_cast<uint64_t>(batch[k]), std::bit_cast<uint64_t>(plain)) << x[k] << " " << z[k];
        }
    }
}

// The batch takes four points at a time inside the field and one at a time
// near its far border and beyond: points scattered over a wider field, the
// last sample lines, and batches that leave one to three over.
TEST(TerrainHeight, BatchSameBitsAcrossTheField)
{
    const Terrain* t = FieldOf(3, 1.3f, [](int i, int j) { return (float)((i * 29 + j * 17) % 23) * 0.61f - 4.0f; });
    float extent = 16 * 1.3f;
    std::vector<float> x, z;
    uint32_t seed = 11;
    for (int k = 0; k < 400; k++) {
        // Unsigned arithmetic wraps, so the points are the same on every run. The upper 24 bits
        // fit a float exactly, and 2^-24 scales them to at least 0 and below 1.
        seed = seed * 1664525u + 1013904223u;
        x.push_back((float)(seed >> 8) * 0x1p-24f * extent);
        seed = seed * 1664525u + 1013904223u;
        z.push_back((float)(seed >> 8) * 0x1p-24f * extent);
    }
    for (float edge : {15 * 1.3f, std::nextafter(extent, 0.0f), extent, 0.0f, 1.3f})
        for (int k = 0; k < 4; k++) {
            // The four turns put the edge in z, in both coordinates, in neither and in x.
            x.push_back(k % 2 ? edge : 5.0f);
            z.push_back(k < 2 ? edge : 7.7f);
        }
    // The list holds 420 points, so the four sizes leave 0, 3, 2 and 1 over after groups of four.
    for (size_t n : {x.size(), x.size() - 1, x.size() - 2, x.size() - 3}) {
        std::vector<double> batch(n);
        TerrainHeightsAt(t, (int)n, x.data(), z.data(), batch.data());
        for (size_t k = 0; k < n; k++)
            ASSERT_EQ(std::bit_cast<uint64_t>(batch[k]), std::bit_cast<uint64_t>(PlainHeightAt(t, x[k], z[k])))
                << n << ": " << x[k] << " " << z[k];
    }
}

TEST(TerrainNormalTest, LevelGroundGivesSpacingSquaredUp)
{
    // The normal is not brought to unit length: its y is 3 * 3 = 9. The points run past both ends
    // of the field's 0 to 12, where the extended border is level as well.
    const Terrain* t = FieldOf(1, 3.0f, [](int, int) { return 5.0f; });
    for (float x = -1.0f; x <= 13.0f; x += 0.75f)
        for (float z = -1.0f; z <= 13.0f; z += 0.75f) {
            float n[3];
            TerrainNormal(t, x, z, n);
            ASSERT_EQ(n[0], 0.0f);
            ASSERT_EQ(n[1], 9.0f);
            ASSERT_EQ(n[2], 0.0f);
        }
}

TEST(TerrainNormalTest, SlopeFromEitherTriangle)
{
    // y = x / 2 + 5 z with spacing 2: upward normal (-1/2, 1, -5) scaled to y = 4.
    const Terrain* t = FieldOf(1, 2.0f, [](int i, int j) { return (float)(i + 10 * j); });
    for (float x : {0.3f, 1.7f, 2.5f, 3.9f, 5.2f, 7.7f})
        for (float z : {0.2f, 1.8f, 2.6f, 6.1f}) {
            // A cell's edges are (2, 1, 0) and (0, 10, 2), and their cross product is (-2, 4, -20)
            // in both triangles, so whole numbers can be compared exactly.
            float n[3];
            TerrainNormal(t, x, z, n);
            EXPECT_EQ(n[0], -2.0f);
            EXPECT_EQ(n[1], 4.0f);
            EXPECT_EQ(n[2], -20.0f);
        }
}

TEST(TerrainFrame, HeadingLimitsAndSlope)
{
    // A slope rising along +x by 1 per foot.
    FieldOf(2, 1.0f, [](int i, int) { return (float)i; });
    // The frame is stored by rows, so column k is f[k], f[3 + k], f[6 + k]. The calls below are
    // given no field: they follow the slope just put on the static record.
    float f[9];

    // A heading of 3.25 gives the exact identity, with neither turn nor tilt, although the ground
    // slopes here.
    TerrainAlignedFrame(f, 2.0f, 2.0f, 3.25f);
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int k = 0; k < 9; k++)
        EXPECT_EQ(f[k], identity[k]) << k;

    // -7 ignores the slope: the level rotation about y.
    const float h = -7.0f;
    TerrainAlignedFrame(f, 2.0f, 2.0f, h);
    const float level[9] = {std::cos(h), 0, std::sin(h), 0, 1, 0, -std::sin(h), 0, std::cos(h)};
    for (int k = 0; k < 9; k++)
        EXPECT_NEAR(f[k], level[k], 1e-6f) << k;

    // Otherwise the up column is the ground's unit normal (-1, 1, 0) / sqrt 2
    // and the columns stay orthonormal.
    TerrainAlignedFrame(f, 2.0f, 2.0f, 0.5f);
    const float s = std::sqrt(0.5f);
    EXPECT_NEAR(f[1], -s, 1e-6f);
    EXPECT_NEAR(f[4], s, 1e-6f);
    EXPECT_NEAR(f[7], 0.0f, 1e-6f);
    for (int a = 0; a < 3; a++)
        for (int b = 0; b < 3; b++) {
            // Dot product of columns a and b: 1 for a column with itself, 0 for two different
            // ones.
            float dot = f[a] * f[b] + f[3 + a] * f[3 + b] + f[6 + a] * f[6 + b];
            EXPECT_NEAR(dot, a == b ? 1.0f : 0.0f, 1e-6f) << a << b;
        }
}
