// Marking ground textures stale: the renderer re-renders them lazily, one
// per frame, oldest stamp first.
#include "terrain/ground_dirty.h"

#include "terrain/ground_texture.h"
#include "terrain/terrain.h"
#include "terrain/terrain_values.h"

#include <algorithm>

namespace {

// Marks ground textures stale by a rectangle of samples. Stamps hold 0 for clean or the frame of
// the first change since then, while low-detail textures have one dirty bit each.
// GroundTexturesInvalidate picks between the two by the terrain's method, and GroundTexturesStamp
// covers both the pages and the camera's window levels.
constexpr int PageSamplesShift = 7;     // a page covers 128 samples a side
constexpr int LowDetailSamples = GroundLowDetailSamples;

void StampIfClean(int32_t* stamp, int frame)
{
    // A texture already waiting keeps its older stamp, so repeated changes don't send it back in
    // the queue.
    if (*stamp == 0)
        *stamp = frame;
}

} // namespace

int GroundWindowOrigin(const Terrain* terrain, int level, int cameraCell)
{
    // A slot spans 2 << level samples. At level 0 with the camera in cell 10: (10 - 1) >> 1 is 4,
    // less 1 is 3, so the window starts at sample 6.
    int first = ((cameraCell - (1 << level)) >> (level + 1)) - 1;
    // A field smaller than a level's window has no room to move it.
    int cells = level <= terrain->sizeExponent ? 1 << (terrain->sizeExponent - level) : 0;
    int last = cells - GroundWindowSide;
    // The inner max keeps the upper bound from dropping below 0, which std::clamp doesn't allow.
    return std::clamp(first, 0, std::max(last, 0));
}

void GroundTexturesStamp(Terrain* terrain, int x0, int z0, int x1, int z1)
{
    if (!terrain->heights)
        return;
    int frame = terrain->frameCounter;
    int pages = TerrainPagesPerSideFor(terrain->sizeExponent);
    if (terrain->pageStamps && pages > 0) {
        // Sample 300 is on page 300 >> 7 = 2. A rectangle beyond the field is clamped, so it still
        // stamps the edge pages.
        int px0 = std::clamp(x0 >> PageSamplesShift, 0, pages - 1), px1 = std::clamp(x1 >> PageSamplesShift, 0, pages - 1);
        int pz0 = std::clamp(z0 >> PageSamplesShift, 0, pages - 1), pz1 = std::clamp(z1 >> PageSamplesShift, 0, pages - 1);
        for (int pz = pz0; pz <= pz1; pz++)
            for (int px = px0; px <= px1; px++)
                StampIfClean(&terrain->pageStamps[pz * pages + px], frame);
    }
    for (int level = std::max(GroundTextureMinLevel, 0); level < GroundWindowLevels; level++) {
        int ox = GroundWindowOrigin(terrain, level, terrain->cameraCell[0]);
        int oz = GroundWindowOrigin(terrain, level, terrain->cameraCell[1]);
        int shift = level + 1;
        for (int j = 0; j < GroundWindowSide; j++) {
            int a0 = (oz + j) << shift, a1 = (oz + j + 1) << shift;
            // Touching counts as overlap, because neighbouring slots share their border sample: a
            // change at sample 8 stamps both 6..8 and 8..10.
            if (a0 > z1 || a1 < z0)
                continue;
            for (int i = 0; i < GroundWindowSide; i++) {
                int b0 = (ox + i) << shift, b1 = (ox + i + 1) << shift;
                if (b0 <= x1 && b1 >= x0)
                    StampIfClean(&terrain->windowStamps[level][j][i], frame);
            }
        }
    }
}

void GroundTexturesInvalidate(Terrain* terrain, int x0, int z0, int x1, int z1)
{
    if (terrain->method == 1) {
        GroundTexturesStamp(terrain, x0, z0, x1, z1);
        return;
    }
    int m = terrain->lowDetailPerSide;
    if ((terrain->method != 2 && terrain->method != 3) || !terrain->lowDetailDirty || m <= 0)
        return;
    int c0 = std::clamp(x0 / LowDetailSamples, 0, m - 1), c1 = std::clamp(x1 / LowDetailSamples, 0, m - 1);
    int r0 = std::clamp(z0 / LowDetailSamples, 0, m - 1), r1 = std::clamp(z1 / LowDetailSamples, 0, m - 1);
    for (int r = r0; r <= r1; r++)
        for (int c = c0; c <= c1; c++) {
            int index = r * m + c;
            // Eight textures to a byte: index 9 is bit 1 of byte 1.
            terrain->lowDetailDirty[index >> 3] |= (unsigned char)(1 << (index & 7));
        }
}
