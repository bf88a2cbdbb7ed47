// Node errors of the level-of-detail quadtree, computed from the finest
// level up to the root by a pass that can stop after any row and resume
// there, so a deformed field catches up over frames without a stall.
#include "terrain/terrain_lod.h"

#include "terrain/ground_texture.h"
#include "terrain/terrain.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int TriangleStartCost = 10;
constexpr double HalfDiagonal = 0.7071067811865476;
// Distance from a node's centre to the centres of the finer nodes that
// border it from outside, in child sizes: sqrt(10) / 2, one part in 1024
// larger so rounding never lets a neighbour's radius slip past the node.
constexpr double NeighbourReach = 3.1622776985168457 * 0.50048828125;

struct ErrorTriangle {
    int ax, az;  // right-angle corner
    int bx, cz;  // the corner along x and the one along z
};

// Parity picks the diagonal, so neighbouring squares share theirs with the
// cell triangles of the height sampling.
ErrorTriangle ErrorTriangleOf(int x, int z, int half, int second)
{
    int x0 = 2 * x * half, x1 = x0 + 2 * half;
    int z0 = 2 * z * half, z1 = z0 + 2 * half;
    if (((x ^ z) & 1) == 0)
        return second ? ErrorTriangle{x1, z1, x0, z0} : ErrorTriangle{x0, z0, x1, z1};
    return second ? ErrorTriangle{x1, z0, x0, z1} : ErrorTriangle{x0, z1, x1, z0};
}

// Largest deviation of row r of the triangle from the triangle's plane.
float ErrorRowMaximum(const Terrain* terrain, const ErrorTriangle& t, int leg, int row, float maximum)
{
    int samples = terrain->samplesPerSide;
    const float* heights = terrain->heights;
    int ux = t.bx > t.ax ? 1 : -1;
    int wz = t.cz > t.az ? 1 : -1;
    float ha = heights[t.az * samples + t.ax];
    float stepB = (heights[t.az * samples + t.bx] - ha) / (float)leg;
    float stepC = (heights[t.cz * samples + t.ax] - ha) / (float)leg;
    int z = t.az + row * wz;
    const float* line = heights + (ptrdiff_t)z * samples;
    float base = ha + (float)row * stepC;
    for (int k = 0; k <= leg - row; k++) {
        float deviation = std::fabs(line[t.ax + k * ux] - (base + (float)k * stepB));
        maximum = std::max(maximum, deviation);
    }
    return maximum;
}

// A usable threshold: --detail 0 (or a negative or NaN one) would make the
// errors infinite, or NaN on flat nodes.
double ErrorThreshold(const Terrain* terrain)
{
    float threshold = terrain->lodThreshold;
    return threshold > FLT_MIN ? threshold : FLT_MIN;
}

// The node's entry in the back array once both triangles are walked.
float ErrorNodeEntry(const Terrain* terrain, int level, int x, int z, float maximum)
{
    double extent = terrain->extent;
    double own = maximum / ErrorThreshold(terrain) + HalfDiagonal * extent * std::ldexp(1.0, -level);
    own *= own;
    if (level == terrain->sizeExponent)
        return (float)own;
    const float* back = terrain->nodeErrorsNext;
    int side = 2 << level;
    double neighbour = 0;
    for (const auto& offset : TerrainOutsideChildren) {
        int cx = 2 * x + offset[0], cz = 2 * z + offset[1];
        if (cx >= 0 && cz >= 0 && cx < side && cz < side)
            neighbour = std::max(neighbour, (double)back[TerrainNodeIndex(level + 1, cx, cz)]);
    }
    double reach = std::sqrt(neighbour) + std::ldexp(1.0, -(level + 1)) * extent * NeighbourReach;
    double entry = std::max(own, reach * reach);
    for (int c = 0; c < 4; c++)
        entry = std::max(entry, (double)back[TerrainNodeIndex(level + 1, 2 * x + (c & 1), 2 * z + (c >> 1))]);
    return (float)entry;
}

} // namespace

int TerrainUpdateErrors(Terrain* terrain, int budget)
{
    TerrainErrorUpdate* u = &terrain->errorUpdate;
    if (!terrain->heights || !terrain->nodeErrors || !terrain->nodeErrorsNext)
        return 1;
    if (u->stamp >= 0) {
        if (u->stamp == terrain->version)
            return 1;
        u->stamp = -terrain->version;
    }
    u->budgetLeft = budget;
    int cells = terrain->samplesPerSide - 1;
    for (; u->level >= 0; u->level--) {
        int side = 1 << u->level;
        int half = cells >> (u->level + 1);
        int leg = 2 * half;
        for (; u->z < side; u->z++) {
            for (; u->x < side; u->x++) {
                for (; u->halfDone < 2; u->halfDone++) {
                    ErrorTriangle t = ErrorTriangleOf(u->x, u->z, half, u->halfDone);
                    u->budgetLeft -= TriangleStartCost;
                    while (u->row <= leg) {
                        u->runningMax = ErrorRowMaximum(terrain, t, leg, u->row, u->runningMax);
                        u->budgetLeft -= leg - u->row - 1;
                        u->row++;
                        if (u->budgetLeft < 0)
                            return 0;
                    }
                    u->row = 0;
                }
                u->halfDone = 0;
                terrain->nodeErrorsNext[TerrainNodeIndex(u->level, u->x, u->z)] =
                    ErrorNodeEntry(terrain, u->level, u->x, u->z, u->runningMax);
                u->runningMax = 0;
            }
            u->x = 0;
        }
        u->z = 0;
    }
    std::swap(terrain->nodeErrors, terrain->nodeErrorsNext);
    u->stamp = -u->stamp;
    u->level = terrain->sizeExponent;
    u->x = 0;
    u->z = 0;
    return 1;
}

void TerrainRefresh(Terrain* terrain)
{
    TerrainUpdateErrors(terrain, TerrainErrorBudgetFrame);
    LowDetailTexturesUpload(terrain, 1);
}

void TerrainRefreshAll(Terrain* terrain)
{
    TerrainUpdateErrors(terrain, TerrainErrorBudgetAll);
    LowDetailTexturesUpload(terrain, 1);
    // The ground-texture window starts again from nothing.
    terrain->cameraCell[0] = TerrainCameraCellNone;
}
