// The controls and graphics menus as a player reaches them by keys: a
// control rebound to a real key, the graphics presets and driver marks,
// and the video mode switched to the one display size and back.
#include "tests/e2e/game_window.h"

namespace {

// Frames of 32 rows of 15 pixels over the 640 x 480 window; a row's box
// is lit (grey) when selected, otherwise dark.
constexpr int RowPixels = 15;

// The top pixel of a row whose origin lies rows below the frame's top.
int RowTop(double rows) { return (int)((rows - 1) * RowPixels); }

int Bright(const unsigned char* p) { return p[0] + p[1] + p[2]; }

// Pixels in a box matching a test.
template <typename Test> int Count(const Picture& screen, int x0, int y0, int x1, int y1, Test test)
{
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            count += test(screen.At(x, y));
    return count;
}

bool Lit(const Picture& screen, int x, int top) { return Bright(screen.At(x, top + RowPixels / 2)) > 450; }

// "Back to Main Menu" (and its like) under the cursor, a row right of the
// title on every one of these screens.
bool BackLit(const Picture& screen) { return Lit(screen, 215, RowTop(3.125)); }

// Customize Controls: binding row i (1 to 20) and the dark text in its lit
// value box.
int BindingTop(int i) { return RowTop(5 + 1.375 * (i - 1)); }
int ValueInk(const Picture& screen, int i)
{
    int top = BindingTop(i);
    return Count(screen, 162, top + 1, 625, top + RowPixels - 1, [](const unsigned char* p) { return Bright(p) < 200; });
}

// Graphics/Sound Setup: the current-settings label's text, bright on its
// dark box, reaches this far right.
int LabelRight(const Picture& screen)
{
    int top = RowTop(6.375), right = 0;
    for (int y = top + 1; y < top + RowPixels - 1; ++y)
        for (int x = 160; x < 470; ++x)
            if (Bright(screen.At(x, y)) > 500)
                right = std::max(right, x);
    return right;
}
int Red(const Picture& screen, int y0, int y1)
{
    return Count(screen, 0, y0, 640, y1, [](const unsigned char* p) { return p[0] > 150 && p[1] < 60 && p[2] < 60; });
}
// The "Video Mode" value box as drawn, to tell its options apart.
Picture VideoModeValue(const Picture& screen) { return PictureCrop(screen, 318, RowTop(13.75), 310, RowPixels); }

// Advanced Graphics Setup: the mark right of setting k (1 to 12).
int MarkGreen(const Picture& screen, int k)
{
    int top = RowTop(6 + 1.375 * (k - 1));
    return Count(screen, 484, top + 1, 628, top + RowPixels - 1,
                 [](const unsigned char* p) { return p[1] > 100 && p[0] < p[1] / 2 && p[2] < p[1] / 2; });
}

} // namespace

