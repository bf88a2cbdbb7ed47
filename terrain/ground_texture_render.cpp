// Rendering one ground texture: on the processor (method 1), or by drawing
// the tiles, decals and shading as quads into the back buffer (method 2)
// or straight into the texture (method 3).
#include "terrain/ground_texture.h"

#include "terrain/decals.h"
#include "terrain/terrain.h"

#include "common/console.h"
#include "media/gl_caps.h"
#include "media/image.h"
#include "platform/vosk_window.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <algorithm>
#include <cmath>

namespace {

// A low-detail texture covers 448 samples, seven of these blocks, so no block spans two textures
// and one bind per block is enough.
constexpr int ShadeBlockSamples = 64;
constexpr int LowDetailSamples = GroundLowDetailSamples;
// The border, and half a texel to the sample's centre.
constexpr float LowDetailBorder = (float)GroundLowDetailBorder + 0.5f;
constexpr float LowDetailEdge = (float)GroundLowDetailEdgeMax;
// Only the inner 7/8 of a tile image: its margins belong to its neighbours.
constexpr float TileInner0 = 0.0625f, TileInner1 = 0.9375f;

// Corners run from -1 to 1 across the render area, which holds only at this fixed depth of -1 with
// the frustum set in RenderGpu.
void Quad(const float corners[4][2], const float texCoords[4][2])
{
    glBegin(GL_QUADS);
    for (int k = 0; k < 4; k++) {
        glTexCoord2fv(texCoords[k]);
        glVertex3f(corners[k][0], corners[k][1], -1.0f);
    }
    glEnd();
}

// GL allows no bind between glBegin and glEnd, so callers bind ahead of Quad. They start with
// 0xFFFFFFFF, so their first texture is bound whatever the previous pass left.
void BindIfChanged(unsigned int texture, unsigned int* bound)
{
    if (texture != *bound)
        glBindTexture(GL_TEXTURE_2D, texture);
    *bound = texture;
}

// Lays size x size opaque cells over the whole render area, so nothing needs clearing first. The
// square must lie within the terrain, as the tile map is indexed without a check. The texturing
// enabled here also serves the decal and shading passes.
void DrawTiles(Terrain* terrain, int x, int z, int size)
{
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glColor4f(1, 1, 1, 1);
    int cells = TerrainCellsPerSideFor(terrain->sizeExponent);
    float s = 2.0f / (float)size;
    unsigned int bound = 0xFFFFFFFFu;
    const float texCoords[4][2] = {{TileInner0, TileInner0}, {TileInner1, TileInner0}, {TileInner1, TileInner1},
                                   {TileInner0, TileInner1}};
    for (int r = 0; r < size; r++)
        for (int c = 0; c < size; c++) {
            int tile = terrain->tileMap[(size_t)(z + r) * cells + (size_t)(x + c)];
            BindIfChanged(terrain->tileTextures[tile], &bound);
            float x0 = (float)c * s - 1, x1 = (float)(c + 1) * s - 1;
            float y0 = (float)r * s - 1, y1 = (float)(r + 1) * s - 1;
            const float corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
            Quad(corners, texCoords);
        }
    terrain->decalDrawCount += size * size;
}

void DrawDecals(Terrain* terrain, int x, int z, int size)
{
    if (!terrain->decals.data)
        return;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glColor4f(1, 1, 1, 1);
    GroundDecalRegion region = GroundDecalsOver(terrain, x, z, size);
    float left = region.left, top = region.top, width = region.width;
    int count = region.count;
    const int32_t* list = region.list;
    float k = 2.0f / width;
    unsigned int bound = 0xFFFFFFFFu;
    for (int n = 0; n < count; n++) {
        const Decal* decal = (const Decal*)DynArrayAt(&terrain->decals, list[n]);
        if (!decal)
            continue;
        BindIfChanged(decal->texture, &bound);
        float cx = (decal->x - left) * k - 1, cz = (decal->z - top) * k - 1;
        float length = decal->size * decal->aspect;
        // U and V are half the decal's length and width, turned by its angle. Size 10, aspect 2,
        // cosine 1 and sine 0 in a region 40 wide give k = 0.05, U = (0.5, 0) and V = (0, 0.25).
        float ux = length / 2 * k * decal->cosine, uz = -length / 2 * k * decal->sine;
        float vx = decal->size / 2 * k * decal->sine, vz = decal->size / 2 * k * decal->cosine;
        // Image (0, 0) at C - U - V, its x along U and its y along V.
        int parts = GroundDecalParts(decal->size);
        // The parts share one 0 to 1 range of image coordinates, so 4 parts a side make 16 quads
        // that together show the same picture as one.
        float step = 1.0f / (float)parts;
        for (int b = 0; b < parts; b++)
            for (int a = 0; a < parts; a++) {
                float s0 = (float)a * step, s1 = s0 + step, t0 = (float)b * step, t1 = t0 + step;
                auto at = [&](float s, float t, float* out) {
                    out[0] = cx + ux * (2 * s - 1) + vx * (2 * t - 1);
                    out[1] = cz + uz * (2 * s - 1) + vz * (2 * t - 1);
                };
                float corners[4][2];
                at(s0, t0, corners[0]), at(s1, t0, corners[1]), at(s1, t1, corners[2]), at(s0, t1, corners[3]);
                const float texCoords[4][2] = {{s0, t0}, {s1, t0}, {s1, t1}, {s0, t1}};
                Quad(corners, texCoords);
            }
    }
}

// Twice the product of ground and light: blocks of 64 samples, each from
// the low-detail texture that holds its first sample.
void DrawShading(Terrain* terrain, int x, int z, int size)
{
    int m = terrain->lowDetailPerSide;
    if (!terrain->lowDetailTextures || m <= 0)
        return;
    glEnable(GL_BLEND);
    // Source x destination is added to destination x source. A shading of 128 leaves the ground
    // almost as it was, and 255 doubles it, clamped at full brightness.
    glBlendFunc(GL_DST_COLOR, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    // Shading has two samples per cell: 32 cells from x = 32 cover samples 64 to 128.
    int first[2] = {2 * x, 2 * z}, last[2] = {2 * (x + size), 2 * (z + size)};
    float toView = 1.0f / (float)size;  // 2 / (2 size) per sample
    auto texCoord = [&](int sample, int index) {
        float offset = (float)(sample - LowDetailSamples * index) + LowDetailBorder;
        // The last texture of a row or column may have a smaller edge, whose reciprocal
        // LowDetailTexturesCreate stored; the others are taken as full size.
        return index == m - 1 ? offset * terrain->lowDetailTexelScale : offset / LowDetailEdge;
    };
    unsigned int bound = 0xFFFFFFFFu;
    // The bound is inclusive to catch a partly covered last block. When the range ends on a block
    // boundary that block is empty and skipped: samples 64 to 128 visit blocks 1 and 2, and block
    // 2 is clipped to nothing.
    for (int bz = first[1] / ShadeBlockSamples; bz <= last[1] / ShadeBlockSamples; bz++) {
        int z0 = std::max(bz * ShadeBlockSamples, first[1]), z1 = std::min((bz + 1) * ShadeBlockSamples, last[1]);
        if (z0 >= z1)
            continue;
        for (int bx = first[0] / ShadeBlockSamples; bx <= last[0] / ShadeBlockSamples; bx++) {
            int x0 = std::max(bx * ShadeBlockSamples, first[0]), x1 = std::min((bx + 1) * ShadeBlockSamples, last[0]);
            if (x0 >= x1)
                continue;
            int cx = std::min(x0 / LowDetailSamples, m - 1), cz = std::min(z0 / LowDetailSamples, m - 1);
            BindIfChanged(terrain->lowDetailTextures[cz * m + cx], &bound);
            float px0 = (float)(x0 - first[0]) * toView - 1, px1 = (float)(x1 - first[0]) * toView - 1;
            float pz0 = (float)(z0 - first[1]) * toView - 1, pz1 = (float)(z1 - first[1]) * toView - 1;
            float u0 = texCoord(x0, cx), u1 = texCoord(x1, cx), v0 = texCoord(z0, cz), v1 = texCoord(z1, cz);
            const float corners[4][2] = {{px0, pz0}, {px1, pz0}, {px1, pz1}, {px0, pz1}};
            const float texCoords[4][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
            Quad(corners, texCoords);
        }
    }
}

// Method 2 draws over the lower-left corner of the current framebuffer and copies it out, so what
// was there is lost. Viewport, matrices, blending and depth test stay changed for the caller;
// depth writes are turned back on.
void RenderGpu(Terrain* terrain, int method, unsigned int texture, int x, int z, int size)
{
    int side = terrain->groundTextureSize;
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    glViewport(0, 0, side, side);
    if (method == 3) {
        GlCaps.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, terrain->framebuffer);
        GlCaps.glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture, 0);
        GLenum status = GlCaps.glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
        // The texture keeps its earlier content; drawing goes back to the window before leaving.
        if (status != GL_FRAMEBUFFER_COMPLETE_EXT) {
            ConsolePrintf("Framebuffer error %x", (unsigned)status);
            GlCaps.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
            glDepthMask(GL_TRUE);
            return;
        }
    }
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The half-width of 0.5 at depth 0.5 grows to 1 at depth 1, where Quad draws, so -1 to 1 spans
    // the viewport exactly.
    glFrustum(-0.5, 0.5, -0.5, 0.5, 0.5, 2.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The order matters: decals blend over finished tiles, and the shading then multiplies both.
    DrawTiles(terrain, x, z, size);
    DrawDecals(terrain, x, z, size);
    DrawShading(terrain, x, z, size);
    if (method == 3) {
        // Drawing returns to the window before the texture is read. Only level 0 was drawn, so the
        // smaller levels are rebuilt from it.
        GlCaps.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        glBindTexture(GL_TEXTURE_2D, texture);
        GlCaps.glGenerateMipmapEXT(GL_TEXTURE_2D);
    } else {
        glBindTexture(GL_TEXTURE_2D, texture);
        // Writes level 0 only. Where GroundPlaceholderTexture switched on automatic mipmaps, this
        // copy also refreshes the smaller levels; otherwise it left a filter that reads level 0
        // alone.
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, side, side);
    }
    glDepthMask(GL_TRUE);
}

void RenderCpu(Terrain* terrain, unsigned int texture, int x, int z, int size)
{
    int side = terrain->groundTextureSize;
    if (MipChainPixels(side, side) * 3 > TerrainComposeBytes)
        return;
    GroundTextureCompose(terrain, x, z, size);
    if (!VoskGlContextCurrent())
        return;
    MipChainBuildRgb(terrain->composeBuffer, side, side);
    glBindTexture(GL_TEXTURE_2D, texture);
    const unsigned char* level = terrain->composeBuffer;
    // Levels lie one after another in the buffer. A side of 256 uploads nine levels down to 1 x 1,
    // the second starting 256 x 256 x 3 = 196608 bytes in.
    for (int w = side, n = 0;; w /= 2, n++) {
        glTexSubImage2D(GL_TEXTURE_2D, n, 0, 0, w, w, GL_RGB, GL_UNSIGNED_BYTE, level);
        if (w == 1)
            break;
        level += (size_t)w * w * 3;
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

} // namespace

// Method 3 without framebuffer objects goes to the processor, not to method 2, and terrain->method
// itself stays 3. Without a GL context methods 2 and 3 do nothing.
void GroundTextureRender(Terrain* terrain, unsigned int texture, int x, int z, int size)
{
    int method = terrain->method;
    if (method == 3 && (!terrain->framebuffer || !GlCaps.framebufferObject || !GlCaps.glBindFramebufferEXT))
        method = 1;
    if (method == 1)
        RenderCpu(terrain, texture, x, z, size);
    else if (method == 2 || method == 3)
        if (VoskGlContextCurrent())
            RenderGpu(terrain, method, texture, x, z, size);
}
