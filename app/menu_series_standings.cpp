// The standings of the chosen points series (screen 5): its next event
// entered or practised, its points reset, and the table of its rounds.
#include "app/menu_driver.h"
#include "app/menu_screens.h"
#include "app/menu_series_table.h"
#include "app/series_event.h"
#include "media/font.h"
#include "media/overlay.h"
#include "settings/settings_store.h"
#include "ui/widget_input.h"

#include <GL/gl.h>

#include <cstdio>
#include <string>

namespace {

// Shows one series' standings and starts or resets its events. Everything hangs on SeriesCurrent:
// StandingsSeries turns it into a pointer, or null when it is out of range. The table comes from
// the row and cell functions of menu_series_table.h, and the code here only places their results,
// block by block, by moving the OpenGL origin downwards. Entering an event records it in
// SeriesEntered and SeriesEnteredEvent, while practising starts the same event without recording
// it.
MenuButton StandingsBack = {"Back to Points Series List", {}};
MenuButton StandingsEnter = {"Enter Next Event", {}};
MenuButton StandingsPractice = {"Practice Next Event", {}};
MenuButton StandingsReset = {"Reset Points", {}};

constexpr float BarLeft = 2.333f, BarWidth = 38;
// Makes the table as wide as the bar above it: 57 * 2/3 = 38, the BarWidth. Changing one of the
// three means changing another.
constexpr float TableScale = 2.0f / 3.0f;
// Eight round columns end at 6 + 8 * 6 = 54, which leaves 3 units spare on the right.
constexpr float TableWidth = 57;
constexpr float NumberRight = 3, TotalRight = 6, RoundWidth = 6;
constexpr WidgetColour OwnNumber = {0.75f, 0.75f, 1, 1};

Series* StandingsSeries()
{
    if (SeriesCurrent < 0 || SeriesCurrent >= SeriesList.count)
        return nullptr;
    return &SeriesList.series[SeriesCurrent];
}

void CellDraw(WidgetColour colour, float left, float right, const std::string& text)
{
    TextDrawCentred(colour.r, colour.g, colour.b, colour.a, left, right, text.c_str());
}

void NumberDraw(WidgetColour colour, float left, float right, int value)
{
    // Room for any 32-bit value: the longest, -2147483648, takes 11 characters and the terminator.
    char text[16];
    snprintf(text, sizeof text, "%d", value);
    TextDrawCentred(colour.r, colour.g, colour.b, colour.a, left, right, text);
}

constexpr WidgetColour White = {1, 1, 1, 1};

// One block of round columns from the current origin down; the origin
// ends on its last line.
void BlockDraw(const Series& series, const std::vector<SeriesRound>& rounds, int block)
{
    int first = block * SeriesBlockRounds;
    std::vector<std::string> headers = SeriesBlockHeaders(rounds, block);
    // The first two headers are "No." and "Total", the rest are rounds. Of 10 rounds, block 1 has
    // 4 headers and so 2 columns.
    int columns = (int)headers.size() - 2;
    DrawFilledRect(0, 0, 0, 0.5f, 0, 1, TableWidth, 0);
    CellDraw(White, 0, NumberRight, headers[0]);
    CellDraw(White, NumberRight, TotalRight, headers[1]);
    for (int m = 0; m < columns; ++m) {
        float left = TotalRight + RoundWidth * (float)m;
        CellDraw(White, left, left + RoundWidth, headers[(size_t)m + 2]);
    }
    // The totals run from the first round of the series to the end of this block, so each block is
    // sorted on its own and a rider can change lines between blocks.
    std::vector<StandingsRow> rows = SeriesBlockTotals(series, rounds, block);
    for (size_t line = 0; line < rows.size(); ++line) {
        glTranslatef(0, -1, 0);
        if (line % 2 == 1)
            DrawFilledRect(1, 1, 1, 0.25f, 0, 1, TableWidth, 0);
        const StandingsRow& row = rows[line];
        // The slot after the last robot is the local rider, whose number is the text in the setup
        // settings, not an entry of rider_numbers.
        if (row.slot == series.robot_count)
            CellDraw(OwnNumber, 0, NumberRight, SettingsStore.setup.number.buffer);
        else
            NumberDraw(White, 0, NumberRight, series.rider_numbers[row.slot]);
        NumberDraw(White, NumberRight, TotalRight, row.points);
        for (int m = 0; m < columns; ++m) {
            float left = TotalRight + RoundWidth * (float)m;
            CellDraw(White, left, left + RoundWidth, SeriesCellText(series, rounds[(size_t)(first + m)], row.slot));
        }
    }
}

void TableDraw(const Series& series)
{
    std::vector<SeriesRound> rounds = SeriesRoundsOf(series);
    // Rounds up: 8 rounds make 1 block, 10 make 2, and none make 0, which draws no table.
    int blocks = ((int)rounds.size() + SeriesBlockRounds - 1) / SeriesBlockRounds;
    // BlockDraw leaves the origin moved down, so the matrix is saved here and restored after the
    // last block.
    glPushMatrix();
    glScalef(TableScale, TableScale, 1);
    for (int block = 0; block < blocks; ++block) {
        BlockDraw(series, rounds, block);
        // Counted from the last line of the block just drawn, so the next header stands half a
        // line clear of it.
        glTranslatef(0, -1.5f, 0);
    }
    glPopMatrix();
}

} // namespace

