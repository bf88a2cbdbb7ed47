// Which ground texture is rendered this frame: the window rotated with the
// camera, never-rendered pages, unfilled slots coarse first, then the
// longest-stale texture; and the low-detail shading uploads.
#include "terrain/ground_texture.h"

#include "terrain/ground_dirty.h"
#include "terrain/ground_textures.h"
#include "terrain/terrain.h"
#include "terrain/terrain_lod.h"
#include "terrain/terrain_values.h"

#include "media/gl_caps.h"
#include "platform/vosk_base.h"
#include "platform/vosk_window.h"

#include <GL/gl.h>
#include <algorithm>
#include <climits>
#include <cstring>

namespace {

constexpr int PageNodes = 64;
constexpr int LowDetailSamples = GroundLowDetailSamples;
constexpr int DecalPartMax = 256;  // feet, with the workaround

// -1 until a renderer name has been looked at, then 0 or 1.
int Workaround = -1;
GroundRenderSeam RenderSeam;
void* RenderContext;

// A seam replaces the drawing alone: callers set flags and stamps before they get here, so the
// choice of textures runs the same with it.
void Render(Terrain* terrain, unsigned int texture, int x, int z, int size)
{
    if (RenderSeam)
        RenderSeam(RenderContext, texture, x, z, size);
    else
        GroundTextureRender(terrain, texture, x, z, size);
}

int FirstLevel() { return std::max(GroundTextureMinLevel, 0); }

// Slots of level t keep their content when their tile stays in the window:
// the ids rotate toroidally, the flags and stamps of tiles that entered
// are cleared.
void ShiftLevel(Terrain* terrain, int t, int dx, int dz)
{
    // With dx = 1 slot i takes over what slot i + 1 held, and slot 3 gets the texture of slot 0,
    // marked unfilled. Copies are needed because slots are overwritten while others are still to
    // be read. Ids only change places, so none is lost. A shift of four or more on either axis
    // unfills the whole level.
    unsigned int ids[4][4];
    int32_t filled[4][4], stamps[4][4];
    memcpy(ids, terrain->windowTextures[t], sizeof ids);
    memcpy(filled, terrain->windowFilled[t], sizeof filled);
    memcpy(stamps, terrain->windowStamps[t], sizeof stamps);
    for (int j = 0; j < GroundWindowSide; j++)
        for (int i = 0; i < GroundWindowSide; i++) {
            // Masking with 3 also wraps negative sums: -1 becomes 3.
            terrain->windowTextures[t][j][i] = ids[(j + dz) & 3][(i + dx) & 3];
            int64_t oj = (int64_t)j + dz, oi = (int64_t)i + dx;
            bool inside = oi >= 0 && oi <= 3 && oj >= 0 && oj <= 3;
            terrain->windowFilled[t][j][i] = inside ? filled[oj][oi] : 0;
            terrain->windowStamps[t][j][i] = inside ? stamps[oj][oi] : 0;
        }
}

// Reads the current cameraCell, so the window must already be shifted to it. Slots count in tiles
// of 2^t cells: at level 3, tile column 5 starts at cell 40 and is 8 cells wide.
void RenderSlot(Terrain* terrain, int t, int j, int i)
{
    int x0 = GroundWindowOrigin(terrain, t, terrain->cameraCell[0]);
    int z0 = GroundWindowOrigin(terrain, t, terrain->cameraCell[1]);
    terrain->windowFilled[t][j][i] = 1;
    terrain->windowStamps[t][j][i] = 0;
    Render(terrain, terrain->windowTextures[t][j][i], (x0 + i) << t, (z0 + j) << t, 1 << t);
}

// Pages are numbered row by row: with 4 pages a side, index 6 is column 2 of row 1, so it starts
// at cell x = 128, z = 64. Stamp 0 means up to date.
void RenderPage(Terrain* terrain, int index)
{
    int pages = TerrainPagesPerSideFor(terrain->sizeExponent);
    terrain->pageStamps[index] = 0;
    Render(terrain, terrain->pageTextures[index], PageNodes * (index % pages), PageNodes * (index / pages), PageNodes);
}

// New shading makes the ground textures over it stale, so they are stamped for
// GroundTexturesUpdate to render again. In the dirty bits, index 10 is bit 2 of byte 1.
void LowDetailUploadOne(Terrain* terrain, int index)
{
    int m = terrain->lowDetailPerSide;
    int c = index % m, r = index / m;
    terrain->lowDetailDirty[index >> 3] &= (unsigned char)~(1 << (index & 7));
    GroundTexturesStamp(terrain, LowDetailSamples * c, LowDetailSamples * r, LowDetailSamples * (c + 1),
                        LowDetailSamples * (r + 1));
    int w, h;
    LowDetailShadingCopy(terrain, c, r, &w, &h);
    if (!VoskGlContextCurrent())
        return;
    glBindTexture(GL_TEXTURE_2D, terrain->lowDetailTextures[index]);
    // The size depends only on the terrain's samples and the column and row, so it matches the
    // texture made at load.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, terrain->composeBuffer);
}

} // namespace

