// The main menu (screen 0): nine buttons, each opening a screen, and the
// notice that fades out in the run's tenth second.
#include "app/menu_driver.h"
#include "app/menu_screens.h"
#include "common/program_values.h"
#include "media/font.h"
#include "media/overlay.h"
#include "media/view_projection.h"
#include "ui/widget_input.h"

#include <GL/gl.h>

#include <algorithm>

namespace {

// Draws a column of buttons from one table and opens the screen paired with the button that is
// pressed. The table index is at once the cursor place, the row drawn and the place in
// MainMenuHits, so the three must keep the same order and length. Input steps the cursor first and
// then offers the same code to the button it rests on. The notice is drawn after the buttons in an
// overlay of its own and depends on GameClock alone.
struct MainMenuItem {
    MenuButton button;
    int opens;
};

MainMenuItem MainMenuItems[] = {
    {{"New Race", {}}, MenuNewRaceScreen},
    {{"Playback Race", {}}, MenuPlaybackScreen},
    {{"Points Series", {}}, MenuPointsSeriesScreen},
    {{"Time Trial", {}}, MenuTimeTrialScreen},
    {{"Multiplayer", {}}, MenuMultiplayerScreen},
    {{"Bike Setup", {}}, MenuBikeSetupScreen},
    {{"Graphics/Sound Setup", {}}, MenuGraphicsScreen},
    {{"Customize Controls", {}}, MenuControlsScreen},
    {{"Quit", {}}, MenuExitScreen},
};
constexpr int MainMenuCount = sizeof MainMenuItems / sizeof MainMenuItems[0];

constexpr float MainMenuTop = 4.5f;
constexpr int NoticeRows = 40;
constexpr double NoticeFadeEnd = 10.0;  // GameClock seconds
const char* const NoticeLines[] = {
    "Although this software depicts real objects and places, it is not",
    "endorsed by or affiliated with any of the subjects depicted.",
};

void NoticeDraw()
{
    // Full strength up to second 9, then a one-second fade: at 9.25 alpha is 0.75, from 10 on it
    // is 0 and nothing is drawn.
    float alpha = (float)std::clamp(NoticeFadeEnd - GameClock, 0.0, 1.0);
    if (alpha <= 0)
        return;
    OverlayBeginScaled(NoticeRows);
    // The view's width in units of these 40 rows: a 4:3 view gives 53.33. Centring between 0 and
    // this value keeps the lines in the middle at other shapes too.
    float right = (float)NoticeRows * ScreenHalfWidth / ScreenHalfHeight;
    // Rows 38 and 39 of the 40, counted from the top.
    glTranslatef(0, -(float)(NoticeRows - 3), 0);
    for (const char* line : NoticeLines) {
        TextDrawCentred(1, 1, 1, alpha, 0, right, line);
        glTranslatef(0, -1, 0);
    }
    OverlayEnd();
}

} // namespace

// A button added to MainMenuItems needs its entry here before the null, or neither the keys nor
// the mouse can select it.
const WidgetRect* const MainMenuHits[] = {
    &MainMenuItems[0].button.rect, &MainMenuItems[1].button.rect, &MainMenuItems[2].button.rect,
    &MainMenuItems[3].button.rect, &MainMenuItems[4].button.rect, &MainMenuItems[5].button.rect,
    &MainMenuItems[6].button.rect, &MainMenuItems[7].button.rect, &MainMenuItems[8].button.rect,
    nullptr,
};

void DrawMainMenu()
{
    DrawMenuBackdrop();
    OverlayPair pos, scale;
    OverlayBegin(MenuLayout::FrameRows, 0, -MainMenuTop, &pos, &scale);
    for (int i = 0; i < MainMenuCount; ++i) {
        MenuItemDraw(&MainMenuItems[i].button, MenuState.cursor == i, pos, scale, MenuLayout::ButtonWidth, 0);
        OverlayTranslate(&pos, 0, -MenuLayout::ItemStep);
    }
    OverlayEnd();
    // Waits for OverlayEnd, since it begins an overlay with 40 rows where the buttons use 32.
    NoticeDraw();
}

void MenuMain(VoskInputCode code)
{
    MenuCursorStep(code, MainMenuHits);
    // Indexes without a check, which holds as long as the clamped cursor and the table have the
    // same nine places.
    MainMenuItem& item = MainMenuItems[MenuState.cursor];
    if (!MenuButtonPressed(&item.button, code))
        return;
    // Nothing more of this frame reaches the exit screen, not even the drag.
    if (item.opens == MenuExitScreen)
        MenuState.skipInput = 1;
    MenuOpen(item.opens);
}
