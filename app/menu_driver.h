// The menu driver: the current screen drawn every frame, the key codes of
// the tick loop handed to the screen's input, the mouse hover, the backdrop
// behind the screens and the layout they share.
#pragma once

#include "media/overlay_frame.h"
#include "ui/menu_state.h"
#include "ui/widget_draw.h"

// Called by the frame loop after the HUD; screens without a drawing (and
// -1) draw nothing.
void DrawMenuScreen();
// One code to the current screen's input, unless skipInput is set or the
// screen has none.
void MenuRun(VoskInputCode code);
// Moves the cursor to the item under a moved mouse; nothing while a
// capture runs, off every item, or for a screen without a hit list.
void MenuHoverSelect();
// The translucent veil and the build text behind every screen.
void DrawMenuBackdrop();
// One blended quad over the whole view at distance 1.
void MenuViewVeil(WidgetColour colour);

// The screen's null-ended hit list (its cursor order), null when none.
const WidgetRect* const* MenuHitList(int screen);
int MenuHitCount(const WidgetRect* const* list);
// The common input pattern's first steps: cursor up or down, clamped to
// the list, never wrapping.
void MenuCursorStep(VoskInputCode code, const WidgetRect* const* list);
// The paged lists' first step: the cursor down or up by one, unclamped;
// the direction it went, +1 for any other code.
int MenuCursorMove(VoskInputCode code);
// The page a "Prev Page" (-1) or "Next Page" (+1) press turns to, within
// the pages of count entries, rows to a page (one page when empty).
int MenuPageTurn(int page, int delta, int count, int rows);
// A new screen with the cursor at 0.
void MenuOpen(int screen);

// The loops' share of the menus. Per event, first: a screen that changed
// since the previous event sets skipInput, so the rest of that frame's
// codes do not reach the new screen.
void MenuScreenWatch(int* seen);
// Per event, after the key rows and the mouse flag: "esc" opens or closes
// the menu; an open menu takes every press; the "Chat" key opens the
// console when chatAllowed. 1 when the event is used up.
int MenuEventTake(VoskInputCode code, int pressed, int chatAllowed);
// Per frame, after the mouse is read: a held button that moved sends the
// drag code, a free one hovers; then skipInput is cleared.
void MenuFrameMouse(int buttonHeld);

// The layout the screens share, in overlay units (a row is 1).
namespace MenuLayout {
constexpr int FrameRows = 32;
constexpr float FrameTop = 1.125f;      // the origin below the frame's top
constexpr float TitleWidth = 15;
constexpr float ItemStep = 1.375f;      // a row and three borders
constexpr float GroupGap = 0.5f;
constexpr float ListRowStep = 1.25f;
constexpr float ButtonWidth = 15;
constexpr float FullWidth = 41.99667f;  // the frame's 32 * 4/3 less 0.67
constexpr float HalfWidth = 20.33f;
constexpr float SecondColumn = 21.99f;
} // namespace MenuLayout

// The screen title's box.
void MenuTitleDraw(const char* title);
// "Start" and "Enter Next Event": green.
void MenuStartButtonDraw(MenuButton* button, int selected, OverlayPair pos, OverlayPair scale);
