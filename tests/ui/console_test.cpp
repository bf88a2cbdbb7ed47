// The console's command and chat line: one table of lines with what each
// returns, prints and changes; the history; the setup and track-info files.
#include "app/chat_command.h"
#include "app/menu_screens.h"
#include "common/console.h"
#include "common/program_values.h"
#include "common/ripemd160.h"
#include "game/frame_time.h"
#include "game/race_state.h"
#include "settings/settings_store.h"
#include "terrain/terrain_values.h"
#include "tests/support/generated_data.h"
#include "tests/support/gzip_padded.h"
#include "tests/support/track_list_lent.h"
#include "tests/ui/console_printed.h"
#include "tests/ui/menu_keys.h"
#include "tests/ui/settings_fixture.h"
#include "track/timing_gates.h"
#include "track/track_load.h"
#include "track/track_values.h"
#include "ui/config_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

// Counts newline characters, so a last line without one is not counted.
int LinesOf(const std::string& text)
{
    int lines = 0;
    for (char c : text)
        lines += c == '\n';
    return lines;
}

// The console, its history and the settings are globals, so the fixture keeps copies of what the
// lines change and empties the edit field both before and after a test. Members are built in the
// order declared: data must stay above user, whose path comes from it.
struct Console : ::testing::Test {
    GeneratedData data;
    StoreSnapshot kept;  // the settings the lines change
    ScopedValue<int> reload{TrackForceReload};
    ScopedValue<ChatHistoryRecord> history{ChatHistory};
    ScopedValue<int> scroll{ConsoleScroll};
    ScopedValue<double> lastChat{ChatLastTime, 0.0};
    ScopedValue<double> clock{GameClock};
    std::string user = data.user / "Trelmo/";
    void SetUp() override
    {
        // Type compares nothing itself but sends MenuKeys.enter, so the keys must be set before a
        // test types.
        MenuKeysForTests();
        ConsoleClear();
        MenuTextFieldSetString(&ConsoleField, "");
        std::filesystem::create_directories(user);
    }
    void TearDown() override { MenuTextFieldSetString(&ConsoleField, ""); }
    // Types the text into the line, then Enter.
    void Type(const char* text, bool enter = true)
    {
        // The cast keeps characters above 127 from reaching the key handler as negative numbers.
        for (const char* c = text; *c; ++c)
            ChatLineInput((unsigned char)*c);
        // Without Enter the text stays in the field as the line being edited, which the history
        // test relies on.
        if (enter)
            ChatLineInput(MenuKeys.enter);
    }
};

// One row of the table: the clock when the line is given, the line, and what ChatCommand should
// return and print. The check is a plain function pointer, so its lambda can capture nothing and
// must look at globals.
struct LineCase {
    double clock;
    const char* line;
    int result;
    const char* printed;
    int (*changed)();  // 1 when the change is there; null: nothing to look at
};

} // namespace