TEST(GameControls, ControlsAndGraphicsMenusRebindPresetAndSwitchTheMode)
{
    Game game;
    std::string logName = game.data / "Trelmo/lastlog.txt";
    RunningProgram running = game.Start({"--nosound", "--lock-fps", "30"});
    GameWindow window = GameWindowOpen(game, running);
    ASSERT_EQ(window.width, 640);
    // The pointer rests below the last row and right of every box of these
    // screens (the usual spot lies on a binding row of Customize Controls),
    // so a hover never moves the cursor the keys move.
    auto keys = [&](const std::string& names) {
        CommandOutput("xdotool mousemove --window " + window.id + " 636 476 key --window " + window.id +
                      " --delay 100 " + names);
    };
    auto await = [&](const std::string& name, auto shows) {
        Picture screen = GameWindowAwait(window, name, shows);
        EXPECT_TRUE(shows(screen)) << name;
        return screen;
    };
    // The main menu's first item, 4.5 rows down.
    await("controls_main", [](const Picture& s) { return Lit(s, 215, RowTop(4.5)); });

    // Customize Controls, "Throttle", Return and a real 'q'.
    keys("Down Down Down Down Down Down Down Return");
    await("controls", BackLit);
    keys("Down");
    Picture before = await("controls_throttle", [](const Picture& s) { return Lit(s, 600, BindingTop(1)); });
    int inkOfX = ValueInk(before, 1);
    keys("Return");
    await("controls_capture", [&](const Picture& s) { return ValueInk(s, 1) > 4 * inkOfX; });
    keys("q");
    Picture bound = await("controls_bound", [&](const Picture& s) {
        return Lit(s, 600, BindingTop(1)) && ValueInk(s, 1) > 0 && ValueInk(s, 1) < 3 * inkOfX;
    });
    EXPECT_NE(PictureCrop(bound, 162, BindingTop(1), 40, RowPixels).pixels,
              PictureCrop(before, 162, BindingTop(1), 40, RowPixels).pixels);

    // Graphics/Sound Setup on a fresh start: the Compatibility column, the
    // red notice under the settings and the driver's lines under it.
    // The main menu awaited first: a frame's keys after a change of screen
    // do not reach the new one.
    keys("Escape Escape");
    await("controls_main_again", [](const Picture& s) {
        return Lit(s, 215, RowTop(4.5)) && !Lit(s, 215, RowTop(5.875)) && !Lit(s, 600, BindingTop(1));
    });
    keys("Down Down Down Down Down Down Return");
    auto graphicsShown = [](const Picture& s) { return BackLit(s) && Red(s, 380, 420) > 100; };
    Picture graphics = await("graphics", graphicsShown);
    int compatibilityRight = LabelRight(graphics);
    EXPECT_EQ(Red(graphics, 0, 380), 0);
    EXPECT_GT(Count(graphics, 150, 420, 500, 470, [](const unsigned char* p) { return Bright(p) > 400; }), 100);
    EXPECT_NE(LogLine(game.Log(), "GL_RENDERER: ").find("llvmpipe"), std::string::npos);

    // Advanced Graphics Setup: "Software" and the driver's shaders both
    // available.
    keys("Down Return");
    await("graphics_advanced", [](const Picture& s) { return MarkGreen(s, 6) > 300 && MarkGreen(s, 7) > 300; });

    // Back, and "Use High FPS Settings": the label's shorter text.
    keys("Return");
    await("graphics_back", graphicsShown);
    keys("Down Down Down Return");
    Picture highFps = await("graphics_high_fps", [&](const Picture& s) {
        return Lit(s, 460, RowTop(9.125)) && LabelRight(s) > 0 && LabelRight(s) < compatibilityRight - 20;
    });

    // "Video Mode": "Windowed", the one display size, "Default Fullscreen",
    // then "Windowed" again.
    keys("Down Down Down");
    Picture windowed = await("graphics_mode", [](const Picture& s) { return Lit(s, 600, RowTop(13.75)); });
    std::string windowedValue = VideoModeValue(windowed).pixels;
    keys("Right");
    Picture size = await("graphics_mode_size",
                         [&](const Picture& s) { return VideoModeValue(s).pixels != windowedValue; });
    std::string sizeValue = VideoModeValue(size).pixels;
    keys("Right");
    std::string fullscreenValue = VideoModeValue(await("graphics_mode_fullscreen", [&](const Picture& s) {
                                      std::string v = VideoModeValue(s).pixels;
                                      return v != windowedValue && v != sizeValue;
                                  })).pixels;
    keys("Right");
    await("graphics_mode_windowed", [&](const Picture& s) { return VideoModeValue(s).pixels == windowedValue; });

    // Switched to that size, the game draws the full-screen frame; then
    // "Windowed" is asked for. Bare Xvfb leaves the X window as it was
    // while the game reads the pointer from the screen's corner: the pointer
    // rests where neither frame has an item, so no hover moves the cursor,
    // and inside the window, which has the keyboard while it does.
    keys("Right");
    Picture windowedFrame = await("graphics_mode_size_again",
                                  [&](const Picture& s) { return VideoModeValue(s).pixels == sizeValue; });
    auto rested = [&](const std::string& names) {
        CommandOutput("xdotool mousemove --window " + window.id + " 320 227 key --window " + window.id +
                      " --delay 100 " + names);
    };
    rested("Down Return");
    EXPECT_TRUE(ProgramAwaitText(running, logName, "WM_SIZE message 1280x1024"));
    // The full-screen frame's menu, larger, where the window's was.
    auto fullscreen = [&](const Picture& s) { return PixelsChanged(windowedFrame, s, 0, 0, 640, 480) > 640 * 480 / 20; };
    EXPECT_TRUE(fullscreen(GameWindowAwait(window, "graphics_fullscreen", fullscreen)))
        << "the full-screen frame, e2e_graphics_fullscreen.ppm";
    rested("Up Left Down Return");
    std::string geometry;
    EXPECT_TRUE(AwaitWithin(ProgramWaitSeconds, [&] {
        geometry = CommandOutput("xdotool getwindowgeometry --shell " + window.id);
        return geometry.find("WIDTH=640\nHEIGHT=480") != std::string::npos;
    }, 100000)) << "the window back at 640 x 480: " << geometry;
    GameWindowShot(window, "graphics_windowed_again");

    kill(running.pid, SIGTERM);
    ProgramResult run = ProgramFinish(running);
    EXPECT_EQ(run.exitCode, 0);
    std::string config = "\n" + ReadWholeFile(game.Config());
    for (const char* line : {"\nthrottle_key=(k)Q\n", "\nroost_density=0.000000\n", "\nuse_shader=No\n",
                             "\nlens_flare=No\n", "\nvideo_mode=Windowed\n", "\nxres=640\n", "\nyres=480\n"})
        EXPECT_NE(config.find(line), std::string::npos) << line << config;
}
