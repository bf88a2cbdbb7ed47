/*
 * Checks which ground textures are rendered, in which order and when, without painting them: a
 * render seam records each request as texture, x, z and size. A test places the camera, runs
 * updates one frame at a time and compares the records with the slots expected from the window's
 * origin. Stamps and filled flags are set or read directly on the shared terrain record to provoke
 * and confirm re-rendering. The last tests follow a height change through the low-detail textures,
 * whose upload must come before the finer ones are stamped.
 */
#include "terrain/ground_texture.h"

#include "ground_fixture.h"
#include "terrain/ground_dirty.h"
#include "terrain/terrain.h"
#include "terrain/terrain_lod.h"
#include "terrain/terrain_values.h"
#include "tests/support/process_state.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <tuple>
#include <vector>

namespace {

using Render = std::tuple<unsigned int, int, int, int>;  // texture, x, z, size

// Each slot gets its own number, apart from the pages' 10 .. 25: level 3, row 2, column 1 is 1321.
unsigned int SlotId(int t, int j, int i) { return (unsigned)(1000 + 100 * t + 10 * j + i); }

// A 513-sample field (4 x 4 pages) whose renders are only recorded.
struct Window {
    Terrain* t;
    std::vector<Render> renders;

    explicit Window(int method = 1)
    {
        t = GroundFieldOf(8, 2.0f, [](int, int) { return 0.0f; });
        t->method = method;
        for (int level = 0; level < 6; level++)
            for (int j = 0; j < 4; j++)
                for (int i = 0; i < 4; i++)
                    t->windowTextures[level][j][i] = SlotId(level, j, i);
        for (int k = 0; k < 16; k++)
            t->pageTextures[k] = (unsigned)(10 + k);
        // The seam keeps this object's address, which is why a Window cannot be copied.
        GroundTextureSetRenderSeam(&Window::OnRender, this);
    }
    ~Window() { GroundTextureSetRenderSeam(nullptr, nullptr); }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    static void OnRender(void* context, unsigned int texture, int x, int z, int size)
    {
        static_cast<Window*>(context)->renders.emplace_back(texture, x, z, size);
    }
    void MoveTo(float x, float z) { GroundSetCamera(t, x, 20.0f, z, 0.0f, -1.0f, 0.0f); }
    std::vector<Render> Update()
    {
        renders.clear();
        GroundTexturesUpdate(t);
        return renders;
    }
    // Updates until a frame renders nothing; the number of frames that did.
    int Settle()
    {
        // The closing empty frame is not counted. The loop ends only if the queue drains, so the
        // camera must stay put.
        int frames = 0;
        while (!Update().empty())
            frames++;
        return frames;
    }
    Render SlotRender(int level, int j, int i) const
    {
        // Reads the camera cell that an update stores, so call it only after an update at the
        // current position. Positions are in finest tiles: at level 5, column origin + i starts at
        // 32 times that and spans 32.
        int x0 = GroundWindowOrigin(t, level, t->cameraCell[0]), z0 = GroundWindowOrigin(t, level, t->cameraCell[1]);
        return {t->windowTextures[level][j][i], (x0 + i) << level, (z0 + j) << level, 1 << level};
    }
};

} // namespace

TEST(GroundTextureWindow, FirstFrameRendersPagesThenOneSlotAFrameCoarsestFirst)
{
    Window w;
    w.MoveTo(300.0f, 500.0f);
    std::vector<Render> first = w.Update();
    // All 16 pages in one frame, plus the first window slot.
    ASSERT_EQ(first.size(), 17u);
    for (int k = 0; k < 16; k++)
        EXPECT_EQ(first[k], Render(10 + k, 64 * (k % 4), 64 * (k / 4), 64));
    EXPECT_EQ(first[16], w.SlotRender(5, 0, 0));
    for (int k = 0; k < 16; k++)
        EXPECT_EQ(w.t->pageStamps[k], 0);
    // Then row by row within a level, levels 5 down to the finest in use.
    for (int level = 5; level >= GroundTextureMinLevel; level--)
        for (int k = level == 5 ? 1 : 0; k < 16; k++) {
            // Level 5 starts at slot 1 because the first frame already rendered its slot 0.
            std::vector<Render> r = w.Update();
            ASSERT_EQ(r.size(), 1u);
            EXPECT_EQ(r[0], w.SlotRender(level, k / 4, k % 4));
        }
    EXPECT_TRUE(w.Update().empty());
    EXPECT_EQ(w.t->windowFilled[0][0][0], 0);  // below the finest level in use
}

