// The chooser's paging, input and drawing.
#include "app/menu_chooser.h"

#include "app/menu_driver.h"
#include "app/menu_screens.h"
#include "media/overlay.h"
#include "settings/settings_store.h"
#include "settings/skin_catalogue.h"
#include "ui/widget_input.h"

#include <algorithm>

// Lets the player pick one option of a long choice and hands its index to a callback. ChooserOpen
// fills the single shared record, switches screen and labels the first page's rows;
// MenuChooserPage then moves the cursor, turns pages or returns to the screen it came from and
// reports the pick. Row labels are filled only on opening and on a page turn, while the option
// counts are read from the target each time. The target must therefore stay alive, with its
// options unchanged, while the list is open.
ChooserRecord Chooser;

namespace {

MenuButton ChooserCancel = {"Cancel", {}};
MenuButton ChooserPrev = {"Prev Page", {}};
MenuButton ChooserNext = {"Next Page", {}};

// Cursor values of the hit list.
constexpr int CursorCancel = 0, CursorPrev = 1, CursorFirstRow = 2, CursorNext = CursorFirstRow + ChooserRowCount;

constexpr float PrevIndent = 0.33f;

// No target or a negative count gives 0, so the paging sums never see a negative number.
int OptionCount() { return Chooser.target ? std::max(Chooser.target->count, 0) : 0; }

void RowsFill()
{
    // All rows are rewritten, so a short page leaves no labels from the page before. With 45
    // options, page 2 labels rows 0 to 4 with options 40 to 44 and nulls the other fifteen.
    for (int i = 0; i < ChooserRowCount; ++i) {
        int option = Chooser.page * ChooserRowCount + i;
        Chooser.rows[i].label = option < OptionCount() ? Chooser.target->options[option] : nullptr;
    }
}

void ChooserTurnPage(int step)
{
    // Rounded up: 45 options give (45 + 19) / 20 = 3 pages, so the page stays within 0 to 2. An
    // empty choice still has one page.
    int pages = std::max(1, (OptionCount() + ChooserRowCount - 1) / ChooserRowCount);
    Chooser.page = std::clamp(Chooser.page + step, 0, pages - 1);
    RowsFill();
}

void ChooserLeave() { MenuOpen(Chooser.returnScreen); }

} // namespace

const WidgetRect* const ChooserHits[] = {
    &ChooserCancel.rect,       &ChooserPrev.rect,         &Chooser.rows[0].rect,     &Chooser.rows[1].rect,
    &Chooser.rows[2].rect,     &Chooser.rows[3].rect,     &Chooser.rows[4].rect,     &Chooser.rows[5].rect,
    &Chooser.rows[6].rect,     &Chooser.rows[7].rect,     &Chooser.rows[8].rect,     &Chooser.rows[9].rect,
    &Chooser.rows[10].rect,    &Chooser.rows[11].rect,    &Chooser.rows[12].rect,    &Chooser.rows[13].rect,
    &Chooser.rows[14].rect,    &Chooser.rows[15].rect,    &Chooser.rows[16].rect,    &Chooser.rows[17].rect,
    &Chooser.rows[18].rect,    &Chooser.rows[19].rect,    &ChooserNext.rect,         nullptr,
};

void ChooserOpen(MenuChoice* choice, const char* title, void (*callback)(int index))
{
    // Saved before MenuOpen overwrites MenuScreen; the other way round the chooser would return to
    // itself.
    Chooser.returnScreen = MenuScreen;
    Chooser.target = choice;
    Chooser.title = title;
    Chooser.callback = callback;
    MenuOpen(MenuChooserScreen);
    Chooser.page = 0;
    RowsFill();
}

int ChooserActivates(VoskInputCode code)
{
    return code == MenuKeys.enter || code == MenuKeys.keypadEnter || code == MenuKeys.cursorLeft || code == ' ';
}

void ChooserChoiceInput(MenuChoice* choice, VoskInputCode code, const char* title, void (*callback)(int index))
{
    if (ChooserActivates(code))
        ChooserOpen(choice, title, callback);
    else
        MenuChoiceInput(choice, code);
}

