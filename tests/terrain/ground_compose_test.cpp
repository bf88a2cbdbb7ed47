#include "terrain/ground_texture.h"

#include "ground_fixture.h"
#include "media/image.h"
#include "media/pixel_spans.h"
#include "tests/support/process_state.h"
#include "terrain/decals.h"
#include "terrain/terrain.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// A 257-sample field, 128 x 128 tiles, four solid tile images of 8 x 8
// (with their MIP chains) in a checkerboard of 2 x 2 blocks, shading s.
Terrain* ComposeField(unsigned char shade)
{
    Terrain* t = GroundFieldOf(7, 2.0f, [](int, int) { return 0.0f; });
    t->method = 1;
    t->groundTextureSize = 64;
    t->decalDrawCount = 0;
    memset(t->shading, shade, (size_t)t->samplesPerSide * t->samplesPerSide * 3);
    const unsigned char colours[4][3] = {{200, 10, 10}, {10, 200, 10}, {10, 10, 200}, {90, 90, 90}};
    for (int k = 0; k < 3; k++) {  // tile 3 has no image
        unsigned char* image = MipChainAlloc(8, 8, 4);
        for (int64_t p = 0; p < MipChainPixels(8, 8); p++)
            memcpy(image + 4 * p, colours[k], 3), image[4 * p + 3] = 255;
        t->tileImages[k] = image;
        t->tileImageWidths[k] = 8, t->tileImageHeights[k] = 8;
    }
    t->tileCount = 4;
    for (int r = 0; r < 128; r++)
        for (int c = 0; c < 128; c++)
            t->tileMap[r * 128 + c] = (unsigned char)(((r >> 1) & 1) * 2 + ((c >> 1) & 1));
    return t;
}

void FreeTileImages(Terrain* t)
{
    for (int k = 0; k < 4; k++)
        free(t->tileImages[k]), t->tileImages[k] = nullptr;
}

const unsigned char* Texel(const Terrain* t, int i, int j) { return t->composeBuffer + 3 * (j * t->groundTextureSize + i); }

// A 4 x 4 decal image over x 8 .. 24 and z top .. bottom: one image pixel
// per 4 texels.
GroundDecalRaster DecalOver(const std::vector<unsigned char>& image, float top, float bottom)
{
    GroundDecalRaster raster{};
    raster.pixels = image.data();
    raster.width = raster.height = 4;
    const float corners[4][2] = {{8, top}, {24, top}, {24, bottom}, {8, bottom}};
    memcpy(raster.corners, corners, sizeof corners);
    raster.du[0] = raster.dv[1] = 0.25f;
    return raster;
}

} // namespace

TEST(GroundTextureCompose, TilesFillTheirNodesAndShadingDoublesTheProduct)
{
    struct Case {
        unsigned char shade;
        unsigned char red;  // of the first tile's 200
    };
    const Case cases[] = {{128, 200}, {64, 100}, {255, 255}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE((int)c.shade);
        Terrain* t = ComposeField(c.shade);
        // 4 x 4 nodes: 2 x 2 blocks of each tile, 16 texels a node.
        GroundTextureCompose(t, 0, 0, 4);
        EXPECT_EQ(t->decalDrawCount, 16);
        EXPECT_EQ(Texel(t, 5, 5)[0], c.red);
        EXPECT_EQ(Texel(t, 0, 0)[0], c.red);
        EXPECT_EQ(Texel(t, 31, 31)[0], c.red);
        EXPECT_EQ(Texel(t, 32, 5)[1], c.red);   // tile 1 to the right
        EXPECT_EQ(Texel(t, 5, 40)[2], c.red);   // tile 2 below
        EXPECT_EQ(Texel(t, 40, 40)[0], 0);      // no image: black
        EXPECT_EQ(Texel(t, 40, 40)[1], 0);
        FreeTileImages(t);
    }
}

TEST(GroundTextureCompose, ShadingPathsAgreeWithinTheirRounding)
{
    Terrain* t = ComposeField(128);
    GroundRandom random{5};
    for (int k = 0; k < t->samplesPerSide * t->samplesPerSide * 3; k++)
        t->shading[k] = (unsigned char)(random.Next() & 255);
    ScopedValue mmx(MmxAvailable, 0);
    GroundTextureCompose(t, 8, 4, 8);
    std::vector<unsigned char> plain(t->composeBuffer, t->composeBuffer + 64 * 64 * 3);
    MmxAvailable = 1;
    GroundTextureCompose(t, 8, 4, 8);
    int differ = 0;
    for (size_t k = 0; k < plain.size(); k++) {
        ASSERT_LE(std::abs(plain[k] - t->composeBuffer[k]), 2) << k;
        differ += plain[k] != t->composeBuffer[k];
    }
    EXPECT_LT(differ, (int)plain.size() / 2);
    FreeTileImages(t);
}

