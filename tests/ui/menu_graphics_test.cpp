// The Graphics/Sound and Advanced Graphics screens driven by key codes: the
// presets and the label that names them, the two settings that act at
// once, the driver marks and the video mode switch.
#include "app/menu_driver.h"
#include "app/menu_graphics.h"
#include "bike/dirt_values.h"
#include "common/program_values.h"
#include "game/startup_gl.h"
#include "media/model_values.h"
#include "platform/vosk_window_record.h"
#include "tests/ui/menu_keys.h"
#include "tests/ui/settings_fixture.h"
#include "ui/video_modes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr VoskInputCode Down = 0x1150, Right = 0x114d, Enter = 0x101c;

// Presses on a screen from cursor 0, as a player steps down to an item.
void PressAt(int screen, int cursor, VoskInputCode code)
{
    MenuScreen = screen;
    MenuState.cursor = 0;
    MenuState.skipInput = 0;
    for (int i = 0; i < cursor; ++i)
        MenuRun(Down);
    ASSERT_EQ(MenuState.cursor, cursor);
    MenuRun(code);
}

void SetUpScreens()
{
    MenuKeysForTests();
    GraphicsPresetApply(PresetCompatibility);
}

} // namespace

TEST(GraphicsMenus, EachPresetButtonNamesItsColumnUntilASettingChanges)
{
    StoreSnapshot kept;
    SetUpScreens();
    EXPECT_STREQ(GraphicsCurrentSettingsText(), "Current Settings: Compatibility");
    RoostFrequency = 300;
    const char* const names[] = {"Compatibility", "High FPS", "Normal", "High Detail"};
    for (int column = PresetCount - 1; column >= 0; --column) {
        SCOPED_TRACE(names[column]);
        PressAt(MenuGraphicsScreen, 2 + column, Enter);
        EXPECT_EQ(MenuScreen, MenuGraphicsScreen);
        EXPECT_EQ(MenuState.cursor, 2 + column);
        EXPECT_EQ(GraphicsCurrentSettingsText(), "Current Settings: " + std::string(names[column]));
        // The records only: the running game's roost stays.
        EXPECT_EQ(RoostFrequency, 300);
    }
    // A slider a hair off its column still equals it as a float.
    SettingsStore.groundDetail.value = 70 + 1e-9;
    EXPECT_STREQ(GraphicsCurrentSettingsText(), "Current Settings: Compatibility");

    PressAt(MenuAdvancedGraphicsScreen, 10, Right);
    EXPECT_EQ(SettingsStore.roostDensity.value, 1000);  // at its top already
    PressAt(MenuAdvancedGraphicsScreen, 10, MenuKeys.left);
    EXPECT_EQ(SettingsStore.roostDensity.value, 990);
    EXPECT_EQ(RoostFrequency, 990);
    EXPECT_STREQ(GraphicsCurrentSettingsText(), "Current Settings: Custom");
}

TEST(GraphicsMenus, ReflectionsActAtOnceAndTheButtonsOpenTheirScreens)
{
    StoreSnapshot kept;
    SetUpScreens();
    ReflectionsEnabled = 1;
    PressAt(MenuAdvancedGraphicsScreen, 12, Enter);
    EXPECT_EQ(SettingsStore.reflections.index, 0);
    EXPECT_EQ(ReflectionsEnabled, 0);
    PressAt(MenuAdvancedGraphicsScreen, 12, Right);
    EXPECT_EQ(ReflectionsEnabled, 1);
    // Other choices of the screen leave the switch alone.
    PressAt(MenuAdvancedGraphicsScreen, 11, Right);
    EXPECT_EQ(SettingsStore.lensFlare.index, 0);
    EXPECT_EQ(ReflectionsEnabled, 1);

    struct Case {
        int screen, cursor, opens;
    };
    const Case cases[] = {
        {MenuGraphicsScreen, 0, MenuMainScreen},
        {MenuGraphicsScreen, 1, MenuAdvancedGraphicsScreen},
        {MenuAdvancedGraphicsScreen, 0, MenuGraphicsScreen},
    };
    for (const Case& c : cases) {
        PressAt(c.screen, c.cursor, Enter);
        EXPECT_EQ(MenuScreen, c.opens);
        EXPECT_EQ(MenuState.cursor, 0);
    }
    // The hit lists end where the screens' items do.
    PressAt(MenuGraphicsScreen, 15, Down);
    EXPECT_EQ(MenuState.cursor, 15);
    PressAt(MenuAdvancedGraphicsScreen, 12, Down);
    EXPECT_EQ(MenuState.cursor, 12);
}

TEST(GraphicsMenus, TheMarksFollowWhatTheDriverOffered)
{
    StoreSnapshot kept;
    struct Case {
        int framebuffer, shader, method, useShader;
        int terrainMark, shaderMark;
    };
    const Case cases[] = {
        {0, 1, GraphicsRenderDirect, 1, 0, 1},
        {0, 1, 0, 1, 1, 1},  // "Software" needs nothing
        {0, 1, 1, 0, 1, 1},  // "Hardware/Copy" neither
        {1, 0, GraphicsRenderDirect, 1, 1, 0},
        {1, 0, GraphicsRenderDirect, 0, 1, 0},
        {1, 1, GraphicsRenderDirect, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        GlCapsProbed = {c.framebuffer, c.shader};
        SettingsStore.renderTexture.index = c.method;
        SettingsStore.useShader.index = c.useShader;
        EXPECT_EQ(GraphicsMarkAvailable(&SettingsStore.renderTexture), c.terrainMark);
        EXPECT_EQ(GraphicsMarkAvailable(&SettingsStore.useShader), c.shaderMark);
    }
}

TEST(GraphicsMenus, TheSwitchAsksForTheChosenModeAndRecordsIt)
{
    StoreSnapshot kept;
    SetUpScreens();
    const VoskDisplayMode modes[] = {{1024, 768, 24}, {800, 600, 24}, {0, 0, 0}};
    VideoModeListFrom(modes);
    VoskWindow window{};
    MainWindow = &window;
    SettingsStore.xres = 720;
    SettingsStore.yres = 405;
    struct Case {
        int index;
        VoskVideoRequest asked;
    };
    const Case cases[] = {
        {1, {1, 720, 405, 0}},
        {3, {1, 800, 600, VoskOpenFullscreen}},
        {0, {1, 0, 0, VoskOpenFullscreen}},
        {2, {1, 1024, 768, VoskOpenFullscreen}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        window.videoRequest = {};
        SettingsStore.videoMode.index = c.index;
        PressAt(MenuGraphicsScreen, 7, Enter);
        EXPECT_EQ(window.videoRequest.pending, c.asked.pending);
        EXPECT_EQ(window.videoRequest.width, c.asked.width);
        EXPECT_EQ(window.videoRequest.height, c.asked.height);
        EXPECT_EQ(window.videoRequest.flags, c.asked.flags);
        EXPECT_EQ(CurrentVideoMode, c.index);
    }
    // The choice steps through every mode and round again.
    SettingsStore.videoMode.index = 3;
    PressAt(MenuGraphicsScreen, 6, Right);
    EXPECT_EQ(SettingsStore.videoMode.index, 0);
    MainWindow = nullptr;
}