void ChooserSetValue(int index)
{
    if (Chooser.target)
        Chooser.target->index = index;
}

void BikeChooserSelect(int index)
{
    MenuChoice& bike = SettingsStore.setup.bike;
    // Picking the same bike again stops here, so its chosen graphics are not reset.
    if (index == bike.index)
        return;
    // Stored first, because the relisting takes no argument and has to find the new bike in the
    // settings.
    bike.index = index;
    SkinCatalogueListBikeGraphics();
    RiderDescriptionChanged = 1;
}

void MenuChooserPage(VoskInputCode code)
{
    int& cursor = MenuState.cursor;
    int d = 1;
    if (code == MenuKeys.down) {
        cursor++;
    } else if (code == MenuKeys.up) {
        cursor--;
        d = -1;
    }
    // Empty rows of a last page are stepped over, onto "Next Page" going
    // down and the last option going up.
    int onPage = OptionCount() - Chooser.page * ChooserRowCount;
    // With 5 options on the page, rows at cursors 2 to 6 are filled. Going down from 6 gives 7,
    // which runs on to 22, "Next Page"; going up from 22 gives 21, which runs back to 6. A code
    // that moves nothing counts as downward, so a cursor found on an empty row also ends on "Next
    // Page".
    if (onPage <= ChooserRowCount)
        while (onPage + CursorFirstRow <= cursor && cursor < CursorNext) {
            cursor += d;
            if (cursor == 0)
                d = 1;
        }
    // An up on "Cancel" gives -1 and a down on "Next Page" gives 23; both are brought back here.
    cursor = std::clamp(cursor, 0, CursorNext);

    if (cursor == CursorCancel) {
        if (MenuButtonPressed(&ChooserCancel, code))
            ChooserLeave();
    } else if (cursor == CursorPrev) {
        if (MenuButtonPressed(&ChooserPrev, code))
            ChooserTurnPage(-1);
    } else if (cursor == CursorNext) {
        if (MenuButtonPressed(&ChooserNext, code))
            ChooserTurnPage(1);
    } else {
        int row = cursor - CursorFirstRow;
        int option = Chooser.page * ChooserRowCount + row;
        // Only a row that shows an option acts, whatever put the cursor there.
        if (option >= OptionCount() || !MenuButtonPressed(&Chooser.rows[row], code))
            return;
        // The return screen is opened before the callback runs, so a callback that opens a screen
        // of its own has the last word.
        ChooserLeave();
        if (Chooser.callback)
            Chooser.callback(option);
    }
}

void DrawChooserList()
{
    DrawMenuBackdrop();
    OverlayPair pos, scale;
    OverlayBegin(MenuLayout::FrameRows, 0, -MenuLayout::FrameTop, &pos, &scale);
    MenuTitleDraw(Chooser.title ? Chooser.title : "");
    const int cursor = MenuState.cursor;
    OverlayTranslate(&pos, 0, -2);
    MenuItemDraw(&ChooserCancel, cursor == CursorCancel, pos, scale, MenuLayout::ButtonWidth, 0);
    OverlayTranslate(&pos, PrevIndent, -2);
    MenuItemDraw(&ChooserPrev, cursor == CursorPrev, pos, scale, MenuLayout::FullWidth, 0);
    OverlayTranslate(&pos, 0, -MenuLayout::ItemStep);
    for (int i = 0; i < ChooserRowCount; ++i) {
        MenuButton& row = Chooser.rows[i];
        // An empty row is not drawn and cannot be hit.
        if (row.label)
            MenuItemDrawDimmed(&row, cursor == CursorFirstRow + i, pos, scale, MenuLayout::FullWidth, 0, i);
        else
            RectClear(&row.rect);
        // No step after the last row; the larger ItemStep below sets "Next Page" apart.
        if (i + 1 < ChooserRowCount)
            OverlayTranslate(&pos, 0, -MenuLayout::ListRowStep);
    }
    OverlayTranslate(&pos, 0, -MenuLayout::ItemStep);
    MenuItemDraw(&ChooserNext, cursor == CursorNext, pos, scale, MenuLayout::FullWidth, 0);
    OverlayEnd();
}
