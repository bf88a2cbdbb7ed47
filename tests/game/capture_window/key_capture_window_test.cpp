// Rebinding a control in one process over the real window layer: SDL's
// events and a virtual joystick (which exists only in the process that
// makes it) through the tick loop, the capture and "@config", then the
// binding read back and opened as start-up does.
#include "app/menu_controls.h"
#include "app/tick_loop.h"
#include "common/program_values.h"
#include "game/control_map.h"
#include "game/frame_time.h"
#include "platform/vosk_base.h"
#include "platform/vosk_window.h"
#include "settings/settings_store.h"
#include "tests/ui/settings_fixture.h"
#include "ui/config_file.h"
#include "ui/key_binding_capture.h"
#include "ui/menu_state.h"
#include "settings/settings_store.h"
#include "tests/support/display_missing.h"
#include "tests/support/process_state.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <csignal>
#include <cstdlib>
#include <string>

namespace {

constexpr int PadAxes = 3;
constexpr const char* PadAxis[PadAxes] = {"CapturePad axis 0", "CapturePad axis 1", "CapturePad axis 2"};

struct CaptureWindow {
    SettingsFolders folders;
    ScopedValue<int> debug{DebugLevel};
    SDL_Joystick* pad = nullptr;
    int padIndex = -1;
    bool joysticks = false;
    VoskWindow* window = nullptr;

    // With a pad, attached before the window opens (its devices are taken
    // then): three axes, the last resting fully pressed.
    bool Open(bool withPad)
    {
        const char* display = getenv("DISPLAY");
        if (!display || !*display)
            return false;
        // Joysticks speak to the focused window only; other tests' windows
        // on the same display may hold the focus.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        if (withPad) {
            if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0)
                return false;
            joysticks = true;
            SDL_VirtualJoystickDesc desc{};
            desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
            desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
            desc.naxes = PadAxes;
            desc.name = "Capture Pad";
            padIndex = SDL_JoystickAttachVirtualEx(&desc);
            pad = padIndex >= 0 ? SDL_JoystickOpen(padIndex) : nullptr;
            if (!pad)
                return false;
            SDL_JoystickSetVirtualAxis(pad, 2, 32767);
        }
        window = VoskGlOpen("Trelmo", 320, 240, 16, 0, 16, 0, 0);
        if (!window)
            return false;
        MainWindow = window;
        DebugLevel = 1;
        MenuKeysResolve(window);
        ControlMapResolve(window);
        MenuScreen = MenuControlsScreen;
        MenuState = {};
        return true;
    }
    ~CaptureWindow()
    {
        MainWindow = nullptr;
        if (window)
            VoskGlClose(window);
        // The pad and the joysticks' subsystem go with the test.
        if (pad)
            SDL_JoystickClose(pad);
        if (padIndex >= 0)
            SDL_JoystickDetachVirtual(padIndex);
        if (joysticks)
            SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }
    void Key(SDL_Scancode scancode)
    {
        uint32_t id = SDL_GetWindowID((SDL_Window*)VoskWindowHandle(window));
        for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
            SDL_Event event{};
            event.type = type;
            event.key.windowID = id;
            event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
            event.key.keysym.scancode = scancode;
            SDL_PushEvent(&event);
        }
    }
    void Typed(const char* text)
    {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        event.text.windowID = SDL_GetWindowID((SDL_Window*)VoskWindowHandle(window));
        snprintf(event.text.text, sizeof event.text.text, "%s", text);
        SDL_PushEvent(&event);
    }
    void Axis(int axis, double position) { SDL_JoystickSetVirtualAxis(pad, axis, (Sint16)(position * 32767)); }
    // One tick: every pending event, then the axis step; the open menu
    // keeps the race still.
    void Tick()
    {
        TargetTime = SimTime + 1.0 / 128;
        TickLoop((double)VoskTimeMs() / 1000);
    }
};

std::string RowText(const KeyBinding& binding)
{
    char text[1100];
    KeyBindingValueText(&binding, text, sizeof text);
    return text;
}

KeyBinding& Throttle() { return SettingsStore.bindings[BindThrottle]; }

// The row under the cursor captured with a real Return.
void CaptureRow(CaptureWindow& w, int row)
{
    MenuState.cursor = row;
    w.Key(SDL_SCANCODE_RETURN);
    w.Tick();
}

} // namespace