int GroundTextureWorkaroundFrom(const char* renderer)
{
    int applies = renderer && strstr(renderer, "ATI Radeon X1270") ? 1 : 0;
    if (applies && Workaround != 1)
        VoskLog("Working around ATI Radeon X1270 bug\n");
    Workaround = applies;
    return applies;
}

int GroundDecalParts(float size)
{
    int parts = 1;
    // Doubles the parts until each is at most 256: size 600 goes from 300 with 2 parts to 150 with
    // 4. A size of exactly 256 stays whole, and the cap at 2^20 ends the loop even for an infinite
    // size.
    if (Workaround == 1 && size > DecalPartMax)
        for (parts = 2; size / (float)parts > DecalPartMax && parts < (1 << 20); parts *= 2) {
        }
    return parts;
}

void GroundTextureSetRenderSeam(GroundRenderSeam seam, void* context)
{
    RenderSeam = seam;
    RenderContext = context;
}

// Pages never rendered are all drawn in one call; beyond them a call renders at most one texture,
// which spreads the cost over frames.
void GroundTexturesUpdate(Terrain* terrain)
{
    if (!terrain->heights || !terrain->pageStamps)
        return;
    if (Workaround == -1)
        GroundTextureWorkaroundFrom(GlCaps.renderer);
    // The old window origins must be taken before cameraCell is overwritten below.
    int oldX[GroundWindowLevels], oldZ[GroundWindowLevels];
    for (int t = 0; t < GroundWindowLevels; t++) {
        bool none = terrain->cameraCell[0] <= TerrainCameraCellNone;
        oldX[t] = none ? TerrainCameraCellNone : GroundWindowOrigin(terrain, t, terrain->cameraCell[0]);
        oldZ[t] = none ? TerrainCameraCellNone : GroundWindowOrigin(terrain, t, terrain->cameraCell[1]);
    }
    int pages = TerrainPagesPerSideFor(terrain->sizeExponent);
    for (int k = 0; k < pages * pages; k++)
        if (terrain->pageStamps[k] == -1)
            RenderPage(terrain, k);

    // Reset after the pages, so the count covers only the single render that may follow.
    terrain->decalDrawCount = 0;
    terrain->cameraCell[0] = TerrainCameraCellOf(terrain, terrain->cameraPosition[0]);
    terrain->cameraCell[1] = TerrainCameraCellOf(terrain, terrain->cameraPosition[2]);
    for (int t = GroundWindowLevels - 1; t >= 0; t--)
        ShiftLevel(terrain, t, GroundWindowOrigin(terrain, t, terrain->cameraCell[0]) - oldX[t],
                   GroundWindowOrigin(terrain, t, terrain->cameraCell[1]) - oldZ[t]);

    // Coarse levels fill first, so the mesh soon has something near.
    for (int t = GroundWindowLevels - 1; t >= FirstLevel(); t--)
        for (int j = 0; j < GroundWindowSide; j++)
            for (int i = 0; i < GroundWindowSide; i++)
                if (!terrain->windowFilled[t][j][i]) {
                    RenderSlot(terrain, t, j, i);
                    // Stale textures wait until each slot from FirstLevel up is filled.
                    return;
                }

    // Then the longest-stale texture; window slots win ties over pages.
    int best = INT_MAX, bestLevel = -1, bestIndex = -1;
    for (int t = FirstLevel(); t < GroundWindowLevels; t++)
        for (int k = 0; k < GroundWindowSide * GroundWindowSide; k++) {
            int stamp = terrain->windowStamps[t][k / 4][k % 4];
            // A lower stamp is older, and 0 is up to date and does not compete. The strict
            // comparison keeps the first one found, so on a tie the finer level wins.
            if (stamp >= 1 && stamp < best)
                best = stamp, bestLevel = t, bestIndex = k;
        }
    for (int k = 0; k < pages * pages; k++) {
        int stamp = terrain->pageStamps[k];
        if (stamp >= 1 && stamp < best)
            best = stamp, bestLevel = TerrainPageLevel, bestIndex = k;
    }
    if (bestLevel == TerrainPageLevel)
        RenderPage(terrain, bestIndex);
    else if (bestLevel >= 0)
        RenderSlot(terrain, bestLevel, bestIndex / 4, bestIndex % 4);
}

void LowDetailTexturesUpload(Terrain* terrain, int count)
{
    int m = terrain->lowDetailPerSide;
    if ((terrain->method != 2 && terrain->method != 3) || !terrain->lowDetailTextures || !terrain->lowDetailDirty ||
        m <= 0)
        return;
    int total = m * m, uploads = 0;
    // The cursor lives on between calls, so a small count works through the textures in turn
    // instead of favouring the first ones. The loop makes at most one lap; a count of 0 never
    // matches, so it sets no limit.
    for (int step = 0; step < total; step++) {
        int index = terrain->lowDetailCursor;
        terrain->lowDetailCursor = (index + 1) % total;
        if (index < 0 || index >= total || !((terrain->lowDetailDirty[index >> 3] >> (index & 7)) & 1))
            continue;
        LowDetailUploadOne(terrain, index);
        if (++uploads == count)
            break;
    }
    if (VoskGlContextCurrent())
        glBindTexture(GL_TEXTURE_2D, 0);
}
