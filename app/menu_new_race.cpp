// New Race: the track, the demo, the robots' skill, the race's length and
// who stands at each of the 40 gates; "Start" races them.
#include "app/menu_new_race.h"

#include "app/menu_chooser.h"
#include "app/menu_driver.h"
#include "app/menu_leave.h"
#include "app/menu_screens.h"
#include "bike/physics_world.h"
#include "game/race_start.h"
#include "game/race_state.h"
#include "game/run_options.h"
#include "media/overlay.h"
#include "settings/settings_store.h"
#include "ui/widget_input.h"

#include <algorithm>

namespace {

// Edits a race in SettingsStore and starts it from there. The cursor runs through one hit list:
// two buttons, the race settings, then the gates; the enum, the list and the drawing must agree on
// that order. Start turns the gates' choices into Lineup, leaves any server and hands lineup and
// settings to RaceStart. The screen is drawn as two overlays, since the gates use smaller rows
// than the settings.
MenuButton NewRaceBack = {"Back to Main Menu", {}};

// Cursor values of the hit list.
enum NewRaceCursor { CursorBack, CursorStart, CursorTrack, CursorRecord, CursorSkill, CursorMinutes, CursorLaps,
                     // Comes to 7; gate g is at cursor 7 + g, so the gates must stay last in the
                     // list.
                     CursorFirstGate };

constexpr float ColumnLeft = 15.5f;
// From 15.5, just right of the buttons, to the edge of a 4:3 frame 32 rows high: 15.5 + 27.17 =
// 42.67.
constexpr float ColumnWidth = 42.67f - 15 - 0.5f;
constexpr float ColumnSplit = 0.375f;
constexpr int GateFrameRows = 42;
constexpr float GateFrameLeft = 4.67f, GateFrameTop = 13.5f;
constexpr float GateWidth = 18.67f, GateSplit = 0.33f, GateColumnStep = 28;
constexpr int GatesPerColumn = GateChoiceCount / 2;

SettingsStoreRecord& S = SettingsStore;

} // namespace

const WidgetRect* const NewRaceHits[] = {
    &NewRaceBack.rect, &RaceStartButton.rect, &S.trackChoice.rect, &S.recordDemo.rect, &S.robotSkill.rect,
    &S.minutes.rect, &S.laps.rect,
    &S.gates[0].rect,  &S.gates[1].rect,  &S.gates[2].rect,  &S.gates[3].rect,  &S.gates[4].rect,
    &S.gates[5].rect,  &S.gates[6].rect,  &S.gates[7].rect,  &S.gates[8].rect,  &S.gates[9].rect,
    &S.gates[10].rect, &S.gates[11].rect, &S.gates[12].rect, &S.gates[13].rect, &S.gates[14].rect,
    &S.gates[15].rect, &S.gates[16].rect, &S.gates[17].rect, &S.gates[18].rect, &S.gates[19].rect,
    &S.gates[20].rect, &S.gates[21].rect, &S.gates[22].rect, &S.gates[23].rect, &S.gates[24].rect,
    &S.gates[25].rect, &S.gates[26].rect, &S.gates[27].rect, &S.gates[28].rect, &S.gates[29].rect,
    &S.gates[30].rect, &S.gates[31].rect, &S.gates[32].rect, &S.gates[33].rect, &S.gates[34].rect,
    &S.gates[35].rect, &S.gates[36].rect, &S.gates[37].rect, &S.gates[38].rect, &S.gates[39].rect,
    nullptr,
};

// Minutes to simulation ticks, with a fraction of a tick cut off. Zero minutes give a limit of 0.
int32_t MenuRaceTimeLimit(double minutes) { return (int32_t)(minutes * 60.0 / TickSeconds); }

void NewRaceLineupFill(int32_t lineup[RaceSlotCount])
{
    // Clears the whole lineup first, so slots beyond the gates do not keep riders from an earlier
    // race.
    std::fill(lineup, lineup + RaceSlotCount, LineupEmpty);
    for (int g = 0; g < GateChoiceCount; ++g)
        lineup[g] = S.gates[g].index;
}

// Moves each slot's entry on by turn places, round the end, and shows the result in the gates:
// with turn 1 the pick of the first gate stands at the second.
void NewRaceLineupRotate(int32_t lineup[RaceSlotCount], int turn)
{
    int32_t turned[RaceSlotCount];
    // The remainder of a negative number is negative in C++, so the count is added and the
    // remainder taken again: turn -1 sends slot 0 to the last slot.
    for (int i = 0; i < RaceSlotCount; ++i)
        turned[((i + turn) % RaceSlotCount + RaceSlotCount) % RaceSlotCount] = lineup[i];
    std::copy(turned, turned + RaceSlotCount, lineup);
    // The turn runs over all slots, so a gate can receive a value its choice does not offer; it is
    // then held to the choice's range. Lineup itself keeps the unclamped value.
    for (int g = 0; g < GateChoiceCount; ++g)
        S.gates[g].index = std::clamp(lineup[g], 0, S.gates[g].count - 1);
}

