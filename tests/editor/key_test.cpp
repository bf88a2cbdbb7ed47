#include "tests/editor/editor_fixture.h"

#include <string>

namespace {

// A widget's rectangle round pixel (5, 5 + 10 i), so the mouse can be put on it.
void WidgetAt(int widget, int i)
{
    *EditorWidgetRect(widget) = {0, 10 * i, 20, 10 * i + 10};
}

} // namespace

TEST_F(EditorTest, KeyTable)
{
    WidgetAt(EditorWidgetStrength, 0);
    WidgetAt(EditorRaise, 1);
    WidgetAt(EditorWidgetDummy, 2);
    constexpr int View = -1;
    constexpr int OnStrength = 0, OnRaise = 1, OnDummy = 2;
    const int left = (int)MenuKeys.left, right = (int)MenuKeys.right, up = (int)MenuKeys.up;
    const int mouse = (int)EditorTestLeft;
    struct Case {
        int mode, where, key, pressed;
        int result;
        const char* status;  // null: "OK" as opened
        int modeAfter, pressAfter;
        float centreX, centreZ;
        double zoom, strength;
    };
    const Case cases[] = {
        // Tab is never the editor's, not even over the panel.
        {0, OnStrength, 9, 1, 0, nullptr, 0, 0, 8, 8, 0, 3},
        // The arrows over the Strength slider step it; over a button nothing.
        {0, OnStrength, right, 1, 1, nullptr, 0, 0, 8, 8, 0, 3.25},
        {0, OnRaise, right, 1, 1, nullptr, 0, 0, 8, 8, 0, 3},
        // 'x' over the panel goes to the widget, not to a delete.
        {12, OnDummy, 'x', 1, 1, "Pressed 0x78 ('x')", 12, 0, 8, 8, 0, 3},
        // A left press on a widget: the loop sees it too; on the view: used.
        {0, OnStrength, mouse, 1, 0, nullptr, 0, EditorPressWidget | EditorWidgetStrength, 8, 8, 0, 3},
        {0, OnDummy, mouse, 1, 0, nullptr, 0, EditorPressWidget | EditorWidgetDummy, 8, 8, 0, 3},
        {14, View, mouse, 1, 1, nullptr, 14, 1, 8, 8, 0, 3},
        // Arrows act on presses only; a quarter of the shown 16 ft.
        {0, View, left, 1, 1, nullptr, 0, 0, 4, 8, 0, 3},
        {0, View, left, 0, 0, nullptr, 0, 0, 8, 8, 0, 3},
        {0, View, up, 1, 1, nullptr, 0, 0, 8, 4, 0, 3},
        // Zoom past the slider's maximum with '=', '-' stops at -3.
        {0, View, '=', 1, 1, "Pressed 0x3d ('=')", 0, 0, 8, 8, 0.5, 3},
        {0, View, ']', 1, 1, "Pressed 0x5d (']')", 0, 0, 8, 8, 0, 3.25},
        {0, View, '[', 1, 1, "Pressed 0x5b ('[')", 0, 0, 8, 8, 0, 2.75},
        // Digits pick modes; the same mode again neither checkpoints nor says OK.
        {0, View, '3', 1, 1, "OK", 5, 0, 8, 8, 0, 3},
        {5, View, '3', 1, 1, "Pressed 0x33 ('3')", 5, 0, 8, 8, 0, 3},
        {0, View, '9', 1, 1, "OK", 11, 0, 8, 8, 0, 3},
        // 'i' outside Statues is swallowed; unknown keys are not.
        {0, View, 'i', 1, 1, "Pressed 0x69 ('i')", 0, 0, 8, 8, 0, 3},
        {0, View, 127, 1, 0, "Pressed 0x7f", 0, 0, 8, 8, 0, 3},
        {0, View, 0x1050, 1, 0, nullptr, 0, 0, 8, 8, 0, 3},
        {0, View, 8, 1, 1, "No more undo levels!", 0, 0, 8, 8, 0, 3},
        {0, View, 'u', 1, 1, "OK", 0, 0, 8, 8, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.key) + " in mode " + std::to_string(c.mode));
        Editor.mode = c.mode;
        Editor.status = "OK";
        Editor.press = 0;
        Editor.viewCentre[0] = Editor.viewCentre[1] = 8;
        EditorPanel.zoom.value = 0;
        EditorPanel.strength.value = 3;
        if (c.where == View)
            Mouse(40, 40);
        else
            Mouse(5, 5 + 10 * c.where);
        EXPECT_EQ(EditorKey(c.key, c.pressed), c.result);
        EXPECT_STREQ(Editor.status, c.status ? c.status : "OK");
        EXPECT_EQ(Editor.mode, c.modeAfter);
        EXPECT_EQ(Editor.press, c.pressAfter);
        EXPECT_FLOAT_EQ(Editor.viewCentre[0], c.centreX);
        EXPECT_FLOAT_EQ(Editor.viewCentre[1], c.centreZ);
        EXPECT_DOUBLE_EQ(EditorPanel.zoom.value, c.zoom);
        EXPECT_DOUBLE_EQ(EditorPanel.strength.value, c.strength);
    }
    // Zoom: '=' has no upper limit, '-' stops at the slider's minimum.
    Mouse(40, 40);
    for (int i = 0; i < 20; ++i)
        EditorKey('=', 1);
    EXPECT_DOUBLE_EQ(EditorPanel.zoom.value, 10);
    for (int i = 0; i < 40; ++i)
        EditorKey('-', 1);
    EXPECT_DOUBLE_EQ(EditorPanel.zoom.value, -3);

    // A release after a press on a widget only clears the press.
    Editor.mode = EditorRaise;
    Mouse(5, 5);
    EditorKey(mouse, 1);
    Mouse(40, 40);
    EXPECT_EQ(EditorKey(mouse, 0), 1);
    EXPECT_EQ(Editor.press, 0);
    EXPECT_EQ(Editor.undoCount, 1);
}

TEST_F(EditorTest, HeldSliderFollowsTheMouseOnlyWhileOverIt)
{
    MenuSlider& zoom = EditorPanel.zoom;
    zoom.rect = {0, 0, 40, 10};
    zoom.barStart = 0;
    zoom.barEnd = 40;
    Mouse(10, 5);
    EditorKey((int)EditorTestLeft, 1);
    double first = zoom.value;
    Mouse(30, 5);
    EditorUpdate();
    double moved = zoom.value;
    EXPECT_GT(moved, first);
    Mouse(30, 20);
    EditorUpdate();
    Mouse(35, 20);
    EditorUpdate();
    EXPECT_EQ(zoom.value, moved);
    EditorKey((int)EditorTestLeft, 0);
}
