// The exit screen (screen 18): a last key ends the game; "esc" never gets
// here, the tick loop closes the menu instead.
#include "app/menu_driver.h"
#include "app/menu_screens.h"
#include "media/font.h"
#include "media/overlay.h"

#include <GL/gl.h>

namespace {

struct ExitLine {
    const char* text;
    float below;  // rows below the previous line
};
const ExitLine ExitLines[] = {
    {"Leaving Trelmo", 0},
    {"Thanks for riding.", 1.5f},
    {"Your settings are kept for the next ride.", 1},
    {"Press any key to exit or ESC to keep playing", 1.5f},
};
constexpr int ExitRows = 25;
constexpr float ExitLeft = 16.67f, ExitTop = 10, ExitHalfWidth = 12.5f;

} // namespace

void DrawExitScreen()
{
    DrawMenuBackdrop();
    OverlayPair pos, scale;
    OverlayBegin(ExitRows, ExitLeft, -ExitTop, &pos, &scale);
    for (const ExitLine& line : ExitLines) {
        glTranslatef(0, -line.below, 0);
        TextDrawCentred(1, 1, 1, 1, -ExitHalfWidth, ExitHalfWidth, line.text);
    }
    OverlayEnd();
}

void MenuExit(VoskInputCode) { QuitRequested = 1; }
