// The main menu, the console and the exit screen drawn through the driver
// under the test command's Xvfb, kept as "ui_screen_*.ppm" to look at: the
// item at the cursor lit inside its rectangle, the others not.
#include "common/console.h"
#include "common/game_values.h"
#include "tests/ui/gl/menu_window.h"
#include "ui/console_screen.h"
#include "ui/menu_screens.h"

#include <gtest/gtest.h>


TEST(MenuScreensGl, TheScreensDrawTheirItems)
{
    MenuWindow gl;
    if (!gl.Open("menus"))
        GTEST_SKIP() << "no display or no GL context";

    GameClock = 9.5;  // the notice at half strength
    MenuState.cursor = 1;
    std::vector<unsigned char> menu = MenuScreenDrawn(MenuMainScreen, "main");
    for (int i = 0; MainMenuHits[i]; ++i) {
        const WidgetRect& r = *MainMenuHits[i];
        EXPECT_EQ(r.y1 - r.y0, 15) << i;
        // Right of the label, where only the box shows.
        int lit = MenuPixelBrightness(menu, r.x1 - 6, (r.y0 + r.y1) / 2);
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
    MenuScreenDrawn(MenuConsoleScreen, "console");
    EXPECT_GT(ConsoleField.rect.y0, 400);
    MenuScreenDrawn(MenuExitScreen, "exit");
}