TEST_F(Console, EachLineReturnsPrintsAndChangesAsItShould)
{
    // This file is the target of the "../config" rows. Its text is compared again at the end to
    // show that no setup was written over it.
    WriteWholeFile(user + "config", "spy=0\n");
    std::filesystem::create_directories(user + "setups");
    // Unpacks to one byte more than the limit, the smallest size that must be refused.
    WriteWholeFile(user + "setups/huge.gz", GzipPadded("stability=50\n", ConfigFileBytesMax + 1));
    // Each bin gets a different count, 1 to 8, so the printed line shows which bin belongs to
    // which label: the first goes with 128, the last with 1.
    for (int k = 0; k < FrameTimeBins; ++k)
        FrameTimeHistogram[k] = k + 1;
    // Rows run in order on shared state, so moving one can break others. Chat at 10.0 is taken, at
    // 11.5 refused, and at 12.5 taken again: the wait counts from the last accepted line, not from
    // the refused one. "/fovx" must leave 110 before "/fov 90" changes it, 500 is held to 170, and
    // "/togglefps now" must leave the display that the row before it turned on.
    const LineCase cases[] = {
        {10.0, "hello", 1, "Not connected to server", nullptr},
        {11.5, "again", 0, "No one likes a spammer", nullptr},
        {12.5, "later", 1, "Not connected to server", nullptr},
        {20.0, "", 1, "Not connected to server", nullptr},
        {30.0, "/forcereload now", 0, "", [] { return (int)(TrackForceReload == 0); }},
        {30.0, "/nosuch", 0, "", nullptr},
        {30.0, "/fovx", 1, "Usage: fov <degrees>", [] { return (int)(SettingsStore.fov.value == 110); }},
        {30.0, "/fov 90", 1, "fov set", [] { return (int)(SettingsStore.fov.value == 90); }},
        {30.0, "/fov 500", 1, "fov set", [] { return (int)(SettingsStore.fov.value == 170); }},
        {30.0, "/bbopt 12", 1, "Billboard optimization window is now 12",
         [] { return (int)(SettingsStore.billboardOptimizeLookahead == 12); }},
        {30.0, "/bbopt", 1, "Billboard optimization window is now 12", nullptr},
        {30.0, "\\togglefps", 1, "FPS display ON", [] { return SettingsStore.drawFps; }},
        {30.0, "/togglefps now", 0, "", [] { return SettingsStore.drawFps; }},
        {30.0, "/toggletime", 1, "Time display ON", [] { return SettingsStore.drawTime; }},
        {30.0, "/toggleping", 1, "Ping display OFF", [] { return (int)(SettingsStore.drawPing == 0); }},
        {30.0, "/togglespy", 1, "Spy mode ON", [] { return SettingsStore.spy; }},
        {30.0, "/togglespy", 1, "Spy mode OFF", [] { return (int)(SettingsStore.spy == 0); }},
        {30.0, "/fpshist", 1, "128=1 64=2 32=3 16=4 8=5 4=6 2=7 1=8 ",
         [] {
             // Printing the histogram also empties it, so a single bin still counting fails the
             // row.
             for (int count : FrameTimeHistogram)
                 if (count)
                     return 0;
             return 1;
         }},
        {30.0, "/forcereload", 1, "Track will be reloaded on next restart", [] { return TrackForceReload; }},
        {30.0, "/writesetup a", 1, "Setup written", nullptr},
        {30.0, "/readsetup nosuch", 1, "Error reading setup", [] { return RiderDescriptionChanged; }},
        {30.0, "/writesetup ../config", 1, "Error writing setup", nullptr},
        {30.0, "/readsetup ../config", 1, "Error reading setup", nullptr},
        {30.0, "/readsetup huge", 1, "'@setups/huge' is larger than 1048576 bytes|Error reading setup",
         [] { return RiderDescriptionChanged; }},
        {30.0, "/writesetup   ", 1, "Error writing setup", nullptr},
        {30.0, "/writesetup /a", 1, "Error writing setup", nullptr},
        {30.0, "/writesetup a\\b", 1, "Error writing setup", nullptr},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.line);
        GameClock = c.clock;
        // Cleared for each row, so a 1 seen afterwards was set by that row's own line. The failed
        // reads of "nosuch" and "huge" are expected to set it too.
        RiderDescriptionChanged = 0;
        int head = ConsoleRing.head;
        EXPECT_EQ(ChatCommand(c.line), c.result);
        EXPECT_EQ(PrintedSince(head), c.printed);
        if (c.changed) {
            EXPECT_EQ(c.changed(), 1);
        }
    }
    // Has to go before the folder is listed below, where the first entry is expected to be "a" and
    // the listing order is not fixed.
    std::filesystem::remove(user + "setups/huge.gz");
    // The setup came out whole; the refused names touched nothing.
    std::string setup = ReadWholeFile(user + "setups/a");
    EXPECT_EQ(LinesOf(setup), 52);
    EXPECT_EQ(ReadWholeFile(user + "config"), "spy=0\n");
    // A leftover .tmp file here would mean a write was begun and not finished or cleaned up.
    for (const auto& entry : std::filesystem::directory_iterator(user))
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
    EXPECT_FALSE(std::filesystem::exists(user + "a"));
    EXPECT_EQ(std::filesystem::directory_iterator(user + "setups")->path().filename(), "a");
}

TEST_F(Console, ReadSetupSetsTheSetupBack)
{
    // The spaces around the name are not part of it: the file is found again below as plain
    // "mine".
    ASSERT_EQ(ChatCommand("/writesetup  mine "), 1);
    double leveling = SettingsStore.setup.leveling.value;
    // Moves the value away from what was written, so only a real read can bring it back. The
    // comparison below is exact, so the number must survive being written as text.
    SettingsStore.setup.leveling.value = leveling + 7;
    int head = ConsoleRing.head;
    ASSERT_EQ(ChatCommand("/readsetup mine"), 1);
    EXPECT_EQ(PrintedSince(head), "Setup updated");
    EXPECT_EQ(SettingsStore.setup.leveling.value, leveling);
    EXPECT_EQ(RiderDescriptionChanged, 1);
}

