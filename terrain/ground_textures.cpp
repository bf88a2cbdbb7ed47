// Low-detail textures and placeholder ground textures made at load, and
// their deletion.
#include "terrain/ground_textures.h"

#include "common/memory.h"
#include "common/program_values.h"
#include "media/gl_caps.h"
#include "media/image.h"
#include "media/texture.h"
#include "platform/vosk_base.h"
#include "platform/vosk_window.h"
#include "terrain/ground_texture.h"
#include "terrain/terrain.h"
#include "terrain/terrain_files.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int LowDetailSamples = GroundLowDetailSamples;
constexpr int LowDetailBorder = GroundLowDetailBorder;

// The smallest power of two not below v, at most GroundLowDetailEdgeMax.
int LowDetailEdge(int v)
{
    // A v of 100 gives 128, and 1 or less gives 1. The cap holds as long as GroundLowDetailEdgeMax
    // is itself a power of two.
    int edge = 1;
    while (edge < v && edge < GroundLowDetailEdgeMax)
        edge *= 2;
    return edge;
}

// Ids are zeroed even without a GL context, so a second call finds nothing to delete.
void DeleteTextures(unsigned int* textures, int count)
{
    for (int k = 0; k < count; k++) {
        if (textures[k] && VoskGlContextCurrent())
            glDeleteTextures(1, &textures[k]);
        textures[k] = 0;
    }
}

} // namespace

void LowDetailTexturesCreate(Terrain* terrain)
{
    int s = terrain->samplesPerSide;
    // Rounds up to cover the field: 1025 samples make 16 blocks of 64, and (16 + 6) / 7 = 3
    // textures.
    int m = ((s - 1) / 64 + 6) / 7;
    terrain->lowDetailPerSide = m;
    terrain->lowDetailTextures = (unsigned int*)MustCalloc((size_t)m * m, sizeof(unsigned int));
    terrain->lowDetailDirty = (unsigned char*)MustCalloc(((size_t)m * m + 7) / 8, 1);
    // Edge of the last texture, the one that can be smaller. With 1025 samples it covers 1024 -
    // 896 = 128 plus 64 of border, 192 in all, so its edge is 256.
    terrain->lowDetailTexelScale = 1.0f / (float)LowDetailEdge((s - 1) - (m - 1) * LowDetailSamples + 2 * LowDetailBorder);
    if (DebugLevel >= 1)
        VoskLog("%dx%d low detail textures needed for %dx%d field\n", m, m, s, s);
    for (int r = 0; r < m; r++)
        for (int c = 0; c < m; c++) {
            int w, h;
            // The compose buffer is reused for each texture, so one must be uploaded before the
            // next is copied.
            LowDetailShadingCopy(terrain, c, r, &w, &h);
            terrain->lowDetailTextures[r * m + c] = TextureCreateNoMip(terrain->composeBuffer, w, h, 3);
        }
    terrain->lowDetailCursor = 0;
}

void LowDetailShadingCopy(Terrain* terrain, int column, int row, int* width, int* height)
{
    int s = terrain->samplesPerSide;
    int w = LowDetailEdge((s - 1) - LowDetailSamples * column + 2 * LowDetailBorder);
    int h = LowDetailEdge((s - 1) - LowDetailSamples * row + 2 * LowDetailBorder);
    unsigned char* out = terrain->composeBuffer;
    for (int ty = 0; ty < h; ty++) {
        int sampleRow = std::clamp(LowDetailSamples * row - LowDetailBorder + ty, 0, s - 1);
        for (int tx = 0; tx < w; tx++) {
            // Texel 0 of column 1 is sample 448 - 32 = 416: inside the field the border carries
            // the neighbour's samples, so filtering agrees across the seam. Beyond the field's
            // edge the clamp repeats the outermost sample.
            int sampleColumn = std::clamp(LowDetailSamples * column - LowDetailBorder + tx, 0, s - 1);
            memcpy(out, terrain->shading + 3 * ((size_t)sampleRow * s + sampleColumn), 3);
            out += 3;
        }
    }
    *width = w;
    *height = h;
}

unsigned int GroundPlaceholderTexture(Terrain* terrain, int squareSize, int brightness)
{
    int g = terrain->groundTextureSize;
    // Keeps the divisions below from dividing by zero.
    int q = std::max(squareSize, 1);
    uint8_t* pixels = MipChainAlloc(g, g, 3);
    for (int y = 0; y < g; y++)
        for (int x = 0; x < g; x++) {
            uint8_t v = (((x / q) ^ (y / q)) & 1) ? (uint8_t)(255 * brightness / 255) : (uint8_t)0;
            uint8_t* p = pixels + 3 * ((size_t)y * g + x);
            p[0] = p[1] = p[2] = v;
        }
    MipChainBuildRgb(pixels, g, g);
    TextureId texture = TextureCreateMipmapped(pixels, g, g, 3);
    free(pixels);
    if (!texture)
        return 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    // The filter must fit the way later renders fill the levels. Nearest reads level 0 alone,
    // which suits method 2 when GL cannot generate mipmaps, since its copy writes no other level.
    // RenderCpu uploads each level itself, and method 3 generates them after drawing.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    if (terrain->method == 3) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
        if (GlCaps.glGenerateMipmapEXT)
            GlCaps.glGenerateMipmapEXT(GL_TEXTURE_2D);
    } else if (terrain->method == 2) {
        if (GlCaps.generateMipmap) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP_SGIS, GL_TRUE);
        }
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

void PlaceholderTexturesCreate(Terrain* terrain)
{
    for (int level = 0; level < GroundWindowLevels; level++) {
        unsigned int* slots = &terrain->windowTextures[level][0][0];
        // Coarser levels get smaller, darker squares: level 0 has squares of 64 at brightness 255,
        // level 5 squares of 2 at (1530 - 1275) / 6 = 42.
        for (int k = 0; k < GroundWindowSide * GroundWindowSide; k++)
            slots[k] = GroundPlaceholderTexture(terrain, 64 >> level, (1530 - 255 * level) / 6);
    }
    int pages = TerrainPagesPerSideFor(terrain->sizeExponent);
    for (int k = 0; k < pages * pages; k++) {
        terrain->pageTextures[k] = GroundPlaceholderTexture(terrain, 16, 0);
        // -1 marks a page as never rendered, which GroundTexturesUpdate draws ahead of the window
        // slots.
        terrain->pageStamps[k] = -1;
    }
}

// The counts come from sizeExponent and lowDetailPerSide, so this must run before either changes.
// The id arrays themselves are not freed here.
void GroundTexturesDelete(Terrain* terrain)
{
    if (terrain->framebuffer && VoskGlContextCurrent() && GlCaps.glDeleteFramebuffersEXT)
        GlCaps.glDeleteFramebuffersEXT(1, &terrain->framebuffer);
    terrain->framebuffer = 0;
    DeleteTextures(&terrain->windowTextures[0][0][0], GroundWindowLevels * GroundWindowSide * GroundWindowSide);
    int pages = TerrainPagesPerSideFor(terrain->sizeExponent);
    if (terrain->pageTextures)
        DeleteTextures(terrain->pageTextures, pages * pages);
    if (terrain->lowDetailTextures)
        DeleteTextures(terrain->lowDetailTextures, terrain->lowDetailPerSide * terrain->lowDetailPerSide);
}
