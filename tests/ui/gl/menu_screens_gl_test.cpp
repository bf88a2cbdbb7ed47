// The menu screens drawn through the driver
// under the test command's Xvfb, kept as "ui_screen_*.ppm" to look at: the
// item at the cursor lit inside its rectangle, the others not.
#include "app/console_screen.h"
#include "app/menu_screens.h"
#include "common/console.h"
#include "common/program_values.h"
#include "game/demo_list.h"
#include "game/points_series.h"
#include "game/startup_gl.h"
#include "settings/settings_store.h"
#include "tests/ui/gl/menu_window.h"
#include "ui/key_binding_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int Width = MenuWindowWidth, Height = MenuWindowHeight;

} // namespace

TEST(MenuScreensGl, TheScreensDrawTheirItems)
{
    MenuWindow gl;
    if (!gl.Open("menus"))
        GTEST_SKIP() << "no display or no GL context";

    GameClock = 9.5;  // the notice at half strength
    MenuState.cursor = 1;
    std::vector<unsigned char> menu = MenuScreenDrawn(MenuMainScreen, "main");
    for (int i = 0; MainMenuHits[i]; ++i) {
        const WidgetRect& r = *MainMenuHits[i];
        EXPECT_EQ(r.y1 - r.y0, 15) << i;
        // Right of the label, where only the box shows.
        int lit = MenuPixelBrightness(menu, r.x1 - 6, (r.y0 + r.y1) / 2);
        if (i == 1)
            EXPECT_GT(lit, 450) << i;
        else
            EXPECT_LT(lit, 250) << i;
    }
    // The first item 4.5 rows of 15 pixels down.
    EXPECT_EQ(MainMenuHits[0]->y0, 52);

    ConsoleClear();
    for (const char* line : {"Spy mode ON", "Setup written"})
        ConsolePrint(line);
    MenuState.cursor = 0;
    MenuScreenDrawn(MenuConsoleScreen, "console");
    EXPECT_GT(ConsoleField.rect.y0, 400);
    MenuScreenDrawn(MenuExitScreen, "exit");
}

namespace {

// Pixels of a strong colour (red 'r' or green 'g') in a box of the screen.
int Strong(const std::vector<unsigned char>& rgb, char colour, int x0, int y0, int x1, int y1)
{
    int count = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, Height); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, Width); ++x) {
            const unsigned char* p = &rgb[((size_t)y * Width + x) * 3];
            int main = colour == 'r' ? p[0] : p[1], other = colour == 'r' ? p[1] : p[0];
            count += main > 100 && other < main / 2 && p[2] < main / 2;
        }
    return count;
}

} // namespace

TEST(MenuScreensGl, TheSettingsScreensDrawRowsNoticeAndMarks)
{
    MenuWindow gl;
    if (!gl.Open("menus"))
        GTEST_SKIP() << "no display or no GL context";

    MenuState.cursor = 3;
    MenuState.capture = &SettingsStore.bindings[BindRearBrake];
    std::vector<unsigned char> controls = MenuScreenDrawn(MenuControlsScreen, "controls");
    MenuState.capture = nullptr;
    for (int i = 1; ControlsMenuHits[i]; ++i) {
        const WidgetRect& r = *ControlsMenuHits[i];
        // Rows 1.375 rows of 15 pixels apart, the first 2 + 1.875 below the
        // title, whose top is 0.125 rows below the frame's.
        EXPECT_NEAR(r.y0, 15 * (4 + 1.375 * (i - 1)), 1.0) << i;
        int lit = MenuPixelBrightness(controls, r.x1 - 6, (r.y0 + r.y1) / 2);
        if (i == 3)
            EXPECT_GT(lit, 450) << i;
        else
            EXPECT_LT(lit, 250) << i;
    }

    MenuState.cursor = 0;
    std::vector<unsigned char> graphics = MenuScreenDrawn(MenuGraphicsScreen, "graphics");
    // The red notice below the last slider, in the right half.
    const WidgetRect& volume = *GraphicsMenuHits[15];
    EXPECT_GT(Strong(graphics, 'r', Width / 3, volume.y1, Width, volume.y1 + 40), 100);
    EXPECT_EQ(Strong(graphics, 'r', 0, 0, Width, volume.y1), 0);

    GlCapsProbed = {0, 1};
    SettingsStore.renderTexture.index = 2;  // "Hardware/Direct" without framebuffer objects
    std::vector<unsigned char> advanced = MenuScreenDrawn(MenuAdvancedGraphicsScreen, "advanced");
    const WidgetRect& method = *AdvancedGraphicsHits[6];
    const WidgetRect& shader = *AdvancedGraphicsHits[7];
    auto mark = [&](const WidgetRect& r, char colour) {
        return Strong(advanced, colour, r.x1 + 4, r.y0, Width, r.y1);
    };
    EXPECT_GT(mark(method, 'r'), 200);
    EXPECT_EQ(mark(method, 'g'), 0);
    EXPECT_GT(mark(shader, 'g'), 200);
    EXPECT_EQ(mark(shader, 'r'), 0);
}

