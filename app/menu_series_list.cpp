// The Points Series screen (screen 4): the series 20 a page; a row opens
// its standings.
#include "app/menu_driver.h"
#include "app/menu_screens.h"
#include "game/points_series.h"
#include "media/overlay.h"
#include "ui/widget_input.h"

#include <algorithm>

namespace {

// Lists the points series a page at a time and opens the standings of the one pressed.
// SeriesItemHidden decides for both drawing and input which items exist on the current page, so
// the cursor passes over just what is not drawn. Turning a page refills SeriesList.rowTitles,
// which the draw pass copies into the buttons' labels. Choosing a row hands its index to the
// standings screen through SeriesCurrent.
MenuButton SeriesBack = {"Back to Main Menu", {}};
MenuButton SeriesPrev = {"Prev Page", {}};
MenuButton SeriesNext = {"Next Page", {}};
MenuButton SeriesRows[SeriesListRows];

constexpr int SeriesPrevItem = 1, SeriesFirstRow = 2, SeriesNextItem = SeriesFirstRow + SeriesListRows;
constexpr float SeriesListLeft = 0.33f;

// Rounds down from count - 1, so a full last page adds no empty one: 40 series give page 1, 45
// give page 2. An empty list gives 0, as -1 / 20 truncates to 0.
int SeriesLastPage() { return (SeriesList.count - 1) / SeriesListRows; }

// "Prev Page" on the first page, "Next Page" on the last and the rows past
// the last series are hidden.
int SeriesItemHidden(int item)
{
    // With 45 series on page 2, left is 5: items 2 to 6 are shown, 7 to 21 are hidden as empty
    // rows and 22 as there is no next page.
    int left = SeriesList.count - SeriesList.page * SeriesListRows;
    return (item == SeriesPrevItem && SeriesList.page == 0) ||
           (left <= SeriesListRows && item >= left + SeriesFirstRow && item < SeriesNextItem) ||
           (item == SeriesNextItem && SeriesList.page == SeriesLastPage());
}

void SeriesRowsFill()
{
    for (int row = 0; row < SeriesListRows; ++row) {
        int series = SeriesList.page * SeriesListRows + row;
        SeriesList.rowTitles[row] = series < SeriesList.count ? SeriesList.series[series].title : nullptr;
    }
}

void SeriesButtonDraw(MenuButton* button, int item, OverlayPair pos, OverlayPair scale)
{
    // Clearing the rectangle keeps a hidden item from holding the area it had when it was last
    // drawn.
    if (SeriesItemHidden(item) || !button->label)
        RectClear(&button->rect);
    else
        MenuItemDraw(button, MenuState.cursor == item, pos, scale, MenuLayout::FullWidth, 0);
}

} // namespace

const WidgetRect* const PointsSeriesHits[] = {
    &SeriesBack.rect,     &SeriesPrev.rect,     &SeriesRows[0].rect,  &SeriesRows[1].rect,  &SeriesRows[2].rect,
    &SeriesRows[3].rect,  &SeriesRows[4].rect,  &SeriesRows[5].rect,  &SeriesRows[6].rect,  &SeriesRows[7].rect,
    &SeriesRows[8].rect,  &SeriesRows[9].rect,  &SeriesRows[10].rect, &SeriesRows[11].rect, &SeriesRows[12].rect,
    &SeriesRows[13].rect, &SeriesRows[14].rect, &SeriesRows[15].rect, &SeriesRows[16].rect, &SeriesRows[17].rect,
    &SeriesRows[18].rect, &SeriesRows[19].rect, &SeriesNext.rect,     nullptr,
};

void DrawPointsSeriesMenu()
{
    using namespace MenuLayout;
    DrawMenuBackdrop();
    OverlayPair pos, scale;
    OverlayBegin(FrameRows, 0, -FrameTop, &pos, &scale);
    MenuTitleDraw("Points Series");
    OverlayTranslate(&pos, 0, -2);
    MenuItemDraw(&SeriesBack, MenuState.cursor == 0, pos, scale, ButtonWidth, 0);
    // This shift to the right is not undone, so the page buttons and all the rows share the same
    // left edge.
    OverlayTranslate(&pos, SeriesListLeft, -2);
    SeriesButtonDraw(&SeriesPrev, SeriesPrevItem, pos, scale);
    OverlayTranslate(&pos, 0, -ItemStep);
    for (int row = 0; row < SeriesListRows; ++row) {
        SeriesRows[row].label = SeriesList.rowTitles[row];
        SeriesButtonDraw(&SeriesRows[row], SeriesFirstRow + row, pos, scale);
        if (row + 1 < SeriesListRows)
            OverlayTranslate(&pos, 0, -ListRowStep);
    }
    OverlayTranslate(&pos, 0, -ItemStep);
    SeriesButtonDraw(&SeriesNext, SeriesNextItem, pos, scale);
    OverlayEnd();
}

void MenuPointsSeries(VoskInputCode code)
{
    int& cursor = MenuState.cursor;
    int d = MenuCursorMove(code);
    // Walks on in the direction of the move until an item is visible, turning round at a hidden
    // "Next Page". With 45 series on page 2, down from item 6 runs through 7 to 22, turns, and
    // comes back to 6. With no series, down from "Back" ends on "Back" again.
    while (SeriesItemHidden(cursor)) {
        if (cursor == 0)
            d = 1;
        if (cursor == SeriesNextItem) {
            d = -1;
            cursor = SeriesNextItem - 1;
        } else {
            cursor += d;
        }
    }
    cursor = std::clamp(cursor, 0, SeriesNextItem);

    if (cursor == 0) {
        if (MenuButtonPressed(&SeriesBack, code))
            MenuOpen(MenuMainScreen);
    } else if (cursor == SeriesPrevItem || cursor == SeriesNextItem) {
        if (!MenuButtonPressed(cursor == SeriesPrevItem ? &SeriesPrev : &SeriesNext, code))
            return;
        SeriesList.page =
            MenuPageTurn(SeriesList.page, cursor == SeriesPrevItem ? -1 : 1, SeriesList.count, SeriesListRows);
        // Needed at once after the page changes, as the titles on view must belong to the series a
        // press would open.
        SeriesRowsFill();
    } else {
        int row = cursor - SeriesFirstRow;
        int series = SeriesList.page * SeriesListRows + row;
        // Only a series that is there, whatever moved the cursor to its row.
        if (series < SeriesList.count && MenuButtonPressed(&SeriesRows[row], code)) {
            // Set before the screen opens, because the standings find their series by this index.
            SeriesCurrent = series;
            MenuOpen(MenuSeriesStandingsScreen);
        }
    }
}
