/*
 * Renders one small ground texture by each of the three methods, and a whole terrain mesh by two
 * ways of sending vertices, and compares what comes out. GroundScene holds the field and its
 * images, and Render gives the texels of one method; method 1, composed by the processor, is the
 * measure for methods 2 and 3. A scene creates textures, so each test opens GL before building
 * one, and the scene is destroyed before the context. A further test hands the framebuffer method
 * a texture it cannot attach.
 */
#include "tests/media/gl/gl_fixture.h"

#include "tests/terrain/ground_fixture.h"
#include "tests/terrain/gl/ground_view.h"

#include "common/console.h"
#include "media/image.h"
#include "media/model_values.h"
#include "media/texture.h"
#include "terrain/decals.h"
#include "terrain/ground_texture.h"
#include "terrain/terrain.h"
#include "terrain/terrain_lod.h"

#include <GL/gl.h>
#include <cmath>
#include <cstring>

namespace {

constexpr int Side = 64;  // ground texture texels

// A 257-sample field with two solid tiles in a checkerboard, a smooth
// light gradient, one decal, and every texture each method needs.
struct GroundScene {
    Terrain* t;
    std::vector<unsigned char*> images;
    std::vector<unsigned char> decalImage;

    GroundScene()
    {
        t = GroundFieldOf(7, 2.0f, [](int i, int j) { return 3.0f * std::sin((float)i * 0.05f) * std::cos((float)j * 0.04f); });
        t->groundTextureSize = Side;
        // Shading bytes run from 90 to 189 and differ by channel: sample i = 10, j = 5 has 90 +
        // (10 + 10 + 40) % 100 = 150 in green.
        int s = t->samplesPerSide;
        for (int j = 0; j < s; j++)
            for (int i = 0; i < s; i++)
                for (int c = 0; c < 3; c++)
                    t->shading[3 * (j * s + i) + c] = (unsigned char)(90 + (i + 2 * j + 40 * c) % 100);
        const unsigned char colours[2][4] = {{180, 120, 60, 255}, {70, 140, 90, 255}};
        // The colour goes into the whole mip chain, so a tile looks the same at whichever level a
        // method samples it.
        for (int k = 0; k < 2; k++) {
            unsigned char* image = MipChainAlloc(16, 16, 4);
            for (int64_t p = 0; p < MipChainPixels(16, 16); p++)
                memcpy(image + 4 * p, colours[k], 4);
            t->tileImages[k] = image;
            t->tileImageWidths[k] = t->tileImageHeights[k] = 16;
            t->tileTextures[k] = TextureCreateMipmapped(image, 16, 16, 4);
            images.push_back(image);
        }
        t->tileCount = 2;
        // The shifts make squares of 4 by 4 cells: in row 0, cells 0 to 3 take tile 0 and cells 4
        // to 7 take tile 1.
        for (int r = 0; r < 128; r++)
            for (int c = 0; c < 128; c++)
                t->tileMap[r * 128 + c] = (unsigned char)(((r >> 2) + (c >> 2)) & 1);
        // The low-detail shading: one texture of 512 for this field.
        t->lowDetailPerSide = 1;
        t->lowDetailTextures = (unsigned int*)calloc(1, sizeof(unsigned int));
        // One bit a texture, so a single byte is enough here.
        t->lowDetailDirty = (unsigned char*)calloc(1, 1);
        // 256 steps of 2 feet make the field 512 feet wide, one foot for each of the 512 texels.
        t->lowDetailTexelScale = 1.0f / 512.0f;
        std::vector<unsigned char> blank(512 * 512 * 3, 0);
        t->lowDetailTextures[0] = TextureCreateNoMip(blank.data(), 512, 512, 3);
        // A decal, white and half opaque, over the middle of nodes 0..3.
        DecalListsCreate(t);
        decalImage.assign((size_t)MipChainPixels(32, 32) * 4, 255);
        // Starting at byte 3 and stepping by 4 touches alpha alone.
        for (size_t p = 3; p < decalImage.size(); p += 4)
            decalImage[p] = 128;
        Decal decal{};
        // The decal borrows the vector's memory, so decalImage must not be resized while the
        // terrain holds the decal.
        decal.pixels = decalImage.data();
        decal.width = decal.height = 32;
        decal.texture = TextureCreateMipmapped(decalImage.data(), 32, 32, 4);
        decal.x = 8.0f, decal.z = 8.0f, decal.size = 6.0f, decal.aspect = 1.0f, decal.angle = 0.3f;
        DecalInsert(t, DecalAppend(t, decal, "@test/decal.png"));
    }
    ~GroundScene()
    {
        DecalNamesFree(t);
        for (unsigned char* image : images)
            free(image);
        // The terrain is not released here, so it must not keep pointers to the images just freed.
        for (int k = 0; k < 2; k++)
            t->tileImages[k] = nullptr;
    }
    // A copy would free the same images a second time.
    GroundScene(const GroundScene&) = delete;
    GroundScene& operator=(const GroundScene&) = delete;

