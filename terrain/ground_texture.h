// The ground textures the mesh binds: a window of six levels of 4 x 4
// textures that follows the camera and P x P pages over the whole field,
// each rendered from the tile map, the decals and the shading, at most
// one a frame. Method 1 composes on the processor; 2 draws into the back
// buffer and copies; 3 draws into the texture through a framebuffer object.
// Main thread; every render needs a GL context unless a seam is set.
#pragma once

#include <cstdint>

struct Terrain;

// A low-detail shading texture covers this many samples a side, with a
// border of GroundLowDetailBorder beyond them, in at most 512 texels.
constexpr int GroundLowDetailSamples = 448;
constexpr int GroundLowDetailBorder = 32;
constexpr int GroundLowDetailEdgeMax = 512;

// Before the scene's viewport and projection: moves the window with the
// camera and renders every page never rendered, then at most one texture.
void GroundTexturesUpdate(Terrain* terrain);
// Renders the ground of nodes x .. x + size - 1 by z .. z + size - 1 into
// texture with the terrain's method.
void GroundTextureRender(Terrain* terrain, unsigned int texture, int x, int z, int size);
// Re-uploads at most count changed low-detail textures (0: all) and
// stamps the ground textures over them. Methods 2 and 3 only.
void LowDetailTexturesUpload(Terrain* terrain, int count);

// Method 1's image of the region before upload: size x size nodes into
// the first T x T x 3 bytes of the compose buffer (tiles, decals, shading).
void GroundTextureCompose(Terrain* terrain, int x, int z, int size);

// One decal quad for the processor rasteriser, in texel space of a
// T x T destination.
struct GroundDecalRaster {
    const uint8_t* pixels;  // RGBA
    int width, height;
    float corners[4][2];    // around the quad, either way
    float u0, v0;           // image coordinate at texel-space (0, 0)
    float du[2], dv[2];     // image coordinate steps per texel along x and z
};
// Blends the decal over the RGB destination, nearest or (when magnified)
// bilinear; through the pixel spans when spans is set.
void GroundTextureComposeCpu(uint8_t* destination, int side, const GroundDecalRaster& decal, int spans);

// The workaround for one driver's large decals: set from a GL renderer
// string (at the first update from the GL's own). 1 when it applies.
int GroundTextureWorkaroundFrom(const char* renderer);
// Times over the decals may paint one ground texture: the shipped track's
// never overlap, so once at the most.
constexpr int GroundDecalLayersMax = 64;
// The decals over nodes x .. x + size - 1 by z .. z + size - 1, added to
// the terrain's decal draw count: the region's corner and width in world
// units, and the decals' indices in order up to those that would paint it
// more than GroundDecalLayersMax times over.
struct GroundDecalRegion {
    float left, top, width;
    const int32_t* list;
    int count;
};
GroundDecalRegion GroundDecalsOver(Terrain* terrain, int x, int z, int size);
// Parts per side a decal of this size is drawn in by the GPU methods.
int GroundDecalParts(float size);

// Where the update's renders go instead, so the bookkeeping can be
// examined without a window. Null restores rendering.
using GroundRenderSeam = void (*)(void* context, unsigned int texture, int x, int z, int size);
void GroundTextureSetRenderSeam(GroundRenderSeam seam, void* context);