TEST(GroundTextureWindow, CornerCameraClampsAndMovingBackShiftsTheWindow)
{
    // Brings level 0 into use; the default leaves it out, and the slide below is checked there.
    ScopedValue minLevel(GroundTextureMinLevel, 0);
    Window w;
    const struct {
        // The field is 256 finest tiles a side. Level 5 has 256 / 32 = 8 tiles, so a window of 4
        // starts at 4 at most; level 0 at 256 - 4 = 252.
        float x, z;
        int origin5, origin0;
    } corners[] = {{-50.0f, -50.0f, 0, 0}, {0.0f, 0.0f, 0, 0}, {1100.0f, 1100.0f, 4, 252}, {1024.0f, 1024.0f, 4, 252}};
    for (const auto& c : corners) {
        SCOPED_TRACE(c.x);
        w.MoveTo(c.x, c.z);
        w.Update();
        EXPECT_EQ(GroundWindowOrigin(w.t, 5, w.t->cameraCell[0]), c.origin5);
        EXPECT_EQ(GroundWindowOrigin(w.t, 0, w.t->cameraCell[1]), c.origin0);
    }
    w.MoveTo(1024.0f, 1024.0f);
    // Fills every slot first, so that any unfilled flag seen later comes from the move.
    w.Settle();
    unsigned int before[4][4];
    memcpy(before, w.t->windowTextures[0], sizeof before);
    // Back into the field by one finest tile: level 0 slides by one column.
    w.MoveTo(1010.0f, 1024.0f);
    std::vector<Render> r = w.Update();
    EXPECT_EQ(GroundWindowOrigin(w.t, 0, w.t->cameraCell[0]), 251);
    for (int j = 0; j < 4; j++)
        for (int i = 0; i < 4; i++) {
            // The textures rotate instead of being rendered again: new column 1 takes old column
            // 0, and new column 0 reuses old column 3, whose ground left the window.
            EXPECT_EQ(w.t->windowTextures[0][j][i], before[j][(i + 3) & 3]);
            EXPECT_EQ(w.t->windowFilled[0][j][i], i == 0 && j > 0 ? 0 : 1);  // [0][0] rendered now
        }
    ASSERT_EQ(r.size(), 1u);
    // Coarser levels go first, so a level 0 render also shows that no coarser window needed
    // filling.
    EXPECT_EQ(r[0], w.SlotRender(0, 0, 0));
}

TEST(GroundTextureWindow, EverySlotIsUnfilledAfterRefreshAll)
{
    Window w;
    w.MoveTo(400.0f, 400.0f);
    w.Settle();
    w.t->frameCounter = 9;
    // A pending stamp, so that the refresh has something to clear.
    w.t->windowStamps[3][1][1] = 4;
    TerrainRefreshAll(w.t);
    EXPECT_EQ(w.t->cameraCell[0], TerrainCameraCellNone);
    std::vector<Render> r = w.Update();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0], w.SlotRender(5, 0, 0));
    int filled = 0, stamped = 0;
    for (int level = 0; level < 6; level++)
        for (int k = 0; k < 16; k++)
            filled += w.t->windowFilled[level][k / 4][k % 4], stamped += w.t->windowStamps[level][k / 4][k % 4] != 0;
    EXPECT_EQ(filled, 1);
    EXPECT_EQ(stamped, 0);
    // Five levels of 16 slots are in use by default, and the update above already rendered one.
    EXPECT_EQ(w.Settle(), 16 * 5 - 1);
}

TEST(GroundTextureWindow, OldestStampFirstAndTiesToTheLowestLevelThenPages)
{
    Window w;
    w.MoveTo(400.0f, 400.0f);
    w.Settle();
    w.t->pageStamps[0] = 5;
    w.t->windowStamps[3][2][1] = 5;
    w.t->windowStamps[2][3][3] = 5;
    w.t->windowStamps[2][1][2] = 5;
    w.t->windowStamps[4][0][0] = 7;
    w.t->windowStamps[0][0][0] = 1;  // a level not in use
    // Stamp 5 goes before 7. Among the fives, level 2 comes before level 3, row 1 before row 3,
    // and the page after all levels.
    const Render expected[] = {w.SlotRender(2, 1, 2), w.SlotRender(2, 3, 3), w.SlotRender(3, 2, 1),
                               Render(10, 0, 0, 64), w.SlotRender(4, 0, 0)};
    for (const Render& e : expected) {
        std::vector<Render> r = w.Update();
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0], e);
    }
    EXPECT_TRUE(w.Update().empty());
    // The oldest stamp of all, yet it is neither rendered nor cleared, as its level is out of use.
    EXPECT_EQ(w.t->windowStamps[0][0][0], 1);
}

TEST(GroundTextureWindow, MinimumLevelAboveFiveRendersAndBindsOnlyPages)
{
    ScopedValue minLevel(GroundTextureMinLevel, 6);
    Window w;
    w.MoveTo(400.0f, 400.0f);
    EXPECT_EQ(w.Update().size(), 16u);
    EXPECT_TRUE(w.Update().empty());
    // A stamp takes the frame counter's value and 0 means none pending, so the counter must not be
    // 0 here.
    w.t->frameCounter = 3;
    GroundTexturesInvalidate(w.t, 300, 300, 301, 301);
    std::vector<Render> r = w.Update();
    ASSERT_EQ(r.size(), 1u);
    // A page spans 128 samples, so sample 300 falls in column 2 and row 2: page 10, texture 20, at
    // tile 128.
    EXPECT_EQ(r[0], Render(10 + 2 * 4 + 2, 128, 128, 64));
    MeshRecorder recorder;
    recorder.Draw(w.t);
    ASSERT_FALSE(recorder.binds.empty());
    for (const MeshBindRecord& b : recorder.binds)
        EXPECT_EQ(b.textureLevel, TerrainPageLevel);
}

