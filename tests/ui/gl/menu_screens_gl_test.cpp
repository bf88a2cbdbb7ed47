// The main menu, the console and the exit screen drawn through the driver
// under the test command's Xvfb, kept as "ui_screen_*.ppm" to look at: the
// item at the cursor lit inside its rectangle, the others not.
#include "common/console.h"
#include "common/game_values.h"
#include "game/view_projection.h"
#include "media/font.h"
#include "platform/vosk_window.h"
#include "tests/support/generated_data.h"
#include "track/scene_reads.h"
#include "game/startup_gl.h"
#include "ui/console_screen.h"
#include "ui/key_binding_capture.h"
#include "ui/menu_driver.h"
#include "ui/menu_screens.h"
#include "ui/settings_store.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int Width = 640, Height = 480;

struct MenuWindow {
    GeneratedData data;
    VoskWindow* window = nullptr;
    bool Open()
    {
        const char* display = getenv("DISPLAY");
        if (!display || !*display)
            return false;
        window = VoskGlOpen("menus", Width, Height, VoskOpenFixedSize | 32, 0, 24, 0, 0);
        if (!window || !VoskGlBeginFrame(window))
            return false;
        FontsLoad();
        FrameWidth = Width;
        FrameHeight = Height;
        return MainFont.texture != 0;
    }
    ~MenuWindow()
    {
        if (window) {
            VoskGlEndFrame(window);
            VoskGlClose(window);
        }
    }
};

// The screen drawn over black; returns its RGB rows, top first.
std::vector<unsigned char> Drawn(int screen, const char* name)
{
    SetViewProjection(Width, Height, 110);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);  // as the game draws
    MenuScreen = screen;
    DrawMenuScreen();
    std::vector<unsigned char> up((size_t)Width * Height * 3), rgb(up.size());
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, Width, Height, GL_RGB, GL_UNSIGNED_BYTE, up.data());
    for (int y = 0; y < Height; ++y)
        std::copy_n(&up[(size_t)(Height - 1 - y) * Width * 3], Width * 3, &rgb[(size_t)y * Width * 3]);
    if (FILE* out = fopen((std::string(TRELMO_BINARY_DIR "/ui_screen_") + name + ".ppm").c_str(), "wb")) {
        fprintf(out, "P6\n%d %d\n255\n", Width, Height);
        fwrite(rgb.data(), 1, rgb.size(), out);
        fclose(out);
    }
    return rgb;
}

int Brightness(const std::vector<unsigned char>& rgb, int x, int y)
{
    const unsigned char* p = &rgb[((size_t)y * Width + x) * 3];
    return p[0] + p[1] + p[2];
}

} // namespace

TEST(MenuScreensGl, TheScreensDrawTheirItems)
{
    MenuWindow gl;
    if (!gl.Open())
        GTEST_SKIP() << "no display or no GL context";

    GameClock = 9.5;  // the notice at half strength
    MenuState.cursor = 1;
    std::vector<unsigned char> menu = Drawn(MenuMainScreen, "main");
    for (int i = 0; MainMenuHits[i]; ++i) {
        const WidgetRect& r = *MainMenuHits[i];
        EXPECT_EQ(r.y1 - r.y0, 15) << i;
        // Right of the label, where only the box shows.
        int lit = Brightness(menu, r.x1 - 6, (r.y0 + r.y1) / 2);
        if (i == 1)
            EXPECT_GT(lit, 450) << i;
        else
            EXPECT_LT(lit, 250) << i;
    }
    // The first item 4.5 rows of 15 pixels down.
    EXPECT_EQ(MainMenuHits[0]->y0, 52);

    ConsoleClear();
    for (const char* line : {"Spy mode ON", "Setup written"})
        ConsolePrint(line);
    MenuState.cursor = 0;
    Drawn(MenuConsoleScreen, "console");
    EXPECT_GT(ConsoleField.rect.y0, 400);
    Drawn(MenuExitScreen, "exit");
}

namespace {

// Pixels of a strong colour (red 'r' or green 'g') in a box of the screen.
int Strong(const std::vector<unsigned char>& rgb, char colour, int x0, int y0, int x1, int y1)
{
    int count = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, Height); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, Width); ++x) {
            const unsigned char* p = &rgb[((size_t)y * Width + x) * 3];
            int main = colour == 'r' ? p[0] : p[1], other = colour == 'r' ? p[1] : p[0];
            count += main > 100 && other < main / 2 && p[2] < main / 2;
        }
    return count;
}

} // namespace

TEST(MenuScreensGl, TheSettingsScreensDrawRowsNoticeAndMarks)
{
    MenuWindow gl;
    if (!gl.Open())
        GTEST_SKIP() << "no display or no GL context";

    MenuState.cursor = 3;
    MenuState.capture = &SettingsStore.bindings[BindRearBrake];
    std::vector<unsigned char> controls = Drawn(MenuControlsScreen, "controls");
    MenuState.capture = nullptr;
    for (int i = 1; ControlsMenuHits[i]; ++i) {
        const WidgetRect& r = *ControlsMenuHits[i];
        // Rows 1.375 rows of 15 pixels apart, the first 2 + 1.875 below the
        // title, whose top is 0.125 rows below the frame's.
        EXPECT_NEAR(r.y0, 15 * (4 + 1.375 * (i - 1)), 1.0) << i;
        int lit = Brightness(controls, r.x1 - 6, (r.y0 + r.y1) / 2);
        if (i == 3)
            EXPECT_GT(lit, 450) << i;
        else
            EXPECT_LT(lit, 250) << i;
    }

    MenuState.cursor = 0;
    std::vector<unsigned char> graphics = Drawn(MenuGraphicsScreen, "graphics");
    // The red notice below the last slider, in the right half.
    const WidgetRect& volume = *GraphicsMenuHits[15];
    EXPECT_GT(Strong(graphics, 'r', Width / 3, volume.y1, Width, volume.y1 + 40), 100);
    EXPECT_EQ(Strong(graphics, 'r', 0, 0, Width, volume.y1), 0);

    GlCapsProbed = {0, 1};
    SettingsStore.renderTexture.index = 2;  // "Hardware/Direct" without framebuffer objects
    std::vector<unsigned char> advanced = Drawn(MenuAdvancedGraphicsScreen, "advanced");
    const WidgetRect& method = *AdvancedGraphicsHits[6];
    const WidgetRect& shader = *AdvancedGraphicsHits[7];
    auto mark = [&](const WidgetRect& r, char colour) {
        return Strong(advanced, colour, r.x1 + 4, r.y0, Width, r.y1);
    };
    EXPECT_GT(mark(method, 'r'), 200);
    EXPECT_EQ(mark(method, 'g'), 0);
    EXPECT_GT(mark(shader, 'g'), 200);
    EXPECT_EQ(mark(shader, 'r'), 0);
}
