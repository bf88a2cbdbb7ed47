/*
 * Drives the menu widgets through their input functions and checks the widget structs afterwards.
 * The input is global: a test resolves the key codes in MenuKeys, places the pointer through
 * MouseX and MouseY, then passes one code to a widget and reads back its value, index or text.
 * Nothing resets the pointer between checks, so it has to be placed before any check that depends
 * on it. The larger tests run tables of cases whose rows hold the start state, the input and the
 * expected result.
 */
#include "settings/widget.h"
#include "ui/menu_state.h"
#include "ui/widget_input.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

// Key codes as start-up would resolve them; any distinct codes above 255.
void KeysResolved()
{
    // The slider and text field tables below spell these codes out as numbers (0x114b, 0x114d,
    // 0x2000), so a change here has to be made there too.
    MenuKeys.left = 0x114b;
    MenuKeys.right = 0x114d;
    MenuKeys.enter = 0x101c;
    MenuKeys.keypadEnter = 0x111c;
    MenuKeys.cursorLeft = 0x2000;
}

void MouseAt(int x, int y)
{
    MouseX = x;
    MouseY = y;
}

} // namespace

TEST(Widget, MouseIsInsideOnlyStrictly)
{
    // The numbers are left, top, right and bottom. Points on an edge count as outside, so x 10 and
    // x 30 both miss while (11, 39) is still in.
    WidgetRect rect = {10, 20, 30, 40};
    struct Case {
        int x, y, inside;
    } cases[] = {{20, 30, 1}, {10, 30, 0}, {30, 30, 0}, {20, 20, 0}, {20, 40, 0}, {11, 39, 1}};
    for (const Case& c : cases) {
        MouseAt(c.x, c.y);
        EXPECT_EQ(RectHasMouse(&rect), c.inside) << c.x << "," << c.y;
    }
    // A cleared rectangle holds no point, even one at -1's neighbours.
    RectClear(&rect);
    for (int x : {-2, -1, 0})
        for (int y : {-2, -1, 0}) {
            MouseAt(x, y);
            EXPECT_EQ(RectHasMouse(&rect), 0);
        }

    // (7, 7) lies in both rectangles and (15, 15) only in b, which separates the order of the list
    // from plain containment. The null pointer ends each list.
    WidgetRect a = {0, 0, 10, 10}, b = {5, 5, 20, 20};
    const WidgetRect* empty[] = {nullptr};
    const WidgetRect* list[] = {&a, &b, nullptr};
    MouseAt(7, 7);
    EXPECT_EQ(ItemUnderMouse(empty), -1);
    EXPECT_EQ(ItemUnderMouse(list), 0);  // the first that holds it
    MouseAt(15, 15);
    EXPECT_EQ(ItemUnderMouse(list), 1);
    MouseAt(50, 50);
    EXPECT_EQ(ItemUnderMouse(list), -1);
}

TEST(Widget, ButtonsAndChoicesTakeTheirCodes)
{
    KeysResolved();
    MenuButton button = {"Start", {0, 0, 100, 20}};
    MouseAt(50, 10);
    for (VoskInputCode code : {MenuKeys.enter, MenuKeys.keypadEnter, (VoskInputCode)' ', MenuKeys.cursorLeft})
        EXPECT_EQ(MenuButtonPressed(&button, code), 1) << code;
    EXPECT_EQ(MenuButtonPressed(&button, MenuKeys.right), 0);
    // x 100 is the button's right edge, which the strict test leaves out, so the click does not
    // press it.
    MouseAt(100, 10);
    EXPECT_EQ(MenuButtonPressed(&button, MenuKeys.cursorLeft), 0);

    const char* const options[] = {"No", "Yes", "Maybe"};
    // Starting on the last of three options makes "right" wrap from 2 to 0 and "left" wrap back to
    // 2. A click inside steps forward like "right"; one at x 500 changes nothing.
    MenuChoice choice = {"Choice", options, 3, 2, {0, 0, 100, 20}};
    MenuChoiceInput(&choice, MenuKeys.right);
    EXPECT_EQ(choice.index, 0);
    MenuChoiceInput(&choice, MenuKeys.left);
    EXPECT_EQ(choice.index, 2);
    MenuChoiceInput(&choice, 'q');  // only the wrap
    EXPECT_EQ(choice.index, 2);
    MouseAt(50, 10);
    MenuChoiceInput(&choice, MenuKeys.cursorLeft);
    EXPECT_EQ(choice.index, 0);
    MouseAt(500, 10);
    MenuChoiceInput(&choice, MenuKeys.cursorLeft);
    EXPECT_EQ(choice.index, 0);

    // The name has to match in case, and a failed match keeps the old index.
    EXPECT_EQ(MenuChoiceSetByName(&choice, "yes"), 0);
    EXPECT_EQ(choice.index, 0);
    EXPECT_EQ(MenuChoiceSetByName(&choice, "Yes"), 1);
    EXPECT_EQ(choice.index, 1);
    EXPECT_STREQ(MenuChoiceText(&choice), "Yes");
    // An index beyond the three options gives an empty text instead of a read past the array.
    choice.index = 7;
    EXPECT_STREQ(MenuChoiceText(&choice), "");
}

