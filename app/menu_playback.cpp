// The Playback Race screen (screen 3): the recorded demos 20 a page,
// replayed alone or raced against by the local rider.
#include "app/menu_driver.h"
#include "app/menu_leave.h"
#include "app/menu_screens.h"
#include "common/console.h"
#include "common/memory.h"
#include "common/program_values.h"
#include "game/demo.h"
#include "game/demo_list.h"
#include "game/race_start.h"
#include "game/race_state.h"
#include "game/run_options.h"
#include "media/overlay.h"
#include "platform/vosk_base.h"
#include "settings/settings_store.h"
#include "ui/widget_input.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Shows recorded demos a page at a time and starts the one that is pressed. MenuState.cursor links
// the drawing and the input: both number the items alike, as does PlaybackHits. Turning a page
// changes DemoList.page and refills the row labels, which the draw pass then reads. Pressing a row
// works out its demo index from the page and passes it to PlaybackStart. That hands the name to
// the race through the global PlayDemoName, which has to stay set for the whole RaceStart call.
MenuButton PlaybackBack = {"Back to Main Menu", {}};
MenuButton PlaybackPrev = {"Prev Page", {}};
MenuButton PlaybackNext = {"Next Page", {}};

// Cursor positions of the hit list.
constexpr int PlaybackModeItem = 1, PlaybackPrevItem = 2, PlaybackFirstRow = 3,
              PlaybackNextItem = PlaybackFirstRow + DemoRowCount;
// Compared with the chosen index of SettingsStore.playbackMode; with any other index the lineup
// stays all zero and nothing is recorded.
constexpr int PlaybackRaceAgainst = 1;  // "Playback Mode" option
constexpr int PlaybackLaps = 10;
constexpr float PlaybackModeWidth = MenuLayout::HalfWidth;

// A null label marks a row with no demo, and the draw pass tests for it. With 43 demos and 20
// rows, page 2 labels rows 0 to 2 (demos 40 to 42), and row 3 would be demo 43, so it gets null.
void PlaybackRowsFill()
{
    for (int row = 0; row < DemoRowCount; ++row) {
        int demo = DemoList.page * DemoRowCount + row;
        DemoList.rows[row].label = demo < DemoList.count ? DemoList.displays[demo] : nullptr;
    }
}

// The start place of the local rider who races a demo: the first "Human"
// gate of New Race, else the first place.
int PlaybackHumanPlace()
{
    // The lowest matching gate wins, so further "Human" gates have no effect here.
    for (int gate = 0; gate < GateChoiceCount; ++gate)
        if (SettingsStore.gates[gate].index == LineupHuman)
            return gate;
    return 0;
}

// The index must be below DemoList.count, which the caller checks, since the name is read without
// a test here.
void PlaybackStart(int demo)
{
    int32_t lineup[RaceSlotCount] = {};
    int record = 0;
    // Two extra bytes: one for the leading '@', one for the terminator. A name of 3 characters
    // takes 5 bytes.
    char* name = (char*)MustMalloc(strlen(DemoList.names[demo]) + 2);
    name[0] = '@';
    strcpy(name + 1, DemoList.names[demo]);
    if (SettingsStore.playbackMode.index == PlaybackRaceAgainst) {
        lineup[PlaybackHumanPlace()] = LineupHuman;
        record = SettingsStore.recordDemo.index;
        // The comparison uses the name with its '@', so it has to come after the prefix is added.
        if (strcmp(name, DemoDefaultName) == 0) {
            // The recording would overwrite the file as it is read.
            ConsolePrint("Can't record and play from same file - recording disabled");
            record = 0;
        }
    }
    MenuScreen = MenuNone;
    // Only the pointer is set, so the buffer must outlive RaceStart and the log lines below.
    PlayDemoName = name;
    MenuLeaveServer();
    // The fourth argument is the time limit, 0 for none, so the race is bounded by PlaybackLaps
    // alone.
    RaceStart(lineup, 1, record, 0, PlaybackLaps, SettingsStore.robotSkill.index);
    if (DebugLevel > 0 && DemoState.playback)
        VoskLog("playback %s: %d riders\n", name, DemoState.riderCount);
    else if (DebugLevel > 0)
        VoskLog("playback %s: not opened\n", name);
    // Cleared before the free, so that the global never points at released memory.
    PlayDemoName = nullptr;
    free(name);
}

} // namespace

