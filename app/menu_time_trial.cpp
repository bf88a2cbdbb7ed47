// Time Trial: lap-time attempts alone on the chosen track.
#include "app/menu_driver.h"
#include "app/menu_leave.h"
#include "app/menu_new_race.h"
#include "app/menu_screens.h"
#include "game/race_start.h"
#include "media/overlay.h"
#include "settings/settings_store.h"
#include "ui/widget_input.h"

namespace {

// Runs the screen for riding alone against the clock. Input first moves the cursor, then passes
// the key to the item under it, and drawing highlights that same item. The start button and the
// track choice's input are shared with New Race, so a track chosen on either screen is the one
// both use.
MenuButton TimeTrialBack = {"Back to Main Menu", {}};

// The order is that of TimeTrialHits, and the input switch relies on the two agreeing.
enum TimeTrialCursor { CursorBack, CursorStart, CursorTrack, CursorGhostFade, CursorAbort };

// Passed in place of the stored "Laps" value, which stops at 50.
constexpr int32_t TimeTrialLaps = 1000;
constexpr float ItemSplit = 0.5f;

// A reference, not a copy, so changes made on this screen reach the stored settings directly.
SettingsStoreRecord& S = SettingsStore;

} // namespace

const WidgetRect* const TimeTrialHits[] = {
    &TimeTrialBack.rect, &RaceStartButton.rect, &S.trackChoice.rect, &S.ghostFadeDistance.rect,
    &S.timeTrialAbort.rect, nullptr,
};

// The zeros for recording and time limit mean that the "Record Demo" and "Minutes" settings play
// no part here; of the race settings, the robot skill is still passed along.
void TimeTrialStart()
{
    MenuScreen = MenuNone;
    MenuLeaveServer();
    // No lineup: the local rider alone, the time trial's start.
    RaceStart(nullptr, 0, 0, 0, TimeTrialLaps, S.robotSkill.index);
}

void MenuTimeTrial(VoskInputCode code)
{
    MenuCursorStep(code, TimeTrialHits);
    switch (MenuState.cursor) {
    case CursorBack:
        if (MenuButtonPressed(&TimeTrialBack, code))
            MenuOpen(MenuMainScreen);
        break;
    case CursorStart:
        if (MenuButtonPressed(&RaceStartButton, code))
            TimeTrialStart();
        break;
    case CursorTrack:
        RaceTrackChoiceInput(code);
        break;
    case CursorGhostFade:
        MenuSliderInput(&S.ghostFadeDistance, code);
        break;
    case CursorAbort:
        MenuChoiceInput(&S.timeTrialAbort, code);
        break;
    }
}

void DrawTimeTrialMenu()
{
    DrawMenuBackdrop();
    const int cursor = MenuState.cursor;
    OverlayPair pos, scale;
    OverlayBegin(MenuLayout::FrameRows, 0, -MenuLayout::FrameTop, &pos, &scale);
    MenuTitleDraw("Time Trial");
    OverlayTranslate(&pos, 0, -2);
    MenuItemDraw(&TimeTrialBack, cursor == CursorBack, pos, scale, MenuLayout::ButtonWidth, 0);
    OverlayTranslate(&pos, 0, -MenuLayout::ItemStep);
    MenuStartButtonDraw(&RaceStartButton, cursor == CursorStart, pos, scale);
    // The extra GroupGap sets the settings apart from the two buttons above.
    OverlayTranslate(&pos, 0, -MenuLayout::ItemStep - MenuLayout::GroupGap);
    MenuChoiceDraw(&S.trackChoice, cursor == CursorTrack, pos, scale, MenuLayout::FullWidth, 0, ItemSplit);
    OverlayTranslate(&pos, 0, -MenuLayout::ItemStep);
    MenuSliderDraw(&S.ghostFadeDistance, cursor == CursorGhostFade, pos, scale, MenuLayout::FullWidth, 0, ItemSplit);
    OverlayTranslate(&pos, 0, -MenuLayout::ItemStep);
    MenuChoiceDraw(&S.timeTrialAbort, cursor == CursorAbort, pos, scale, MenuLayout::FullWidth, 0, ItemSplit);
    OverlayEnd();
}