TEST(GroundTextureWindow, WorkaroundSplitsOnlyLargeDecals)
{
    EXPECT_EQ(GroundTextureWorkaroundFrom("llvmpipe (LLVM 15.0.6, 256 bits)"), 0);
    EXPECT_EQ(GroundDecalParts(1000.0f), 1);
    // The call also switches the state GroundDecalParts reads, so the order of these lines
    // matters: 1000 gives 1 part before it and 4 after.
    EXPECT_EQ(GroundTextureWorkaroundFrom("ATI Radeon X1270 x86/MMX/3DNow!/SSE2"), 1);
    // Parts double until each is at most 256: 2049 / 8 is still 256.1, so it takes 16, where plain
    // rounding up would give 9.
    const std::pair<float, int> cases[] = {{1000.0f, 4}, {256.0f, 1}, {256.5f, 2}, {512.0f, 2}, {2049.0f, 16}};
    for (auto [size, parts] : cases)
        EXPECT_EQ(GroundDecalParts(size), parts) << size;
}

TEST(GroundTextureWindow, HeightChangeStampsAtOnceOnlyWithMethodOne)
{
    for (int method : {1, 2, 3}) {
        SCOPED_TRACE(method);
        Window w(method);
        if (method != 1) {
            // Two by two low-detail textures, as the load makes them.
            w.t->lowDetailPerSide = 2;
            w.t->lowDetailTextures = (unsigned int*)calloc(4, sizeof(unsigned int));
            // One bit a texture, so a single byte holds all four.
            w.t->lowDetailDirty = (unsigned char*)calloc(1, 1);
            w.t->lowDetailTexelScale = 1.0f / 128.0f;
        }
        w.MoveTo(100.0f, 100.0f);
        w.Settle();
        w.t->frameCounter = 77;
        GroundTexturesInvalidate(w.t, 40, 40, 44, 44);   // low-detail texture 0
        GroundTexturesInvalidate(w.t, 500, 40, 500, 40);  // texture 1
        auto stampedAt77 = [&] {
            // Page 0 adds at most one, so a count above 5 needs at least five window slots as
            // well.
            int count = w.t->pageStamps[0] == 77;
            for (int level = 0; level < 6; level++)
                for (int k = 0; k < 16; k++)
                    count += w.t->windowStamps[level][k / 4][k % 4] == 77;
            return count;
        };
        if (method == 1) {
            EXPECT_GT(stampedAt77(), 5);
            continue;
        }
        // With the other methods the stamps wait for the upload; until then only the dirty bits
        // are set, 1 + 2 = 3 for textures 0 and 1.
        EXPECT_EQ(stampedAt77(), 0);
        EXPECT_EQ(w.t->lowDetailDirty[0], 3);
        // Uploads one texture: bit 0 is cleared, 3 becomes 2, and the ground it covers is stamped
        // now.
        LowDetailTexturesUpload(w.t, 1);
        EXPECT_EQ(w.t->lowDetailDirty[0], 2);
        EXPECT_GT(stampedAt77(), 5);
        EXPECT_EQ(w.t->lowDetailCursor, 1);
        LowDetailTexturesUpload(w.t, 1);
        EXPECT_EQ(w.t->lowDetailDirty[0], 0);
    }
}

TEST(GroundTextureWindow, LastLowDetailColumnIsStagedNarrower)
{
    Window w(2);
    Terrain* t = w.t;
    int s = t->samplesPerSide;
    for (int k = 0; k < s * s * 3; k++)
        t->shading[k] = (unsigned char)(k * 7 / 3);
    t->lowDetailPerSide = 2;
    t->lowDetailTextures = (unsigned int*)calloc(4, sizeof(unsigned int));
    t->lowDetailDirty = (unsigned char*)calloc(1, 1);
    t->lowDetailDirty[0] = 2;  // column 1, row 0: 512 - 448 + 64 = 128 texels wide
    // A count of 0 does not mean none: the dirty texture is still uploaded and its bit cleared.
    LowDetailTexturesUpload(t, 0);
    EXPECT_EQ(t->lowDetailDirty[0], 0);
    // Texels outside the field repeat its edge: texel 127 maps to column 448 - 32 + 127 = 543,
    // which clamps to 512.
    auto shade = [&](int column, int row) { return t->shading[3 * (std::clamp(row, 0, s - 1) * s + std::clamp(column, 0, s - 1))]; };
    const std::pair<int, int> texels[] = {{0, 0}, {127, 0}, {0, 1}, {5, 40}, {127, 127}};
    // Rows are packed at 128 texels. Texel (0, 1) tests this: in a longer row its place would hold
    // the edge column 512 instead of 416.
    for (auto [tx, ty] : texels)
        EXPECT_EQ(t->composeBuffer[3 * (ty * 128 + tx)], shade(448 - 32 + tx, -32 + ty)) << tx << "," << ty;
}