namespace {

// Made series for the standings: four robots, nine rounds, the first two
// raced, so both blocks and every kind of cell show.
struct ShownSeries {
    std::vector<SeriesEvent> events = std::vector<SeriesEvent>(10);
    Series series = {};
    ShownSeries()
    {
        series.title = "Shown Series";
        series.event_count = 10;
        series.events = events.data();
        series.robot_count = 4;
        for (int k = 0; k < 4; ++k)
            series.rider_numbers[k] = 41 + k;
        for (int e = 0; e < 10; ++e) {
            SeriesEvent& event = events[(size_t)e];
            event.track_name = e == 3 ? "Round Three" : "Round";
            for (int place = 0; place < 40; ++place) {
                event.heat_points[place] = 40 - place;
                event.points[place] = e == 0 ? 0 : 50 - place;
            }
            for (int k = 0; k <= 4; ++k)
                event.positions[k] = (k + e) % 5;
        }
        series.next_event = 3;
        SeriesRank(&series);
    }
};

} // namespace

TEST(MenuScreensGl, ThePlaybackAndSeriesScreensDrawTheirListsAndTable)
{
    MenuWindow gl;
    if (!gl.Open("menus"))
        GTEST_SKIP() << "no display or no GL context";

    std::vector<std::string> names;
    for (int i = 0; i < 21; ++i)
        names.push_back("demos/race" + std::to_string(i) + ".zqdemo");
    std::vector<const char*> list;
    for (const std::string& name : names)
        list.push_back(name.c_str());
    list.push_back(nullptr);
    DemoListBuildFrom(list.data());
    MenuState.cursor = 4;  // the second row
    std::vector<unsigned char> playback = MenuScreenDrawn(MenuPlaybackScreen, "playback");
    for (int row = 0; row < DemoRowCount; ++row) {
        const WidgetRect& r = *PlaybackHits[3 + row];
        // 1.25 rows of 15 pixels apart, the first 1.375 rows below Prev Page.
        EXPECT_NEAR(r.y0 - PlaybackHits[2]->y0, 15 * (1.375 + 1.25 * row), 1.0) << row;
        int lit = MenuPixelBrightness(playback, r.x1 - 6, (r.y0 + r.y1) / 2);
        if (row == 1)
            EXPECT_GT(lit, 450);
        else
            EXPECT_LT(lit, 250) << row;
    }
    EXPECT_EQ(PlaybackHits[1]->y0, PlaybackHits[0]->y0) << "Playback Mode beside Back";
    DemoList.page = 1;
    DemoList.rows[0].label = DemoList.displays[20];
    for (int row = 1; row < DemoRowCount; ++row)
        DemoList.rows[row].label = nullptr;
    MenuScreenDrawn(MenuPlaybackScreen, "playback_page2");
    EXPECT_GT(PlaybackHits[3]->x1, 0);
    EXPECT_EQ(PlaybackHits[4]->x1, -1) << "an empty row is cleared";
    EXPECT_GT(PlaybackHits[23]->x1, 0) << "Next Page shows on every page";

    ShownSeries shown;
    SeriesList = {};
    SeriesList.series = &shown.series;
    SeriesList.count = 1;
    SeriesList.rowTitles[0] = shown.series.title;
    SeriesCurrent = 0;
    MenuState.cursor = 2;
    std::vector<unsigned char> series = MenuScreenDrawn(MenuPointsSeriesScreen, "series");
    EXPECT_EQ(PointsSeriesHits[1]->x1, -1) << "no Prev Page on the only page";
    EXPECT_EQ(PointsSeriesHits[22]->x1, -1) << "nor Next Page";
    EXPECT_GT(MenuPixelBrightness(series, PointsSeriesHits[2]->x1 - 6, PointsSeriesHits[2]->y0 + 7), 450);

    MenuState.cursor = 0;
    std::vector<unsigned char> standings = MenuScreenDrawn(MenuSeriesStandingsScreen, "standings");
    const WidgetRect& enter = *SeriesStandingsHits[1];
    EXPECT_GT(Strong(standings, 'g', enter.x0, enter.y0, enter.x1, enter.y1), 100) << "Enter Next Event is green";
    // The local rider's number in light blue, somewhere in the table.
    int blue = 0;
    for (int y = SeriesStandingsHits[3]->y1; y < Height; ++y)
        for (int x = 0; x < Width / 4; ++x) {
            const unsigned char* p = &standings[((size_t)y * Width + x) * 3];
            blue += p[2] > 150 && p[0] < p[2] - 30 && p[1] < p[2] - 30;
        }
    EXPECT_GT(blue, 10);
    SeriesList = {};
    const char* none[] = {nullptr};
    DemoListBuildFrom(none);
}