TEST(GroundTextureCompose, DecalBlendsByAlphaInsideItsRectangle)
{
    // A 4 x 4 decal image: left half alpha 255 white, right half alpha 0;
    // its bottom row alpha 128.
    std::vector<unsigned char> image((size_t)MipChainPixels(4, 4) * 4, 0);
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++) {
            unsigned char* p = &image[4 * (y * 4 + x)];
            p[0] = p[1] = p[2] = 250;
            p[3] = y == 3 ? 128 : x < 2 ? 255 : 0;
        }
    for (int spans : {0, 1}) {
        SCOPED_TRACE(spans);
        std::vector<unsigned char> buffer(32 * 32 * 3, 40);
        // Axis-aligned square over texels 8..23.
        GroundDecalRaster raster = DecalOver(image, 8, 24);
        raster.u0 = -2.0f, raster.v0 = -2.0f;
        GroundTextureComposeCpu(buffer.data(), 32, raster, spans);
        auto at = [&](int i, int j) { return buffer[3 * (j * 32 + i)]; };
        EXPECT_EQ(at(7, 10), 40);   // outside
        EXPECT_EQ(at(24, 10), 40);
        EXPECT_EQ(at(9, 9), 250);   // opaque, away from the blend of neighbours
        EXPECT_EQ(at(22, 9), 40);   // transparent
        EXPECT_NEAR(at(9, 23), (40 * 127 + 250 * 128) / 255, 1);  // half
    }
}

// The bottom edge through the centres of row 23: no edge crosses that row.
TEST(GroundTextureCompose, ARowOnTheDecalsLastEdgeIsLeftAlone)
{
    std::vector<unsigned char> image((size_t)MipChainPixels(4, 4) * 4, 255);
    std::vector<unsigned char> buffer(32 * 32 * 3, 40);
    GroundTextureComposeCpu(buffer.data(), 32, DecalOver(image, 8.5f, 23.5f), 0);
    EXPECT_EQ(buffer[3 * (22 * 32 + 12)], 255);
    EXPECT_EQ(buffer[3 * (23 * 32 + 12)], 40);
}

TEST(GroundTextureCompose, DecalFromTheListIsCounted)
{
    Terrain* t = ComposeField(128);
    DecalListsCreate(t);
    std::vector<unsigned char> image((size_t)MipChainPixels(16, 16) * 4, 255);
    Decal decal{};
    decal.pixels = image.data();
    decal.width = decal.height = 16;
    decal.x = 8.0f, decal.z = 8.0f;  // feet: the middle of nodes 0..3
    decal.size = 4.0f, decal.aspect = 1.0f;
    decal.angle = 0.5f;
    int index = DecalAppend(t, decal, "@test/decal.png");
    DecalInsert(t, index);
    GroundTextureCompose(t, 0, 0, 4);
    EXPECT_EQ(t->decalDrawCount, 16 + 1);
    EXPECT_EQ(Texel(t, 32, 32)[2], 255);  // white over the tiles
    EXPECT_EQ(Texel(t, 2, 2)[2], 10);
    DecalNamesFree(t);
    FreeTileImages(t);
}

// Decals that paint a texture GroundDecalLayersMax times over end its
// list: the later ones, black here, are neither painted nor counted.
TEST(GroundTextureCompose, DecalsPastTheLayersOfOneTextureAreNotPainted)
{
    Terrain* t = ComposeField(128);
    DecalListsCreate(t);
    std::vector<unsigned char> white((size_t)MipChainPixels(4, 4) * 4, 255);
    std::vector<unsigned char> black(white.size(), 0);
    for (size_t p = 3; p < black.size(); p += 4)
        black[p] = 255;
    for (int k = 0; k < GroundDecalLayersMax + 6; k++) {
        Decal decal{};
        decal.pixels = (k < GroundDecalLayersMax ? white : black).data();
        decal.width = decal.height = 4;
        decal.x = decal.z = 8.0f;  // over the whole of nodes 0..3, 16 feet
        decal.size = 16.0f, decal.aspect = 1.0f;
        DecalInsert(t, DecalAppend(t, decal, "@test/decal.png"));
    }
    GroundTextureCompose(t, 0, 0, 4);
    EXPECT_EQ(t->decalDrawCount, 16 + GroundDecalLayersMax);
    EXPECT_EQ(Texel(t, 32, 32)[0], 255);
    DecalNamesFree(t);
    FreeTileImages(t);
}
