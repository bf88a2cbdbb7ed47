// New Race, the chooser and Time Trial drawn through the driver under the
// test command's Xvfb, kept as "ui_screen_*.ppm" to look at.
#include "app/menu_chooser.h"
#include "app/menu_screens.h"
#include "settings/settings_store.h"
#include "settings/skin_catalogue.h"
#include "tests/ui/gl/menu_window.h"

#include <gtest/gtest.h>

namespace {

bool Cleared(const WidgetRect& r) { return r.x0 == -1 && r.y0 == -1 && r.x1 == -1 && r.y1 == -1; }

} // namespace

TEST(RaceMenusGl, NewRaceTheChooserAndTimeTrialLayTheirItemsOut)
{
    MenuWindow gl;
    if (!gl.Open("race menus"))
        GTEST_SKIP() << "no display or no GL context";
    const char* tracks[] = {"Ravorireve", "Flat"};
    SettingsStore.trackChoice.options = tracks;
    SettingsStore.trackChoice.count = 2;

    MenuState.cursor = 7 + 20;  // Gate 21
    std::vector<unsigned char> race = MenuScreenDrawn(MenuNewRaceScreen, "new_race");
    const WidgetRect* const* hits = NewRaceHits;
    EXPECT_EQ(MenuHitCount(hits), 47);
    // The column of choices level with "Back to Main Menu", right of it.
    EXPECT_EQ(hits[2]->y0, hits[0]->y0);
    EXPECT_GT(hits[2]->x0, hits[0]->x1);
    // Gates 21 to 40 level with 1 to 20, 28 units (of 15 pixels) right.
    for (int g = 0; g < 20; ++g) {
        EXPECT_EQ(hits[7 + 20 + g]->y0, hits[7 + g]->y0) << g;
        EXPECT_NEAR(hits[7 + 20 + g]->x0 - hits[7 + g]->x0, 28 * 480 / 42.0, 1) << g;
    }
    EXPECT_GT(hits[7]->y0, hits[6]->y1) << "the gates below the sliders";
    EXPECT_LT(hits[7 + 19]->y1, MenuWindowHeight);
    // The selected gate's value box is lit, its neighbour's not.
    const WidgetRect& lit = *hits[7 + 20];
    const WidgetRect& dark = *hits[7 + 21];
    EXPECT_GT(MenuPixelBrightness(race, lit.x1 - 4, (lit.y0 + lit.y1) / 2), 450);
    EXPECT_LT(MenuPixelBrightness(race, dark.x1 - 4, (dark.y0 + dark.y1) / 2), 250);

    // A chooser of 21 options on its second page: one row, the others gone.
    std::vector<const char*> many(21, "Track");
    MenuChoice choice = {"Many", many.data(), 21, 0, {}};
    MenuScreen = MenuNewRaceScreen;
    ChooserOpen(&choice, "Choose Track", ChooserSetValue);
    MenuState.cursor = 22;
    MenuScreenDrawn(MenuChooserScreen, "chooser_first");
    EXPECT_FALSE(Cleared(*ChooserHits[21]));
    Chooser.page = 1;
    Chooser.rows[0].label = many[20];
    for (int i = 1; i < 20; ++i)
        Chooser.rows[i].label = nullptr;
    std::vector<unsigned char> chooser = MenuScreenDrawn(MenuChooserScreen, "chooser_second");
    EXPECT_FALSE(Cleared(*ChooserHits[2]));
    for (int i = 3; i < 22; ++i)
        EXPECT_TRUE(Cleared(*ChooserHits[i])) << i;
    // "Next Page" 1.375 rows below where the twentieth row would be.
    EXPECT_NEAR(ChooserHits[22]->y0 - ChooserHits[2]->y0, (19 * 1.25 + 1.375) * 15, 1);
    const WidgetRect& next = *ChooserHits[22];
    EXPECT_GT(MenuPixelBrightness(chooser, next.x1 - 4, (next.y0 + next.y1) / 2), 450);

    MenuState.cursor = 1;
    std::vector<unsigned char> trial = MenuScreenDrawn(MenuTimeTrialScreen, "time_trial");
    EXPECT_EQ(MenuHitCount(TimeTrialHits), 5);
    // "Start" is green.
    const WidgetRect& start = *TimeTrialHits[1];
    const unsigned char* p = &trial[((size_t)((start.y0 + start.y1) / 2) * MenuWindowWidth + (size_t)start.x1 - 4) * 3];
    EXPECT_GT(p[1], p[0] + 60);
}

TEST(RaceMenusGl, TheBikeSetupScreensFitTheirItems)
{
    MenuWindow gl;
    if (!gl.Open("bike setup"))
        GTEST_SKIP() << "no display or no GL context";
    SkinCatalogueListAll();
    SettingsStore.setup.bike.index = 12;  // "kx250f(2009)"

    struct Screen {
        int id;
        const WidgetRect* const* hits;
        int count;
        const char* name;
    };
    const Screen screens[] = {
        {MenuBikeSetupScreen, BikeSetupHits, 24, "bike_setup"},
        {MenuSuspensionScreen, SuspensionHits, 17, "suspension"},
        {MenuStabilityScreen, StabilityHits, 16, "stability"},
    };
    for (const Screen& s : screens) {
        SCOPED_TRACE(s.name);
        MenuState.cursor = 0;
        MenuScreenDrawn(s.id, s.name);
        ASSERT_EQ(MenuHitCount(s.hits), s.count);
        for (int i = 0; i < s.count; ++i) {
            const WidgetRect& r = *s.hits[i];
            EXPECT_TRUE(r.x0 >= 0 && r.x1 <= MenuWindowWidth && r.y0 >= 0 && r.y1 <= MenuWindowHeight) << i;
            // No two items share a pixel row and column.
            for (int j = 0; j < i; ++j) {
                const WidgetRect& o = *s.hits[j];
                EXPECT_FALSE(r.x0 < o.x1 && o.x0 < r.x1 && r.y0 < o.y1 && o.y0 < r.y1) << i << " over " << j;
            }
        }
    }
    // Bike, Name and Number beside the three buttons; the right column of
    // the assists level with the left.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(BikeSetupHits[3 + i]->y0, BikeSetupHits[i]->y0) << i;
    EXPECT_EQ(BikeSetupHits[20]->y0, BikeSetupHits[15]->y0);

    // Screen 8's grey read-outs over the bars of the sliders that have one.
    std::vector<unsigned char> known = MenuScreenDrawn(MenuSuspensionScreen, "suspension");
    const char* models[] = {"no model"};
    MenuChoice bike = SettingsStore.setup.bike;
    SettingsStore.setup.bike = {"Bike", models, 1, 0, {}};
    std::vector<unsigned char> unknown = MenuScreenDrawn(MenuSuspensionScreen, "suspension_no_model");
    SettingsStore.setup.bike = bike;
    auto differs = [&](int item) {
        const WidgetRect& r = *SuspensionHits[item];
        int count = 0;
        for (int y = r.y0; y < r.y1; ++y)
            for (int x = (r.x0 + r.x1) / 2; x < r.x1; ++x)
                count += MenuPixelBrightness(known, x, y) != MenuPixelBrightness(unknown, x, y);
        return count;
    };
    EXPECT_GT(differs(3), 20) << "Fork Spring Rate";
    EXPECT_GT(differs(11), 20) << "Rear Sprocket";
    EXPECT_EQ(differs(1), 0) << "Fork Compression Damping";
}