TEST(KeyCaptureWindow, AJoystickAxisBecomesTheThrottleAndSurvivesConfig)
{
    CaptureWindow w;
    if (!w.Open(true))
        return DisplayMissing("no display, GL context or virtual joystick");
    ASSERT_EQ(std::string(VoskAxisNames(w.window)[0] ? VoskAxisNames(w.window)[0] : ""), PadAxis[0]);

    CaptureRow(w, 1);
    ASSERT_EQ(MenuState.capture, &Throttle());
    EXPECT_EQ(RowText(Throttle()), "<<PRESS A KEY>>");
    std::string log = ReadWholeFile(w.folders.log);
    EXPECT_NE(log.find("Watching pots"), std::string::npos) << log;
    EXPECT_NE(log.find("\tCapturePad axis 0 Ok"), std::string::npos) << log;
    EXPECT_NE(log.find("\tCapturePad axis 2 Ignored (not centered)"), std::string::npos) << log;
    ASSERT_NE(KeyBindingWatch.axes, nullptr);
    EXPECT_EQ(KeyBindingWatch.axes[2], nullptr);

    // Nothing moved, a typed character without a name: still capturing.
    w.Typed("q");
    w.Tick();
    EXPECT_EQ(MenuState.capture, &Throttle());
    // Esc keeps the old binding and the menu.
    w.Key(SDL_SCANCODE_ESCAPE);
    w.Tick();
    EXPECT_EQ(MenuState.capture, nullptr);
    EXPECT_EQ(MenuScreen, MenuControlsScreen);
    EXPECT_STREQ(Throttle().keyName, "x");
    EXPECT_NE(ReadWholeFile(w.folders.log).find("Done watching pots"), std::string::npos);

    // Two axes moved in one tick: the further wins, whatever its place.
    CaptureRow(w, 1);
    w.Axis(0, 0.6);
    w.Axis(1, -0.7);
    w.Tick();
    EXPECT_EQ(MenuState.capture, nullptr);
    EXPECT_EQ(KeyBindingWatch.axes, nullptr);
    EXPECT_EQ(Throttle().keyName, nullptr);
    EXPECT_EQ(Throttle().keyCode, 0u);
    EXPECT_STREQ(Throttle().axisName, PadAxis[1]);
    EXPECT_EQ(Throttle().rangeLow, -0.0625f);
    EXPECT_EQ(Throttle().rangeHigh, -0.9375f);
    EXPECT_EQ(RowText(Throttle()), std::string(PadAxis[1]) + " (Negative)");
    // The watched handle became the binding's: the throttle follows it.
    ASSERT_NE(Throttle().axis, nullptr);
    w.Tick();
    EXPECT_NEAR(ControlChannel[ChannelThrottle], (0.7 - 0.0625) / 0.875, 1e-3);

    // A close request during a capture still quits, and binds nothing.
    CaptureRow(w, 2);
    ASSERT_EQ(MenuState.capture, &SettingsStore.bindings[BindFrontBrake]);
    raise(SIGTERM);
    w.Tick();
    EXPECT_EQ(QuitRequested, 1);
    EXPECT_EQ(MenuState.capture, &SettingsStore.bindings[BindFrontBrake]);
    EXPECT_STREQ(SettingsStore.bindings[BindFrontBrake].keyName, "c");
    w.Key(SDL_SCANCODE_ESCAPE);
    w.Tick();
    EXPECT_EQ(MenuState.capture, nullptr);

    ConfigWrite();
    std::string config = ReadWholeFile(w.folders.ConfigPath());
    EXPECT_NE(config.find("throttle_key=(-0.062500,-0.937500)CapturePad axis 1\n"), std::string::npos) << config;

    // Read into fresh bindings and opened as start-up does.
    VoskAxisClose(Throttle().axis);
    Throttle() = {"Throttle", "x", 0, nullptr, nullptr, 0, 1, {}};
    ConfigRead();
    ControlMapResolve(w.window);
    ASSERT_NE(Throttle().axis, nullptr);
    w.Axis(1, -0.5);
    w.Axis(0, 0);
    w.Tick();
    EXPECT_NEAR(ControlChannel[ChannelThrottle], 0.5, 1e-3);
}

TEST(KeyCaptureWindow, WithoutAJoystickTheCaptureWaitsForAKey)
{
    CaptureWindow w;
    if (!w.Open(false))
        return DisplayMissing("no display or GL context");
    CaptureRow(w, 1);
    ASSERT_EQ(MenuState.capture, &Throttle());
    EXPECT_EQ(KeyBindingWatch.axes, nullptr);
    for (int i = 0; i < 8; ++i)
        w.Tick();
    EXPECT_EQ(MenuState.capture, &Throttle());
    w.Key(SDL_SCANCODE_Q);
    w.Tick();
    EXPECT_EQ(MenuState.capture, nullptr);
    EXPECT_STREQ(Throttle().keyName, "Q");
    EXPECT_EQ(RowText(Throttle()), "Q");
    // The release reached the throttle row, the press did not drive it.
    EXPECT_EQ(ControlChannel[ChannelThrottle], 0.0f);
}