TEST(Widget, SliderFollowsKeysAndTheBar)
{
    KeysResolved();
    // The bar runs from x 100 to 200 for values -5 to 5. At x 137 that is -5 + 0.37 * 10 = -1.3,
    // which the step of 0.25 rounds to -1.25.
    MenuSlider slider = {"Slider", 0, 0.25, -5, 5, {0, 0, 300, 20}, 100, 200};
    struct Case {
        double start;
        VoskInputCode code;
        int mouseX;
        double expected;
    } cases[] = {
        {0, 0x2000, 137, -1.25},  // 37 % of the bar, on the step grid
        {0, MenuCodeDrag, 137, -1.25},
        {0, 0x2000, 90, -5},      // inside the margin left of the bar
        {0, 0x2000, 84, 0},       // past the margin
        {0, 0x2000, 215, 5},      // inside the margin right of it
        {5, 0x114d, 0, 5},        // "right" at the maximum
        {-5, 0x114b, 0, -5},
        {1, 0x114d, 0, 1.25},
        {1, 'x', 150, 1},
    };
    for (const Case& c : cases) {
        slider.value = c.start;
        MouseAt(c.mouseX, 10);
        MenuSliderInput(&slider, c.code);
        EXPECT_DOUBLE_EQ(slider.value, c.expected) << c.code << " at " << c.mouseX;
    }
    // Outside the slider's rectangle the mouse sets nothing.
    slider.value = 1;
    // x 137 would be over the bar, but y 30 is below the rectangle's bottom at 20.
    MouseAt(137, 30);
    MenuSliderInput(&slider, MenuKeys.cursorLeft);
    EXPECT_DOUBLE_EQ(slider.value, 1);

    MenuSlider wide = {"Wide", 7, 1, 0, 1000, {}, 0, 0};
    struct Text {
        const char* text;
        int taken;
        double value;
    } texts[] = {{"2000", 1, 1000}, {"abc", 0, 1000}, {"-3", 1, 0}, {"nan", 0, 0}, {" 12.5x", 1, 12.5}};
    // The rows share one slider and depend on their order: "abc" is refused and leaves the 1000 of
    // the row before, "nan" leaves the 0. Accepted numbers are clamped to 0..1000 but not rounded
    // to the step, as 12.5 shows.
    for (const Text& t : texts) {
        EXPECT_EQ(MenuSliderSetFromString(&wide, t.text), t.taken) << t.text;
        EXPECT_DOUBLE_EQ(wide.value, t.value) << t.text;
    }
    // Single precision: 0.1 comes back as the float nearest it.
    MenuSliderSetFromString(&wide, "0.1");
    EXPECT_EQ(wide.value, (double)0.1f);
}

TEST(Widget, TextFieldEditsInPlace)
{
    KeysResolved();
    // Seven characters and the terminator, matching the field's maximum of 7.
    char buffer[8];
    MenuTextField field = {"Name", 7, buffer, 0, 1, {}};
    auto set = [&](const char* text, int cursor) {
        // The filler exposes bytes the field fails to clear: after "abc" becomes "ac", bytes 2 to
        // 7 must all be zero, not 'Z'.
        memset(buffer, 'Z', sizeof buffer);
        MenuTextFieldSetString(&field, text);
        field.cursor = cursor;
    };
    struct Case {
        const char* text;
        int cursor;
        int insert;
        VoskInputCode code;
        const char* result;
        int cursorAfter;
    } cases[] = {
        {"abc", 0, 1, 8, "abc", 0},           // backspace at the start
        {"abc", 3, 1, 127, "abc", 3},         // delete at the end
        {"abc", 2, 1, 8, "ac", 1},
        {"abc", 1, 1, 127, "ac", 1},
        {"abc", 1, 1, 'X', "aXbc", 2},
        {"abcdefg", 7, 1, 'X', "abcdefg", 7}, // full, cursor at the maximum
        {"abcdefg", 2, 1, 'X', "abXcdef", 3}, // full: the last one falls off
        {"abc", 1, 0, 'X', "aXc", 2},         // overwrite
        {"abc", 3, 0, 'X', "abcX", 4},
        {"abc", 0, 1, 0x114b, "abc", 0},
        {"abc", 3, 1, 0x114d, "abc", 3},
        {"abc", 1, 1, 0x114d, "abc", 2},
        {"abc", 1, 1, 300, "abc", 1},
        {"abc", 1, 1, 9, "a\tbc", 2},
        {"abc", 1, 1, 200, "abc", 1},
        {"ab", 6, 1, 'X', "abX", 3},          // a cursor past the text appends
    };
    for (const Case& c : cases) {
        set(c.text, c.cursor);
        field.insert = c.insert;
        MenuTextFieldInput(&field, c.code);
        EXPECT_EQ(std::string(buffer), c.result) << c.text << " code " << c.code;
        EXPECT_EQ(field.cursor, c.cursorAfter) << c.text << " code " << c.code;
        // The terminator stays and zeros follow the text.
        for (size_t i = strlen(buffer); i < sizeof buffer; ++i)
            EXPECT_EQ(buffer[i], 0) << c.text << " code " << c.code;
    }

    // The rider number: three characters in overwrite mode.
    char number[4];
    // Typing starts at the first character after the text is set, so '1' and '2' replace two nines
    // and the third stays.
    MenuTextField numberField = {"Number", 3, number, 0, 0, {}};
    MenuTextFieldSetString(&numberField, "999");
    MenuTextFieldInput(&numberField, '1');
    MenuTextFieldInput(&numberField, '2');
    EXPECT_STREQ(number, "129");

    set("a much longer name", 0);
    // Cut to the seven characters that fit, the last of them a space.
    EXPECT_STREQ(buffer, "a much ");
}