void NewRaceStart()
{
    // Sets the screen directly, so unlike MenuOpen it leaves the cursor on Start.
    MenuScreen = MenuNone;
    NewRaceLineupFill(Lineup);
    // Comes before RaceStart so that the offline race begins with the connection already reset.
    MenuLeaveServer();
    RaceStart(Lineup, 0, S.recordDemo.index, MenuRaceTimeLimit(S.minutes.value), (int32_t)S.laps.value,
              S.robotSkill.index);
    // RaceStart has already been called with the lineup as chosen. The turned one stays in the
    // gates, from which the next Start fills Lineup, so the turn adds up from race to race; 0
    // leaves the gates alone.
    if (RunOptions.rotateLineup)
        NewRaceLineupRotate(Lineup, RunOptions.rotateLineup);
}

void MenuNewRace(VoskInputCode code)
{
    MenuCursorStep(code, NewRaceHits);
    int cursor = MenuState.cursor;
    switch (cursor) {
    case CursorBack:
        if (MenuButtonPressed(&NewRaceBack, code))
            MenuOpen(MenuMainScreen);
        break;
    case CursorStart:
        if (MenuButtonPressed(&RaceStartButton, code))
            NewRaceStart();
        break;
    case CursorTrack:
        RaceTrackChoiceInput(code);
        break;
    case CursorRecord:
        MenuChoiceInput(&S.recordDemo, code);
        break;
    case CursorSkill:
        MenuChoiceInput(&S.robotSkill, code);
        break;
    case CursorMinutes:
        MenuSliderInput(&S.minutes, code);
        break;
    case CursorLaps:
        MenuSliderInput(&S.laps, code);
        break;
    default:
        // The places before the gates have their own cases, so the index is not negative here; the
        // test guards its upper end.
        if (cursor - CursorFirstGate < GateChoiceCount)
            MenuChoiceInput(&S.gates[cursor - CursorFirstGate], code);
        break;
    }
}

void DrawNewRaceMenu()
{
    DrawMenuBackdrop();
    const int cursor = MenuState.cursor;
    OverlayPair pos, scale;
    OverlayBegin(MenuLayout::FrameRows, 0, -MenuLayout::FrameTop, &pos, &scale);
    MenuTitleDraw("New Race");
    OverlayTranslate(&pos, 0, -2);
    MenuItemDraw(&NewRaceBack, cursor == CursorBack, pos, scale, MenuLayout::ButtonWidth, 0);
    OverlayTranslate(&pos, 0, -MenuLayout::ItemStep);
    MenuStartButtonDraw(&RaceStartButton, cursor == CursorStart, pos, scale);

    // Goes one step up as well as right, so the first setting is level with the Back button and
    // not with Start.
    OverlayTranslate(&pos, ColumnLeft, MenuLayout::ItemStep);
    MenuChoice* choices[] = {&S.trackChoice, &S.recordDemo, &S.robotSkill};
    for (int i = 0; i < 3; ++i) {
        MenuChoiceDraw(choices[i], cursor == CursorTrack + i, pos, scale, ColumnWidth, 0, ColumnSplit);
        OverlayTranslate(&pos, 0, -MenuLayout::ItemStep);
    }
    MenuSliderDraw(&S.minutes, cursor == CursorMinutes, pos, scale, ColumnWidth, 0, ColumnSplit);
    OverlayTranslate(&pos, 0, -MenuLayout::ItemStep);
    MenuSliderDraw(&S.laps, cursor == CursorLaps, pos, scale, ColumnWidth, 0, ColumnSplit);
    OverlayEnd();

    // Begins again with its own pos and scale; 42 rows to the frame make room for 20 gates in a
    // column, the last one 13.5 + 19 * 1.375 = 39.625 rows down.
    OverlayBegin(GateFrameRows, GateFrameLeft, -GateFrameTop, &pos, &scale);
    for (int g = 0; g < GateChoiceCount; ++g) {
        // Gates 21 to 40 in a second column, level with the first.
        if (g == GatesPerColumn)
            OverlayTranslate(&pos, GateColumnStep, MenuLayout::ItemStep * GatesPerColumn);
        // With the cursor on a button or setting the difference is negative and no gate is drawn
        // as selected.
        MenuChoiceDraw(&S.gates[g], cursor - CursorFirstGate == g, pos, scale, GateWidth, 0, GateSplit);
        OverlayTranslate(&pos, 0, -MenuLayout::ItemStep);
    }
    OverlayEnd();
}

MenuButton RaceStartButton = {"Start", {}};

// The track goes through the chooser and not through MenuChoiceInput like the other choices, with
// ChooserSetValue passed along to go with the title.
void RaceTrackChoiceInput(VoskInputCode code)
{
    ChooserChoiceInput(&SettingsStore.trackChoice, code, "Choose Track", ChooserSetValue);
}
