// The chooser as its screens open it: paging, the empty-row skip, the
// callback's index, and the choices that open it or step in place.
#include "app/menu_chooser.h"
#include "app/menu_driver.h"
#include "app/menu_screens.h"
#include "settings/skin_catalogue.h"
#include "tests/support/generated_data.h"
#include "tests/ui/menu_keys.h"
#include "tests/ui/settings_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// These tests drive the chooser through the menu driver with key codes and check its page, its
// cursor, its row labels and the index handed to its callback. OpenOn resets the menu and opens a
// list as if from New Race, and Press sends one code. Cursor 0 is the cancel button, 1 is Prev
// Page, 2 to 21 are the twenty rows and 22 is Next Page. A picked row therefore means option page
// * 20 + cursor - 2. The last two tests cover the track and bike choices that use the chooser.
constexpr VoskInputCode Up = 0x1148, Down = 0x1150, Left = 0x114b, Right = 0x114d, Enter = 0x101c,
                        KeypadEnter = 0x111c, Button = 0x2000;

// A choice of count options "0", "1", ...
struct Options {
    // Owns the characters that pointers refers to, and choice refers to pointers in turn, so an
    // Options object must outlive the chooser opened on it and must not be copied.
    std::vector<std::string> texts;
    std::vector<const char*> pointers;
    MenuChoice choice{};
    explicit Options(int count)
    {
        for (int i = 0; i < count; ++i)
            texts.push_back(std::to_string(i));
        // A second loop, because growing texts can move its strings and leave earlier c_str
        // pointers dangling.
        for (const std::string& text : texts)
            pointers.push_back(text.c_str());
        choice = {"Many", pointers.data(), count, 0, {}};
    }
};

// Global because the callback is a plain function that receives nothing but the index.
std::vector<int> Picked;
void Pick(int index) { Picked.push_back(index); }

// Opened from New Race, as the Track choice opens it.
void OpenOn(MenuChoice* choice)
{
    MenuKeysForTests();
    MenuState = {};
    // Set before ChooserOpen, since this is the screen the chooser goes back to after a pick or a
    // cancel.
    MenuScreen = MenuNewRaceScreen;
    Picked.clear();
    ChooserOpen(choice, "Choose Many", Pick);
}

void Press(VoskInputCode code)
{
    MenuState.skipInput = 0;
    MenuRun(code);
}

// An empty row shows as "-" and each entry ends in a space, so one string comparison covers all
// the rows.
std::string RowLabels()
{
    std::string shown;
    for (const MenuButton& row : Chooser.rows)
        shown += std::string(row.label ? row.label : "-") + " ";
    return shown;
}

} // namespace

