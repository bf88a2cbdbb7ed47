// The terrain's level-of-detail mesh: a restricted quadtree of triangle
// fans refined around the camera, its node errors kept current by a
// resumable pass spread over frames, and the drawing of the fans with the
// ground textures. Main thread; drawing needs a GL context unless a seam
// is set.
#pragma once

#include <cstdint>

struct Terrain;

// Work count that finishes any pass in one call.
constexpr int TerrainErrorBudgetAll = 2147483647;
// Work spent per frame after the ticks.
constexpr int TerrainErrorBudgetFrame = 8000;
// Texture level of the pages: coarser than the six window levels.
constexpr int TerrainPageLevel = 6;

// Index of node (x, z) of level L in the node arrays and split bits.
constexpr int64_t TerrainLevelOffset(int level) { return (((int64_t)1 << (2 * level)) - 1) / 3; }
constexpr int64_t TerrainNodeIndex(int level, int x, int z)
{
    return TerrainLevelOffset(level) + ((int64_t)z << level) + x;
}
// The eight finer nodes just outside a node, as offsets from (2x, 2z) one
// level down: an active one forces the node active, or the mesh cracks.
constexpr int TerrainOutsideChildren[8][2] = {{0, -1}, {1, -1}, {2, 0}, {2, 1}, {1, 2}, {0, 2}, {-1, 1}, {-1, 0}};
// 1 when the node's split bit is set.
int TerrainNodeActive(const Terrain* terrain, int level, int x, int z);

// Sample cell of a camera coordinate: floor(coordinate / spacing), held
// within a few field widths first so that a far or non-finite camera
// converts to an int safely (the windows clamp to the field anyway).
int TerrainCameraCellOf(const Terrain* terrain, float coordinate);

// Continues the node-error pass with a work budget: 1 when the front array
// reflects the current version, 0 when the budget ran out first. A budget
// of 0 or less still computes one row.
int TerrainUpdateErrors(Terrain* terrain, int budget);

// Draws the terrain for the camera stored in it: depth function GL_ALWAYS
// expected, back-to-front fans. Leaves blending off, texturing on, the
// vertex arrays disabled; advances the frame counter.
void TerrainDraw(Terrain* terrain);

// The per-frame error budget, then one changed low-detail texture.
void TerrainRefresh(Terrain* terrain);
// Errors finished at once, one low-detail texture, and the ground-texture
// window rebuilt from scratch (after editing).
void TerrainRefreshAll(Terrain* terrain);

// Debug walk of the split tree after a draw (start at 0, 0, 0): the first
// time an inactive node borders an active finer one, "Found a crack!\n"
// goes to the log and 1 is returned; nothing more is ever reported.
int TerrainCheckCracks(const Terrain* terrain, int level, int x, int z);

// Where the mesh's binds and fans go instead of GL, so the mesh can be
// examined without a window. Positions are 3 floats and texture
// coordinates 2 floats a vertex, the centre first.
struct TerrainDrawSeam {
    void* context;
    void (*bind)(void* context, unsigned int texture, int textureLevel);
    void (*fan)(void* context, const float* positions, const float* texCoords, int vertexCount);
};
// Null restores GL drawing.
void TerrainDrawSetSeam(const TerrainDrawSeam* seam);