const WidgetRect* const SeriesStandingsHits[] = {
    &StandingsBack.rect, &StandingsEnter.rect, &StandingsPractice.rect, &StandingsReset.rect, nullptr,
};

void DrawSeriesStandings()
{
    using namespace MenuLayout;
    Series* series = StandingsSeries();
    // Leaves before OverlayBegin, so no overlay is left open.
    if (!series)
        return;
    int cursor = MenuState.cursor;
    DrawMenuBackdrop();
    OverlayPair pos, scale;
    OverlayBegin(FrameRows, 0, -FrameTop, &pos, &scale);
    MenuTitleDraw(series->title);
    OverlayTranslate(&pos, 0, -2);
    MenuItemDraw(&StandingsBack, cursor == 0, pos, scale, ButtonWidth, 0);
    OverlayTranslate(&pos, 0, -ItemStep);
    MenuStartButtonDraw(&StandingsEnter, cursor == 1, pos, scale);
    OverlayTranslate(&pos, 0, -ItemStep);
    MenuItemDraw(&StandingsPractice, cursor == 2, pos, scale, ButtonWidth, 0);
    OverlayTranslate(&pos, 0, -ItemStep);
    MenuItemDraw(&StandingsReset, cursor == 3, pos, scale, ButtonWidth, 0);

    OverlayTranslate(&pos, BarLeft, -2);
    DrawFilledRect(0, 0, 0, 0.5f, 0, 1, BarWidth, 0);
    CellDraw(White, 0, BarWidth, SeriesBarText(*series));
    OverlayTranslate(&pos, 0, -1);
    TableDraw(*series);
    OverlayEnd();
}

void MenuSeriesStandings(VoskInputCode code)
{
    // Moves the cursor first, so the press below acts on the item it has reached. The case numbers
    // are the positions in SeriesStandingsHits.
    MenuCursorStep(code, SeriesStandingsHits);
    Series* series = StandingsSeries();
    switch (MenuState.cursor) {
    case 0:
        if (MenuButtonPressed(&StandingsBack, code))
            MenuOpen(MenuPointsSeriesScreen);
        break;
    case 1:
        // The event already under way is not started again.
        if (MenuButtonPressed(&StandingsEnter, code) && SeriesEntered != SeriesCurrent) {
            MenuScreen = MenuNone;
            // Recorded only when a race was started. A result of 1 also means SeriesCurrent was in
            // range, so series is not null here.
            if (SeriesEventStart()) {
                SeriesEntered = SeriesCurrent;
                SeriesEnteredEvent = series->next_event;
            }
        }
        break;
    case 2:
        if (MenuButtonPressed(&StandingsPractice, code)) {
            MenuScreen = MenuNone;
            SeriesEventStart();
        }
        break;
    case 3:
        // Zeroing next_event is enough: the old places stay in the events, but results count only
        // for events below next_event, and the next lineup is then built from the rider numbers in
        // order.
        if (series && MenuButtonPressed(&StandingsReset, code))
            series->next_event = 0;
        break;
    }
}
