// The Customize Controls screen without a window: which codes start a
// capture, what a row shows, and how a key press ends the capture.
#include "app/menu_controls.h"
#include "app/menu_driver.h"
#include "app/menu_screens.h"
#include "tests/ui/menu_keys.h"
#include "tests/ui/settings_fixture.h"
#include "ui/key_binding_capture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr VoskInputCode Down = 0x1150, Enter = 0x101c, KeypadEnter = 0x111c, Esc = 0x1001, MouseLeft = 0x2000,
                        KeyQ = 0x1010;

std::string RowText(const KeyBinding& binding)
{
    char text[1100];
    KeyBindingValueText(&binding, text, sizeof text);
    return text;
}

void OnRow(int cursor)
{
    MenuScreen = MenuControlsScreen;
    MenuState = {};
    MenuState.cursor = cursor;
}

} // namespace

TEST(ControlsMenu, RowsStartACaptureOnEnterOrAClickInsideNeverOnSpace)
{
    StoreSnapshot kept;
    MenuKeysForTests();
    KeyBinding& throttle = SettingsStore.bindings[BindThrottle];
    throttle.rect = {10, 40, 400, 60};
    struct Case {
        VoskInputCode code;
        int mouseX, mouseY;
        int captures;
    };
    const Case cases[] = {
        {Enter, 0, 0, 1},       {KeypadEnter, 0, 0, 1}, {' ', 0, 0, 0},
        {MouseLeft, 200, 50, 1}, {MouseLeft, 10, 50, 0}, {MouseLeft, 200, 70, 0},
        {'x', 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        OnRow(1);
        MouseX = c.mouseX;
        MouseY = c.mouseY;
        MenuRun(c.code);
        EXPECT_EQ(MenuState.capture, c.captures ? &throttle : nullptr);
        EXPECT_EQ(MenuScreen, MenuControlsScreen);
    }
    // Row 20 is the last binding, and "Back to Main Menu" leaves.
    OnRow(20);
    MenuRun(Down);
    EXPECT_EQ(MenuState.cursor, 20);
    MenuRun(Enter);
    EXPECT_EQ(MenuState.capture, &SettingsStore.bindings[BindScreenshot]);
    OnRow(0);
    MenuRun(Enter);
    EXPECT_EQ(MenuScreen, MenuMainScreen);
    EXPECT_EQ(MenuState.capture, nullptr);
}

TEST(ControlsMenu, ARowShowsItsCaptureKeyAxisOrNone)
{
    KeyBinding binding = {"Throttle", "x", 0, nullptr, nullptr, 0, 1, {}};
    EXPECT_EQ(RowText(binding), "x");
    binding = {"Throttle", nullptr, 0, "Pad axis 1", nullptr, -0.0625f, -0.9375f, {}};
    EXPECT_EQ(RowText(binding), "Pad axis 1 (Negative)");
    binding.rangeHigh = 0;  // only a negative high end reads as negative
    EXPECT_EQ(RowText(binding), "Pad axis 1 (Positive)");
    binding.axisName = nullptr;
    EXPECT_EQ(RowText(binding), "None");
    MenuState.capture = &binding;
    EXPECT_EQ(RowText(binding), "<<PRESS A KEY>>");
    MenuState.capture = nullptr;
    // A name too long for the row's text is cut, never overrun.
    std::string longName(2000, 'k');
    binding.keyName = longName.c_str();
    EXPECT_EQ(RowText(binding), std::string(1023, 'k'));
}

TEST(ControlsMenu, AKeyPressEndsTheCaptureUnlessItHasNoName)
{
    StoreSnapshot kept;
    MenuKeysForTests();
    KeyBinding& throttle = SettingsStore.bindings[BindThrottle];
    struct Case {
        VoskInputCode code;
        int ends;
        const char* keyName;  // the binding's afterwards
    };
    const Case cases[] = {
        {'q', 0, "x"},             // a typed character has no name
        {VoskCodeClose, 0, "x"},   // the close request is the game's
        {Esc, 1, "x"},             // cancelled: the old binding stays
        {KeyQ, 1, "Q"},
        {MouseLeft, 1, "Mouse Left"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        throttle = {"Throttle", "x", 0x102d, nullptr, nullptr, 0, 1, {}};
        OnRow(1);
        MenuRun(Enter);
        ASSERT_EQ(MenuState.capture, &throttle);
        KeyBindingCaptureKey(c.code);
        EXPECT_EQ(MenuState.capture, c.ends ? nullptr : &throttle);
        EXPECT_STREQ(throttle.keyName, c.keyName);
        EXPECT_EQ(throttle.keyCode, std::string(c.keyName) == "x" ? 0x102du : c.code);
        EXPECT_EQ(throttle.axisName, nullptr);
        EXPECT_EQ(KeyBindingWatch.axes, nullptr);
    }
}