    // Level 0 of one ground texture of nodes 0..3 rendered by a method.
    std::vector<uint8_t> Render(int method)
    {
        std::vector<unsigned char> blank(Side * Side * 3, 0);
        unsigned int texture = TextureCreateMipmapped(blank.data(), Side, Side, 3);
        t->method = method;
        // Methods 2 and 3 take their shading from the low-detail texture, which starts out black;
        // setting its dirty bit makes the upload fill it before the ground texture is rendered.
        if (method == 2 || method == 3) {
            t->lowDetailDirty[0] = 1;
            LowDetailTexturesUpload(t, 0);
        }
        // Made once and kept in the terrain for later calls.
        if (method == 3 && !t->framebuffer)
            GlCaps.glGenFramebuffersEXT(1, &t->framebuffer);
        GroundTextureRender(t, texture, 0, 0, 4);
        std::vector<uint8_t> bytes = GlTextureBytes(texture, 0);
        glDeleteTextures(1, &texture);
        return bytes;
    }
};

} // namespace

TEST(GroundGl, EveryMethodRendersTheSameGround)
{
    OPEN_GL_OR_SKIP(gl);
    ASSERT_TRUE(GlCaps.framebufferObject);
    GroundScene scene;
    std::vector<uint8_t> cpu = scene.Render(1);
    // Four bytes a texel are read back and three lie in the compose buffer: the red of texel 37 is
    // byte 148 here and byte 111 there.
    ASSERT_EQ(cpu.size(), (size_t)Side * Side * 4);
    // The processor's own image, before upload, is what the texture holds.
    for (int k = 0; k < Side * Side; k += 37)
        ASSERT_EQ(cpu[4 * k], scene.t->composeBuffer[3 * k]) << k;
    EXPECT_EQ(scene.t->decalDrawCount, 16 + 1);
    for (int method : {2, 3}) {
        SCOPED_TRACE(method);
        std::vector<uint8_t> gpu = scene.Render(method);
        ASSERT_EQ(gpu.size(), cpu.size());
        double total = 0;
        int worst = 0;
        for (size_t k = 0; k < cpu.size(); k++) {
            // Alpha is left out, as the ground textures are created with three channels.
            if (k % 4 == 3)
                continue;
            int diff = std::abs(cpu[k] - gpu[k]);
            total += diff, worst = std::max(worst, diff);
        }
        // The mean is taken over 64 * 64 * 3 = 12288 colour values.
        EXPECT_LT(total / (Side * Side * 3), 3.0);
        EXPECT_LT(worst, 48);  // edges of tiles and of the decal differ by a texel
    }
}

TEST(GroundGl, IncompleteFramebufferIsReportedAndKeepsTheTexture)
{
    OPEN_GL_OR_SKIP(gl);
    GroundScene scene;
    // The method is set by hand because Render would supply a valid texture.
    scene.t->method = 3;
    GlCaps.glGenFramebuffersEXT(1, &scene.t->framebuffer);
    // Texture 0 cannot be a colour attachment.
    ConsoleClear();
    GroundTextureRender(scene.t, 0, 0, 0, 4);
    // The newest line sits just before head; adding the ring's length first keeps the index from
    // going negative when head is 0.
    const char* line = ConsoleRing.lines[(ConsoleRing.head + ConsoleRingLines - 1) % ConsoleRingLines];
    EXPECT_STREQ(line, "Framebuffer error 8cd7");  // missing attachment
    // Starts at a value the query cannot give, so a query that wrote nothing would not pass for
    // the window's framebuffer. Both states matter after the failure: later drawing must reach the
    // window and write depth again.
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
    EXPECT_EQ(bound, 0);
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_EQ(depthWrites, GL_TRUE);
}

TEST(GroundGl, ArraysAndImmediateModeDrawTheSameMesh)
{
    OPEN_GL_OR_SKIP(gl);
    GroundScene scene;
    Terrain* t = scene.t;
    // An 8 by 8 checkerboard: texel 1 gives 1 ^ 0, odd and light; texel 8, below texel 0, gives 8
    // ^ 1 = 9, light too; texel 9 gives 9 ^ 1 = 8, dark.
    std::vector<unsigned char> checker(8 * 8 * 3);
    for (int k = 0; k < 64; k++)
        memset(&checker[3 * k], ((k ^ (k >> 3)) & 1) ? 220 : 40, 3);
    unsigned int page = TextureCreateMipmapped(checker.data(), 8, 8, 3);
    for (int p = 0; p < 4; p++)
        t->pageTextures[p] = page;
    // Set once for both frames, so the two runs refine the mesh for the same eye.
    GroundSetCamera(t, 100.0f, 60.0f, 300.0f, 0.5f, -0.4f, -0.7f);
    auto frame = [&](int immediate) {
        NoVertexArrays = immediate;
        glViewport(0, 0, 256, 256);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        GroundViewMatrices(t, 1, 1, 1, 2000);
        glEnable(GL_BLEND);  // the draw turns it off
        TerrainDraw(t);
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
        EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
        EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
        return GlReadScreen();
    };
    std::vector<uint8_t> arrays = frame(0);
    // Kept now, because the next frame counts anew.
    int polygons = t->groundPolygonCount;
    std::vector<uint8_t> immediate = frame(1);
    // The switch is global and would change how later tests draw.
    NoVertexArrays = 0;
    EXPECT_GT(polygons, 100);
    EXPECT_EQ(t->groundPolygonCount, polygons);
    // No tolerance is needed here: the same triangles in the same order cover the same pixels.
    EXPECT_EQ(arrays, immediate);
    int ground = 0;  // not the clear colour
    // A pixel with red 0 and blue 128 is taken for the cleared background.
    for (size_t k = 0; k < arrays.size(); k += 4)
        ground += arrays[k] != 0 || arrays[k + 2] != 128;
    EXPECT_GT(ground, 1000);
}