TEST_F(Console, TheLineKeepsAHistoryAndScrollsTheView)
{
    // Up with nothing earlier stays on the line being edited.
    Type("par", false);
    ChatLineInput(MenuKeys.up);
    EXPECT_STREQ(ConsoleField.buffer, "par");
    MenuTextFieldSetString(&ConsoleField, "");
    ConsoleField.cursor = 0;

    for (const char* line : {"/togglefps", "/toggletime", "/toggleping"})
        Type(line);
    EXPECT_STREQ(ConsoleField.buffer, "");
    // Three entered lines and one place for the line being edited.
    EXPECT_EQ(ChatHistory.count, 4);
    Type("edit", false);
    // Going up shows the newest line first and stops at the oldest, hence "/togglefps" twice.
    // Going down then starts from that oldest line, so the next one shown is "/toggletime", and it
    // ends at the unfinished "edit", which was kept meanwhile.
    for (const char* shown : {"/toggleping", "/toggletime", "/togglefps", "/togglefps"}) {
        ChatLineInput(MenuKeys.up);
        EXPECT_STREQ(ConsoleField.buffer, shown);
        EXPECT_EQ(ConsoleField.cursor, (int)strlen(shown));
    }
    for (const char* shown : {"/toggletime", "/toggleping", "edit", "edit"}) {
        ChatLineInput(MenuKeys.down);
        EXPECT_STREQ(ConsoleField.buffer, shown);
    }

    // A line not taken stays, and joins no history.
    GameClock = 1.0;
    MenuTextFieldSetString(&ConsoleField, "/nosuch");
    ChatLineInput(MenuKeys.enter);
    EXPECT_STREQ(ConsoleField.buffer, "/nosuch");
    EXPECT_EQ(ChatHistory.count, 4);

    ConsoleScroll = 0;
    ChatLineInput(MenuKeys.pageDown);
    EXPECT_EQ(ConsoleScroll, 0);
    // More presses than the view can scroll, so it must stop at its upper end, 950. The single
    // page down afterwards moves it by one, to 949.
    for (int i = 0; i < 1000; ++i)
        ChatLineInput(MenuKeys.pageUp);
    EXPECT_EQ(ConsoleScroll, 950);
    ChatLineInput(MenuKeys.pageDown);
    EXPECT_EQ(ConsoleScroll, 949);
}

TEST_F(Console, TrackInfoDescribesTheLoadedTrack)
{
    int head = ConsoleRing.head;
    EXPECT_EQ(ChatCommand("/savetrackinfo"), 1);  // no track: nothing
    EXPECT_EQ(PrintedSince(head), "");

    // A heap copy, not a literal, because TrackUnload releases the name at the end of the test.
    TrackName.folder = strdup("ravorireve");
    ASSERT_EQ(TrackLoad(), 1);
    char folder[] = "ravorireve", name[] = "Ravo Rireve";
    char* folders[] = {folder};
    char* names[] = {name};
    // A RIPEMD-160 digest is 20 bytes, so 40 hex digits and the closing zero.
    char hash[41];
    DigestToHex(TrackDigest, hash);
    // The value is also the length of the lent list. With 1 the track is found and its long name
    // is written; with 0 the list is empty and the folder name stands in. The second text is one
    // character shorter, so the whole-file comparison also shows that the first file was replaced,
    // not partly overwritten.
    for (int listed : {1, 0}) {
        SCOPED_TRACE(listed);
        TrackListLent list(folders, names, listed);
        head = ConsoleRing.head;
        EXPECT_EQ(ChatCommand("/savetrackinfo"), 1);
        EXPECT_EQ(PrintedSince(head), "Track info saved to ravorireve.trackinfo");
        std::string expected = "dir=ravorireve\nlongname=" + std::string(listed ? "Ravo Rireve" : "ravorireve") +
                               "\nfirstlap=" + std::to_string(TimingGates.firstLapCount) +
                               "\nnormallap=" + std::to_string(TimingGates.normalLapCount) +
                               "\ngatecount=" + std::to_string(StartingGate.count) + "\nhash=" + hash + "\n";
        EXPECT_EQ(ReadWholeFile(user + "ravorireve.trackinfo"), expected);
    }
    // The expected text is built from these same counts, so it would match even if both were zero;
    // these checks make sure the track really supplied them.
    EXPECT_GT(TimingGates.normalLapCount, 0);
    EXPECT_GT(StartingGate.count, 0);
    TrackUnload();  // its name too
}