TEST(Chooser, PagesStepsAndPicks)
{
    StoreSnapshot kept;
    struct Step {
        VoskInputCode code;
        int page, cursor;
        const char* firstRow;  // null: the first row is empty
        int picked;            // -1: nothing picked
    };
    struct Case {
        int count;
        std::vector<Step> steps;
        const char* why;
    };
    const Case cases[] = {
        {20,
         {{Down, 0, 1, "0", -1}, {Enter, 0, 1, "0", -1}, {Down, 0, 2, "0", -1}, {Up, 0, 1, "0", -1},
          {Up, 0, 0, "0", -1}, {Up, 0, 0, "0", -1}},
         "twenty options: Prev Page stays on the only page"},
        {20,
         {{Down, 0, 1, "0", -1}, {Down, 0, 2, "0", -1}}, "Next Page on the only page"},
        {21,
         {{Down, 0, 1, "0", -1}, {Down, 0, 2, "0", -1}, {Up, 0, 1, "0", -1}}, "21 options: page 0 is full"},
        {0,
         {{Down, 0, 1, nullptr, -1}, {Down, 0, 22, nullptr, -1}, {Enter, 0, 22, nullptr, -1},
          {Up, 0, 1, nullptr, -1}},
         "no options: every row is stepped over"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Built inside the loop, so each case opens a fresh chooser on its own list.
        Options options(c.count);
        OpenOn(&options.choice);
        for (const Step& s : c.steps) {
            Press(s.code);
            EXPECT_EQ(Chooser.page, s.page);
            EXPECT_EQ(MenuState.cursor, s.cursor);
            // A null label is checked separately: it marks an empty row, which is not the same as
            // an empty string.
            if (s.firstRow)
                EXPECT_STREQ(Chooser.rows[0].label, s.firstRow);
            else
                EXPECT_EQ(Chooser.rows[0].label, nullptr);
        }
        EXPECT_TRUE(Picked.empty());
        EXPECT_EQ(MenuScreen, MenuChooserScreen);
    }
}

TEST(Chooser, TheShortLastPageSkipsItsEmptyRows)
{
    StoreSnapshot kept;
    Options options(21);
    OpenOn(&options.choice);
    // To Next Page through the full first page.
    for (int i = 0; i < 22; ++i)
        Press(Down);
    ASSERT_EQ(MenuState.cursor, 22);
    Press(Enter);
    EXPECT_EQ(Chooser.page, 1);
    // Option 20 is the twenty-first and falls alone on page 1; the other nineteen rows are empty.
    EXPECT_EQ(RowLabels(), "20 - - - - - - - - - - - - - - - - - - - ");
    EXPECT_EQ(MenuState.cursor, 22) << "the cursor stays after a page turn";
    Press(Enter);
    EXPECT_EQ(Chooser.page, 1) << "no page after the last";
    Press(Up);
    EXPECT_EQ(MenuState.cursor, 2) << "up from Next Page lands on the single row";
    Press(Down);
    EXPECT_EQ(MenuState.cursor, 22) << "down from it lands on Next Page";
    // The first Up goes to the single row at 2, the second to Prev Page at 1.
    Press(Up);
    Press(Up);
    EXPECT_EQ(MenuState.cursor, 1);
    Press(Enter);
    EXPECT_EQ(Chooser.page, 0);
    EXPECT_EQ(RowLabels().substr(0, 6), "0 1 2 ");
}

TEST(Chooser, ARowCallsBackWithItsOptionAndReturns)
{
    Options options(50);
    // Option 45 would be on page 2, so opening on page 0 shows that the current choice is not
    // sought out.
    options.choice.index = 45;
    OpenOn(&options.choice);
    EXPECT_EQ(Chooser.page, 0) << "the list opens on page 0 whatever is chosen";
    EXPECT_EQ(MenuState.cursor, 0);
    MenuState.cursor = 22;
    // Two page turns, one with each Enter key, lead to page 2, which holds options 40 to 49.
    Press(Enter);
    Press(KeypadEnter);
    EXPECT_EQ(Chooser.page, 2);
    EXPECT_EQ(RowLabels(), "40 41 42 43 44 45 46 47 48 49 - - - - - - - - - - ");
    MenuState.cursor = 5;  // the fourth row
    Press(' ');
    // Page 2 and cursor 5 give 2 * 20 + 5 - 2 = 43.
    EXPECT_EQ(Picked, std::vector<int>{43});
    EXPECT_EQ(MenuScreen, MenuNewRaceScreen);
    EXPECT_EQ(MenuState.cursor, 0);
    EXPECT_EQ(options.choice.index, 45) << "the callback alone sets the value";

    // Cancel returns without a pick; so does the mouse off the button.
    OpenOn(&options.choice);
    MouseX = MouseY = -5;
    Press(Button);
    EXPECT_EQ(MenuScreen, MenuChooserScreen);
    Press(Enter);
    EXPECT_EQ(MenuScreen, MenuNewRaceScreen);
    EXPECT_TRUE(Picked.empty());

    // ChooserSetValue sets the target.
    OpenOn(&options.choice);
    // Replaced after opening, so the chooser has to read the callback at the moment of the pick.
    Chooser.callback = ChooserSetValue;
    MenuState.cursor = 3;
    Press(Enter);
    // Cursor 3 on page 0 is option 1.
    EXPECT_EQ(options.choice.index, 1);
}

TEST(Chooser, ActivatingTheTrackOpensItAndOtherKeysStepInPlace)
{
    StoreSnapshot kept;
    const char* tracks[] = {"Flat", "Ravorireve", "Third"};
    SettingsStore.trackChoice.options = tracks;
    SettingsStore.trackChoice.count = 3;
    for (int screen : {MenuNewRaceScreen, MenuTimeTrialScreen}) {
        SCOPED_TRACE(screen);
        SettingsStore.trackChoice.index = 0;
        MenuKeysForTests();
        MenuState = {};
        MenuOpen(screen);
        MenuState.cursor = 2;
        Press(Right);
        EXPECT_EQ(SettingsStore.trackChoice.index, 1);
        Press(Left);
        // From 1 the first Left gives 0 and the second wraps round to 2, the last of the three
        // tracks.
        Press(Left);
        EXPECT_EQ(SettingsStore.trackChoice.index, 2);
        EXPECT_EQ(MenuScreen, screen);
        for (VoskInputCode code : {Enter, KeypadEnter, Button, (VoskInputCode)' '}) {
            // Reopened for each code, because the previous one left the chooser on screen.
            MenuOpen(screen);
            MenuState.cursor = 2;
            MouseX = MouseY = -5;  // the button alone opens it
            Press(code);
            EXPECT_EQ(MenuScreen, MenuChooserScreen) << code;
            EXPECT_STREQ(Chooser.title, "Choose Track");
            EXPECT_EQ(Chooser.target, &SettingsStore.trackChoice);
        }
        MenuState.cursor = 3;  // "Ravorireve"
        Press(Enter);
        EXPECT_EQ(MenuScreen, screen);
        EXPECT_EQ(SettingsStore.trackChoice.index, 1);
    }
    // The settings point at the local tracks array, so they are put back before it goes out of
    // scope.
    kept.Restore();
}

TEST(Chooser, AnotherBikeRelistsItsGraphicsAndTheSameBikeKeepsThem)
{
    GeneratedData data;
    StoreSnapshot kept;
    BikeSetupRecords& setup = SettingsStore.setup;
    setup.bike.index = 0;
    SkinCatalogueListAll();
    // Index 1 must exist for the check that the same bike keeps its graphics to mean anything.
    ASSERT_GT(setup.bikeTexture.count, 1) << "the generated data has skins for the first bike";
    setup.bikeTexture.index = 1;
    RiderDescriptionChanged = 0;
    BikeChooserSelect(0);
    EXPECT_EQ(setup.bikeTexture.index, 1);
    EXPECT_EQ(RiderDescriptionChanged, 0);

    int other = 12;  // "kx250f(2009)"
    BikeChooserSelect(other);
    EXPECT_EQ(setup.bike.index, other);
    EXPECT_EQ(setup.bikeTexture.index, 0);
    EXPECT_STREQ(setup.bikeTexture.options[0], "default");
    EXPECT_EQ(RiderDescriptionChanged, 1);
    std::string prefix = BikeSkinPrefix(other);
    ASSERT_EQ(setup.bikeTexture.count, (int)SkinCatalogue.bikeGraphics.names.size());
    // Starts at 1 because entry 0 is "default", which is not one of the bike's skins.
    for (int i = 1; i < setup.bikeTexture.count; ++i) {
        std::string path = SkinCatalogue.bikeGraphics.paths[(size_t)i];
        // The name begins after the last "/" or "@"; with neither in the path, npos + 1 wraps to 0
        // and the whole path is compared.
        EXPECT_EQ(path.substr(path.find_last_of("/@") + 1, prefix.size()), prefix) << path;
    }
    kept.Restore();
    // After Restore, so that the catalogue is listed again for the bike the settings held before
    // the test.
    SkinCatalogueListAll();
}
