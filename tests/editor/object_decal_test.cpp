#include "tests/editor/object_fixture.h"

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>

namespace {

constexpr float Pi = std::numbers::pi_v<float>;

float Distance(float ax, float az, float bx, float bz) { return std::hypot(ax - bx, az - bz); }

// Every decal is in the buckets under its own index.
void ExpectBucketsWhole(Terrain* t)
{
    int count = 0;
    const int32_t* listed = DecalsInRect(t, 0, 0, t->extent, t->extent, &count);
    ASSERT_EQ(count, t->decals.count);
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(listed[i], i);
}

TEST_F(ObjectTest, DecalPickCentresHandlesOrAddsACopy)
{
    Mode(EditorDecals);
    Decal(8, 8);               // handle 4 ft towards -z, at (8, 4)
    Decal(4, 12, Pi / 2, 2);   // another picture; handle at (0, 12)
    struct Case {
        int hide, selectedBefore;
        float x, z;
        int selected, drag, count;
    };
    const Case cases[] = {
        {0, 1, 8, 8, 0, 1, 2},
        {0, 1, 8, 4, 0, 2, 2},
        {0, 0, 0, 12, 1, 2, 2},
        // Hide different: decal 0 is another picture than the selection.
        {1, 1, 8, 8, 2, 0, 3},
        // Empty ground: a copy of the selection at the cursor.
        {0, 0, 12, 4, 3, 0, 4},
        // Nothing selected: nothing to copy.
        {0, -1, 14, 14, -1, 0, 4},
    };
    for (const Case& c : cases) {
        EditorPanel.hideDifferent.index = c.hide;
        Editor.selectedDecal = c.selectedBefore;
        Click(c.x, c.z);
        std::string where = std::to_string(c.x) + "," + std::to_string(c.z);
        EXPECT_EQ(Editor.selectedDecal, c.selected) << where;
        EXPECT_EQ(Editor.drag, c.drag) << where;
        EXPECT_EQ(DecalCount(), c.count) << where;
    }
    EXPECT_EQ(DecalRecord(2).texture, 2u);
    EXPECT_FLOAT_EQ(DecalRecord(3).x, 12);
    EXPECT_FLOAT_EQ(DecalRecord(3).z, 4);
    ExpectBucketsWhole(t);
}

TEST_F(ObjectTest, DecalDragsUnderTheThresholdLeaveItAlone)
{
    Mode(EditorDecals);
    struct Case {
        float offset, angleOffset;
        bool moved;
    };
    const Case cases[] = {{0.0005f, 0, false}, {0.002f, 0, true}};
    for (const Case& c : cases) {
        int i = Decal(8 + c.offset, 8);
        Editor.selectedDecal = i;
        Editor.press = 1, Editor.drag = 1;
        MouseAtWorld(8, 8);
        EditorUpdate();
        EXPECT_EQ(DecalRecord(i).x == 8, c.moved) << c.offset;
    }
    // Turning: the handle dragged to due -z of the centre is angle 0.
    for (const Case& c : cases) {
        int i = Decal(8, 8, c.offset);
        Editor.selectedDecal = i;
        Editor.press = 1, Editor.drag = 2;
        MouseAtWorld(8, 4);
        EditorUpdate();
        EXPECT_EQ(DecalRecord(i).angle == 0, c.moved) << c.offset;
        EXPECT_FLOAT_EQ(DecalRecord(i).sine, std::sin(DecalRecord(i).angle));
    }
    Editor.press = 0;
    ExpectBucketsWhole(t);
}

TEST_F(ObjectTest, DecalAddOrientations)
{
    for (int k = 0; k < S * S; ++k)
        t->heights[k] = (float)(k % S);  // uphill towards +x
    Mode(EditorDecals);
    EditorPanel.decalSpacing.value = 0.75;  // 1.5 ft with size 2
    int first = Decal(8, 8, 0.3f);
    enum { Copy, Random, Flow, Flow2, Uphill };
    struct Case {
        int orientation;
        float x, z, angle;  // NAN: checked below
    };
    const Case cases[] = {
        {Copy, 9.5f, 8, 0.3f},
        {Flow, 9.5f, 8, -Pi / 2},   // from the selected centre towards (12, 8)
        {Uphill, 9.5f, 8, -Pi / 2}, // forward (1, 0) is uphill
        {Flow2, NAN, NAN, NAN},
        {Random, 9.5f, 8, NAN},
    };
    for (const Case& c : cases) {
        EditorPanel.orientation.index = c.orientation;
        Editor.selectedDecal = first;
        srand(11);
        int expectedRandom = rand() & 0x7fff;
        srand(11);
        EXPECT_EQ(KeyAt('d', 12, 8), 1);
        const ::Decal& d = DecalRecord(DecalCount() - 1);
        EXPECT_EQ(Editor.selectedDecal, DecalCount() - 1);
        EXPECT_FLOAT_EQ(d.sine, std::sin(d.angle));
        EXPECT_FLOAT_EQ(d.cosine, std::cos(d.angle));
        if (c.orientation == Flow2) {
            // The new decal's back end meets the selected one's front end
            // P = (8, 8) + 0.75 forward(0.3), and it points from P to the cursor.
            float px = 8 - 0.75f * std::sin(0.3f), pz = 8 - 0.75f * std::cos(0.3f);
            EXPECT_NEAR(Distance(d.x, d.z, px, pz), 0.75f, 1e-5);
            EXPECT_NEAR(d.angle, std::atan2(px - 12, pz - 8), 1e-5);
            EXPECT_NEAR(Distance(d.x, d.z, 12, 8) + 0.75f, Distance(px, pz, 12, 8), 1e-4);
            continue;
        }
        EXPECT_FLOAT_EQ(d.x, c.x) << c.orientation;
        EXPECT_FLOAT_EQ(d.z, c.z) << c.orientation;
        if (c.orientation == Random)
            EXPECT_FLOAT_EQ(d.angle, (float)expectedRandom / 32767 * 2 * Pi - Pi);
        else
            EXPECT_NEAR(d.angle, c.angle, 1e-5) << c.orientation;
    }
    // Uphill on flat ground falls back to the random angle.
    for (int k = 0; k < S * S; ++k)
        t->heights[k] = 0;
    EditorPanel.orientation.index = Uphill;
    Editor.selectedDecal = first;
    srand(5);
    int expected = rand() & 0x7fff;
    srand(5);
    KeyAt('d', 12, 8);
    EXPECT_FLOAT_EQ(DecalRecord(DecalCount() - 1).angle, (float)expected / 32767 * 2 * Pi - Pi);
    // A step from the selected centre with the cursor on it adds nothing.
    int count = DecalCount();
    Editor.selectedDecal = first;
    KeyAt('d', 8, 8);
    EXPECT_EQ(DecalCount(), count);
    ExpectBucketsWhole(t);
}

TEST_F(ObjectTest, DecalFlow2PaintingChainsAlongACurve)
{
    Mode(EditorDecals);
    EditorPanel.orientation.index = 3;
    EditorPanel.decalSpacing.value = 0.75;  // S = 1.5 ft, H = 0.75
    // Zoom 2: a pixel is 1/16 ft, pixel (32, 32) still world (8, 8).
    EditorPanel.zoom.value = 2;
    auto at = [](float x, float z) { Mouse((int)std::lround(32 + (x - 8) * 16), (int)std::lround(32 + (z - 8) * 16)); };
    Editor.selectedDecal = Decal(3, 8, 0);  // pointing -z, along the path
    // Held from beside it along a half circle of radius 5 round (8, 8).
    Editor.press = 1, Editor.drag = 0;
    for (int k = 0; k <= 360; ++k) {
        float a = Pi - (float)k * Pi / 360;
        at(8 + 5 * std::cos(a), 8 - 5 * std::sin(a));
        EditorUpdate();
    }
    Editor.press = 0;
    ASSERT_GE(DecalCount(), 8);
    for (int i = 1; i < DecalCount(); ++i) {
        const ::Decal &a = DecalRecord(i - 1), &b = DecalRecord(i);
        float fa[2], fb[2];
        EditorForward(a.angle, fa);
        EditorForward(b.angle, fb);
        // Each one starts where the one before ends, within a pixel step.
        float gap = Distance(b.x - 0.75f * fb[0], b.z - 0.75f * fb[1], a.x + 0.75f * fa[0], a.z + 0.75f * fa[1]);
        EXPECT_LT(gap, 0.1f) << i;
        float apart = Distance(a.x, a.z, b.x, b.z);
        EXPECT_GT(apart, 1.35f) << i;
        EXPECT_LT(apart, 1.6f) << i;
    }
    ExpectBucketsWhole(t);
}

TEST_F(ObjectTest, DecalDeleteWithTheFilterAndTheSelectionRepaired)
{
    Mode(EditorDecals);
    struct Case {
        int key, hide, selected;
        int countAfter, selectedAfter;
    };
    // 0 (8, 8) and 2 (12, 12) of picture 1; 1 (8.25, 8) and 3 (2, 2) of picture 2.
    const Case cases[] = {
        // Both under the cursor go; the selection moves down with its decal.
        {'x', 0, 2, 2, 0},
        // Hide different without a selection: nothing to match, nothing goes.
        {'X', 1, -1, 4, 3},
        // Only picture 1 goes; none of it is left, so the last decal.
        {'X', 1, 0, 2, 1},
        {'X', 0, 1, 0, 0},
        // The selected one goes: the last of its picture takes over.
        {127, 0, 0, 3, 1},
    };
    for (const Case& c : cases) {
        DecalNamesFree(t);
        t->decals.count = 0;
        DecalsRebuild(t);
        Decal(8, 8, 0, 1);
        // Out of the way for DEL, so picture 2 stays last.
        Decal(c.key == 127 ? 14 : 8.25f, c.key == 127 ? 2 : 8, 0, 2);
        Decal(12, 12, 0, 1);
        Decal(2, 2, 0, 2);
        EditorPanel.hideDifferent.index = c.hide;
        Editor.selectedDecal = c.selected;
        EXPECT_EQ(KeyAt(c.key, 8, 8), 1);
        EXPECT_EQ(DecalCount(), c.countAfter) << c.key << " " << c.selected;
        EXPECT_EQ(Editor.selectedDecal, c.selectedAfter) << c.key << " " << c.selected;
        ExpectBucketsWhole(t);
    }
}

} // namespace
