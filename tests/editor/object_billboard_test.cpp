#include "tests/editor/object_fixture.h"
#include "ui/widget_input.h"

#include <cstring>

namespace {

TEST_F(ObjectTest, BillboardPressCyclesThroughACrowdWithWrap)
{
    Mode(EditorBillboards);
    // Three under the cursor at (8, 8), one elsewhere between them.
    Billboard(8, 8);
    Billboard(2, 2);
    Billboard(8.2f, 8);
    int last = Billboard(8, 8.2f);
    BillboardAt(last)->heightOffset = 1.5f;
    struct Step {
        int selectedBefore, selected;
    };
    // The search starts after the selection and wraps round the list.
    const Step steps[] = {{0, 2}, {2, 3}, {3, 0}, {1, 2}, {-1, 2}, {99, 0}};
    for (const Step& s : steps) {
        Editor.selectedBillboard = s.selectedBefore;
        Editor.lastBillboard = 1;
        Click(8, 8);
        EXPECT_EQ(Editor.selectedBillboard, s.selected) << s.selectedBefore;
        EXPECT_EQ(Editor.lastBillboard, -1);
        EXPECT_EQ(Billboards.count, 4);
    }
    // The Height slider takes the picked one's offset.
    Editor.selectedBillboard = 2;
    Click(8, 8);
    EXPECT_EQ(EditorPanel.height.value, 1.5);
}

TEST_F(ObjectTest, BillboardPressOnEmptyGroundCopiesTheSelection)
{
    Mode(EditorBillboards);
    // An empty list: nothing to find, nothing to copy.
    Editor.selectedBillboard = 0;
    Click(8, 8);
    EXPECT_EQ(Billboards.count, 0);

    int tinted = BillboardCreate(2, 0.5f, 2, 1.5f, 2, "#ff8000#@banner.png");
    BillboardAt(tinted)->heightOffset = 0.5f;
    // No valid selection: nothing is placed.
    for (int selected : {-1, 1}) {
        Editor.selectedBillboard = selected;
        Click(8, 8);
        EXPECT_EQ(Billboards.count, 1) << selected;
    }
    Editor.selectedBillboard = tinted;
    Click(10, 6);
    ASSERT_EQ(Billboards.count, 2);
    const ::Billboard* copy = BillboardAt(1);
    EXPECT_FLOAT_EQ(copy->x, 10);
    EXPECT_FLOAT_EQ(copy->z, 6);
    EXPECT_FLOAT_EQ(copy->heightOffset, 0.5f);
    EXPECT_FLOAT_EQ(copy->size, 1.5f);
    EXPECT_FLOAT_EQ(copy->size2, 2);
    EXPECT_STREQ(copy->textureName, "@banner.png");
    EXPECT_EQ(std::memcmp(copy->tint, "\xff\x80\x00", 3), 0);
    EXPECT_EQ(Editor.lastBillboard, 1);
    EXPECT_EQ(Editor.selectedBillboard, tinted);
    EXPECT_STREQ(BillboardTextureText(), "@banner.png");
    Editor.selectedBillboard = -1;
    EXPECT_STREQ(BillboardTextureText(), "[none]");
}

TEST_F(ObjectTest, BillboardPaintLaysATrailOneSpacingApart)
{
    Mode(EditorBillboards);
    EditorPanel.billboardSpacing.value = 1;
    Billboard(2, 2, 2, 1);  // spacing 2 x 1 x 1 = 2 ft
    Billboard(8, 2);         // stands in the way
    Editor.selectedBillboard = 0;
    // The press copies at (2, 6); held, the cursor moves along +x.
    Drag({{2, 6}, {3, 6}, {3.75f, 6}, {4.25f, 6}, {5, 6}, {6.5f, 6}, {7.5f, 3.5f}});
    std::vector<float> xs;
    for (int i = 2; i < Billboards.count; ++i)
        xs.push_back(BillboardAt(i)->x);
    // Not within 2 ft of the last placed one nor of any other.
    EXPECT_EQ(xs, (std::vector<float>{2, 4.25f, 6.5f}));

    // Sizes of 0 make no spacing: nothing is painted.
    int flat = Billboard(12, 12, 0, 1);
    Editor.selectedBillboard = flat;
    int before = Billboards.count;
    Drag({{12, 2}, {14, 2}, {15, 2}});
    EXPECT_EQ(Billboards.count, before + 1);  // the press's copy only
}

TEST_F(ObjectTest, BillboardDeleteKeepsTheFixedOnes)
{
    Mode(EditorBillboards);
    Billboard(4, 4);
    Billboard(8, 8);
    FirstTrackBillboard = 2;
    Billboard(8, 8);
    Billboard(12, 12);
    Editor.selectedBillboard = 3;
    // The search from after the selection finds fixed billboard 1 first.
    EXPECT_EQ(KeyAt('x', 8, 8), 1);
    EXPECT_EQ(Billboards.count, 4);
    Editor.selectedBillboard = 1;
    EXPECT_EQ(KeyAt(127, 8, 8), 1);
    ASSERT_EQ(Billboards.count, 3);
    EXPECT_FLOAT_EQ(BillboardAt(2)->x, 12);
    EXPECT_EQ(Editor.selectedBillboard, 1);
    KeyAt('x', 4, 4);
    EXPECT_EQ(Billboards.count, 3);
}

TEST_F(ObjectTest, HeightSliderReseatsTheSelectedBillboard)
{
    for (int k = 0; k < S * S; ++k)
        t->heights[k] = (float)(k % S);  // 1 ft per ft along x
    Mode(EditorBillboards);
    int b = Billboard(6, 8);
    Editor.selectedBillboard = b;
    for (int i = 0; i < EditorWidgetCount; ++i)
        RectClear(EditorWidgetRect(i));
    *EditorWidgetRect(EditorWidgetHeight) = {0, 0, 20, 10};
    Mouse(5, 5);
    EditorKey((int)MenuKeys.right, 1);
    EXPECT_FLOAT_EQ(BillboardAt(b)->heightOffset, 0.25f);
    EXPECT_FLOAT_EQ(BillboardAt(b)->y, 6.25f);
}

} // namespace
