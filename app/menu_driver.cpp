// The menu driver: the current screen opened and drawn, key and mouse
// input taken and handed to it, the cursor moved and the backdrop drawn.
#include "app/menu_driver.h"

#include "app/menu_screens.h"
#include "media/font.h"
#include "media/overlay.h"
#include "media/view_projection.h"
#include "settings/settings_store.h"
#include "track/scene_reads.h"
#include "ui/widget_input.h"

#include <GL/gl.h>

#include <algorithm>

namespace {

// Routes events, mouse movement and drawing to the current menu screen through a table keyed by
// screen id. MenuEventTake handles opening and closing and passes presses to MenuRun, while
// MenuFrameMouse turns pointer movement into cursor changes or drag codes. Both work on the shared
// MenuScreen and MenuState, and the table's hit lists tie cursor positions to item rectangles.
// MenuScreenWatch blocks input after a screen change until the next MenuFrameMouse ends.
struct MenuScreenEntry {
    int id;
    void (*draw)();
    void (*input)(VoskInputCode code);
    const WidgetRect* const* hits;
};

// Every screen; an id without an entry here draws nothing and takes no
// input.
const MenuScreenEntry MenuScreens[] = {
    {MenuMainScreen, DrawMainMenu, MenuMain, MainMenuHits},
    {MenuPlaybackScreen, DrawPlaybackRaceMenu, MenuPlayback, PlaybackHits},
    {MenuPointsSeriesScreen, DrawPointsSeriesMenu, MenuPointsSeries, PointsSeriesHits},
    {MenuSeriesStandingsScreen, DrawSeriesStandings, MenuSeriesStandings, SeriesStandingsHits},
    {MenuNewRaceScreen, DrawNewRaceMenu, MenuNewRace, NewRaceHits},
    {MenuChooserScreen, DrawChooserList, MenuChooserPage, ChooserHits},
    {MenuTimeTrialScreen, DrawTimeTrialMenu, MenuTimeTrial, TimeTrialHits},
    {MenuBikeSetupScreen, DrawBikeSetupMenu, MenuBikeSetup, BikeSetupHits},
    {MenuSuspensionScreen, DrawSuspensionMenu, MenuSuspension, SuspensionHits},
    {MenuStabilityScreen, DrawStabilityMenu, MenuStability, StabilityHits},
    {MenuControlsScreen, DrawCustomizeControlsMenu, MenuCustomizeControls, ControlsMenuHits},
    {MenuGraphicsScreen, DrawGraphicsSoundMenu, MenuGraphicsSound, GraphicsMenuHits},
    {MenuAdvancedGraphicsScreen, DrawAdvancedGraphicsMenu, MenuAdvancedGraphics, AdvancedGraphicsHits},
    {MenuMultiplayerScreen, DrawMultiplayerMenu, MenuMultiplayer, MultiplayerHits},
    {MenuConsoleScreen, DrawConsoleScreen, ChatLineInput, ConsoleHits},
    {MenuExitScreen, DrawExitScreen, MenuExit, nullptr},
};

// Null is a normal result, for instance when no menu is open, so callers test it before use.
const MenuScreenEntry* ScreenOf(int id)
{
    for (const MenuScreenEntry& entry : MenuScreens)
        if (entry.id == id)
            return &entry;
    return nullptr;
}

constexpr int BackdropRows = 32;

int IsChatKey(VoskInputCode code)
{
    // The key name is tested first so that the key code counts only when a key is bound, not an
    // axis or nothing.
    const KeyBinding& chat = SettingsStore.bindings[BindChat];
    return chat.keyName && chat.keyCode == code;
}

} // namespace

const WidgetRect* const* MenuHitList(int screen)
{
    const MenuScreenEntry* entry = ScreenOf(screen);
    return entry ? entry->hits : nullptr;
}

int MenuHitCount(const WidgetRect* const* list)
{
    // A null list counts as empty, which is what the exit screen has.
    int count = 0;
    while (list && list[count])
        ++count;
    return count;
}

void MenuCursorStep(VoskInputCode code, const WidgetRect* const* list)
{
    if (code == MenuKeys.down)
        MenuState.cursor++;
    else if (code == MenuKeys.up)
        MenuState.cursor--;
    // A list of 16 rectangles holds the cursor to 0 to 15. The inner max keeps the upper bound at
    // 0 for an empty list, as std::clamp needs bounds in order.
    MenuState.cursor = std::clamp(MenuState.cursor, 0, std::max(MenuHitCount(list) - 1, 0));
}

// Moves without a limit and returns the direction in which to step over unusable entries, 1 for
// codes that move nothing. The cursor can leave the list here, so the caller has to clamp it.
int MenuCursorMove(VoskInputCode code)
{
    if (code == MenuKeys.down)
        MenuState.cursor++;
    if (code != MenuKeys.up)
        return 1;
    MenuState.cursor--;
    return -1;
}

int MenuPageTurn(int page, int delta, int count, int rows)
{
    // 41 entries at 20 rows give (41 + 19) / 20 = 3 pages, so pages 0 to 2. No entries still make
    // one page; rows must not be 0.
    int pages = std::max(1, (count + rows - 1) / rows);
    return std::clamp(page + delta, 0, pages - 1);
}