// Entry i is the rectangle of cursor position i: 0 back, 1 mode, 2 previous, 3 to 22 the rows, 23
// next. A change to the row count or the order has to be made here and in the cursor constants
// together.
const WidgetRect* const PlaybackHits[] = {
    &PlaybackBack.rect,         &SettingsStore.playbackMode.rect, &PlaybackPrev.rect,
    &DemoList.rows[0].rect,     &DemoList.rows[1].rect,           &DemoList.rows[2].rect,
    &DemoList.rows[3].rect,     &DemoList.rows[4].rect,           &DemoList.rows[5].rect,
    &DemoList.rows[6].rect,     &DemoList.rows[7].rect,           &DemoList.rows[8].rect,
    &DemoList.rows[9].rect,     &DemoList.rows[10].rect,          &DemoList.rows[11].rect,
    &DemoList.rows[12].rect,    &DemoList.rows[13].rect,          &DemoList.rows[14].rect,
    &DemoList.rows[15].rect,    &DemoList.rows[16].rect,          &DemoList.rows[17].rect,
    &DemoList.rows[18].rect,    &DemoList.rows[19].rect,          &PlaybackNext.rect,
    nullptr,
};

void DrawPlaybackRaceMenu()
{
    using namespace MenuLayout;
    int cursor = MenuState.cursor;
    DrawMenuBackdrop();
    OverlayPair pos, scale;
    OverlayBegin(FrameRows, 0, -FrameTop, &pos, &scale);
    MenuTitleDraw("Playback Race");
    OverlayTranslate(&pos, 0, -2);
    MenuItemDraw(&PlaybackBack, cursor == 0, pos, scale, ButtonWidth, 0);
    OverlayTranslate(&pos, SecondColumn, 0);
    MenuChoiceDraw(&SettingsStore.playbackMode, cursor == PlaybackModeItem, pos, scale, PlaybackModeWidth, 0, 0.5f);
    // Undoes the sideways shift made for the mode choice and moves down in the same step, so the
    // list starts at the left edge again.
    OverlayTranslate(&pos, -SecondColumn, -2);
    MenuItemDraw(&PlaybackPrev, cursor == PlaybackPrevItem, pos, scale, FullWidth, 0);
    OverlayTranslate(&pos, 0, -ItemStep);
    for (int row = 0; row < DemoRowCount; ++row) {
        MenuButton& button = DemoList.rows[row];
        // A row without a demo loses its rectangle, so the area it had on a fuller page does not
        // stay behind for the hit list.
        if (button.label)
            MenuItemDrawDimmed(&button, cursor == PlaybackFirstRow + row, pos, scale, FullWidth, 0, row);
        else
            RectClear(&button.rect);
        if (row + 1 < DemoRowCount)
            OverlayTranslate(&pos, 0, -ListRowStep);
    }
    OverlayTranslate(&pos, 0, -ItemStep);
    MenuItemDraw(&PlaybackNext, cursor == PlaybackNextItem, pos, scale, FullWidth, 0);
    OverlayEnd();
}

void MenuPlayback(VoskInputCode code)
{
    int& cursor = MenuState.cursor;
    int d = MenuCursorMove(code);
    // Past the page's last demo: down lands on "Next Page", up on the demo.
    int left = DemoList.count - DemoList.page * DemoRowCount;
    // With 43 demos on page 2, left is 3 and cursor positions 6 to 22 are skipped. Down from 5
    // runs on to 23, and up from 23 runs back to 5. A full page has more than 20 left, or exactly
    // 20, and then nothing is skipped.
    if (left <= DemoRowCount)
        while (cursor >= left + PlaybackFirstRow && cursor < PlaybackNextItem)
            cursor += d;
    cursor = std::clamp(cursor, 0, PlaybackNextItem);

    if (cursor == 0) {
        if (MenuButtonPressed(&PlaybackBack, code))
            MenuOpen(MenuMainScreen);
    } else if (cursor == PlaybackModeItem) {
        MenuChoiceInput(&SettingsStore.playbackMode, code);
    } else if (cursor == PlaybackPrevItem || cursor == PlaybackNextItem) {
        MenuButton& button = cursor == PlaybackPrevItem ? PlaybackPrev : PlaybackNext;
        if (!MenuButtonPressed(&button, code))
            return;
        // The page and the labels must change together: a press computes its demo from the page
        // while the player reads the label, so a stale label would name a different demo from the
        // one started.
        DemoList.page =
            MenuPageTurn(DemoList.page, cursor == PlaybackPrevItem ? -1 : 1, DemoList.count, DemoRowCount);
        PlaybackRowsFill();
    } else {
        // Cursor 5 on page 2 is row 2, hence demo 42.
        int row = cursor - PlaybackFirstRow;
        int demo = DemoList.page * DemoRowCount + row;
        // Only a demo that is there, whatever moved the cursor to its row.
        if (demo < DemoList.count && MenuButtonPressed(&DemoList.rows[row], code))
            PlaybackStart(demo);
    }
}