void MenuOpen(int screen)
{
    // Each screen starts on its first item, so a caller wanting another cursor sets it after this
    // call.
    MenuState.cursor = 0;
    MenuScreen = screen;
}

void DrawMenuScreen()
{
    if (const MenuScreenEntry* entry = ScreenOf(MenuScreen))
        entry->draw();
}

void MenuRun(VoskInputCode code)
{
    if (MenuState.skipInput)
        return;
    if (const MenuScreenEntry* entry = ScreenOf(MenuScreen))
        entry->input(code);
}

void MenuHoverSelect()
{
    // A resting mouse changes nothing, otherwise it would pull the cursor back after each arrow
    // key. During a capture the position is not recorded either, so movement made meanwhile takes
    // effect once the capture is over.
    if (MenuState.capture || (MouseX == MenuState.hoverX && MouseY == MenuState.hoverY))
        return;
    MenuState.hoverX = MouseX;
    MenuState.hoverY = MouseY;
    // Screens 0 to 13 and the console; the exit screen has no items.
    if (MenuScreen < 0 || (MenuScreen > MenuMultiplayerScreen && MenuScreen != MenuConsoleScreen))
        return;
    const WidgetRect* const* list = MenuHitList(MenuScreen);
    if (!list)
        return;
    int under = ItemUnderMouse(list);
    if (under >= 0)
        MenuState.cursor = under;
}

void DrawMenuBackdrop()
{
    MenuViewVeil({0.2f, 0.2f, 0.2f, 0.5f});
    OverlayBeginScaled(BackdropRows);
    // Down 31 of the 32 rows, to the bottom line of the screen.
    glTranslatef(0, -(float)(BackdropRows - 1), 0);
    // The build's own text, where the title view shows it too.
    TextDrawRightShadowed(0.75f, 0.75f, 0.75f, 1, (float)BackdropRows * ScreenHalfWidth / ScreenHalfHeight,
                          GameVersionText);
    OverlayEnd();
}

void MenuViewVeil(WidgetColour colour)
{
    float hx = ScreenHalfWidth, hy = ScreenHalfHeight;
    glPushMatrix();
    // Dropping the current transform places the quad one unit before the eye wherever the camera
    // is; the push and pop give the caller its matrix back.
    glLoadIdentity();
    glTranslatef(0, 0, -1);
    // Top-left corner first, as every filled rectangle: the quad faces the eye.
    DrawFilledRect(colour.r, colour.g, colour.b, colour.a, -hx, hy, hx, -hy);
    glPopMatrix();
}

// The caller keeps the last screen seen, so a change is noticed once, whichever code made it.
void MenuScreenWatch(int* seen)
{
    if (MenuScreen != *seen) {
        *seen = MenuScreen;
        MenuState.skipInput = 1;
    }
}

int MenuEventTake(VoskInputCode code, int pressed, int chatAllowed)
{
    // The "esc" that opens the main menu also reaches it, which ignores it.
    if (pressed && code == MenuKeys.esc)
        MenuOpen(MenuScreen == MenuNone ? MenuMainScreen : MenuNone);
    // MenuScreen is read again because "esc" may just have changed it. While a menu is open,
    // releases are reported as taken too, though only presses reach the screen.
    if (MenuScreen != MenuNone) {
        if (pressed)
            MenuRun(code);
        return 1;
    }
    // Chat opens only with no menu up; the release of the chat key is also taken, so the caller
    // does not see half a key stroke.
    if (chatAllowed && IsChatKey(code)) {
        if (pressed)
            MenuOpen(MenuConsoleScreen);
        return 1;
    }
    return 0;
}

void MenuFrameMouse(int buttonHeld)
{
    if (MenuScreen != MenuNone) {
        // With the button up the pointer chooses the item. With it held the cursor stays, so a
        // slider being dragged keeps the input when the pointer slips off it; a drag code is sent
        // only if the mouse moved since the last call.
        if (!buttonHeld)
            MenuHoverSelect();
        else if (MouseX != MenuState.dragX || MouseY != MenuState.dragY)
            MenuRun(MenuCodeDrag);
    }
    // Recorded with no menu open or no button held as well, so a new drag is measured from the
    // latest position.
    MenuState.dragX = MouseX;
    MenuState.dragY = MouseY;
    // Cleared last, so a drag in the call that follows a screen change is still dropped by
    // MenuRun.
    MenuState.skipInput = 0;
}

void MenuTitleDraw(const char* title)
{
    DrawLabelBox(title, WidgetColours::LabelText, WidgetColours::LabelBox, MenuLayout::TitleWidth, 0);
}

void MenuStartButtonDraw(MenuButton* button, int selected, OverlayPair pos, OverlayPair scale)
{
    // Both states keep a green box, at 0.8 opacity when selected and 0.3 when not, so the button
    // stands out from the other items even without the cursor.
    if (selected)
        MenuButtonDraw(button, pos, scale, MenuLayout::ButtonWidth, 0, WidgetColours::LabelText, {0, 1, 0, 0.8f});
    else
        MenuButtonDraw(button, pos, scale, MenuLayout::ButtonWidth, 0, WidgetColours::ItemText, {0, 1, 0, 0.3f});
}
