/*
 * Feeds command lines to the option parser and checks what comes back: the outcome, the text and
 * the global values left behind. The table test puts those globals back to a known start before
 * each row, parses the row's words behind a program name, compares outcome and text, and then runs
 * the row's own check if it has one. The last test drives the parser's cursor by hand, word by
 * word. Because the values are process-wide, a row would see what the row before it left if the
 * reset did not come first.
 */
#include "bike/dirt_values.h"
#include "common/program_values.h"
#include "game/run_options.h"
#include "media/model_values.h"
#include "media/pixel_spans.h"
#include "media/texture_values.h"
#include "settings/settings_store.h"
#include "terrain/terrain_values.h"
#include "track/scene_reads.h"
#include "track/track_values.h"
#include "ui/menu_state.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Every value the parser writes, back to a known start.
void OptionValuesReset()
{
    RunOptions = {};
    ChaseCenter[0] = 0.0f, ChaseCenter[1] = 2.52f, ChaseCenter[2] = 0.52f;
    // Null means the option was not given. The rows that end in a text option with no word after
    // it look for exactly this null.
    ServerPassword = PlayDemoName = ConnectAddress = nullptr;
    CheapRendering = PrintOrientation = EditorEnabled = NoVertexArrays = DebugLevel = 0;
    ErodeStrength = 0.0f;
    RoostFrequency = 1000;
    // Both start at 1, so the rows can tell the two options apart: --texture-detail moves both
    // numbers, while --ground-texture-detail 3 moves the second and leaves the first at 1.
    TextureDetailLevels = GroundTextureMinLevel = 1;
    TerrainLodThreshold = 0.0025f;
    ModelLodScale = 1.0f;
    ModelLodBias = 0.0f;
    // A width that is no number leaves this 640 standing, while the height given on the same line
    // still goes to 600.
    SettingsStore.xres = 640;
    SettingsStore.yres = 480;
    SettingsStore.drawFps = 0;
}

// One command line and what it must lead to. The text is compared whole, line end included, and an
// empty one means the parser had nothing to say.
struct OptionCase {
    // The words without the program name, which Parse puts in front. The parsed text options point
    // into these strings, so the row has to live until its check has run.
    std::vector<std::string> arguments;
    OptionOutcome outcome;
    std::string text;
    std::function<void()> check;  // the values after a run; may be null
};

// The parser keeps pointers into the arguments: the case's words outlive
// the checks.
OptionOutcome Parse(const std::vector<std::string>& arguments, std::string* text)
{
    // A writable array, since argv holds plain char pointers, and static, so it stays valid after
    // the call.
    static char program[] = "trelmo";
    std::vector<char*> argv = {program};
    // By reference: a copy of the word would die at the end of each turn and leave its pointer in
    // argv dangling.
    for (const std::string& word : arguments)
        argv.push_back(const_cast<char*>(word.c_str()));
    // The list ends in a null as main's does, and the count leaves that null out: "--erode 250"
    // makes four entries and a count of 3.
    argv.push_back(nullptr);
    return RunOptionsParse((int)argv.size() - 1, argv.data(), text);
}

// Of two words that each end the parse, the earlier one decides: --open-home before a bad --erode
// gives OpenHome, after it Fail.
constexpr OptionOutcome Goes = OptionOutcome::Run, Fail = OptionOutcome::Fail, OpenHome = OptionOutcome::OpenHome;

std::string Text(const char* value) { return value ? value : "(none)"; }

} // namespace

// Walks the table with one set of expectations for all rows. They are EXPECTs, so a row that goes
// wrong does not keep the later ones from running.
TEST(RunOptions, EveryCaseEndsWithItsOutcomeTextAndValues)
{
    // Numbers out of range are mostly pulled to the nearest bound instead of refused: texture
    // detail 7 ends at 4 and -2 at 0, fake loss 150 at 100. What is not a number depends on the
    // option: --erode fails, --width keeps its old value, --depth becomes 0. A window side is
    // stored as given and clamped by WindowSideClamp when read: 100000 gives 16384 and 100 gives
    // 320, but 0 stays 0.
    const OptionCase cases[] = {
        {{"--texture-detail=7"}, Goes, "", [] { EXPECT_EQ(TextureDetailLevels, 4); EXPECT_EQ(GroundTextureMinLevel, 4); }},
        {{"--texture-detail", "-2"}, Goes, "", [] { EXPECT_EQ(TextureDetailLevels, 0); EXPECT_EQ(GroundTextureMinLevel, 0); }},
        {{"--ground-texture-detail", "3"}, Goes, "", [] { EXPECT_EQ(GroundTextureMinLevel, 3); EXPECT_EQ(TextureDetailLevels, 1); }},
        {{"--roostfrequency=5000"}, Goes, "", [] { EXPECT_EQ(RoostFrequency, 1000); }},
        {{"--erode", "250"}, Goes, "", [] { EXPECT_EQ(ErodeStrength, 100.0f); }},
        {{"--fake-lag", "2500"}, Goes, "", [] { EXPECT_EQ(RunOptions.fakeLag, 1.0f); }},
        {{"--fake-lag", "-3"}, Goes, "", [] { EXPECT_EQ(RunOptions.fakeLag, 0.0f); }},
        {{"--fake-loss", "150"}, Goes, "", [] { EXPECT_EQ(RunOptions.fakeLoss, 100); }},
        {{"--lod-scale", "0"}, Goes, "", [] { EXPECT_EQ(ModelLodScale, 1e-6f); }},
        {{"--lod-bias=-7.5", "--detail", "0.01"}, Goes, "", [] { EXPECT_EQ(ModelLodBias, -7.5f); EXPECT_EQ(TerrainLodThreshold, 0.01f); }},
        {{"--erode", "abc"}, Fail, "Bad arg for --erode\n", nullptr},
        {{"--width", "abc", "--height", "600"}, Goes, "", [] { EXPECT_EQ(SettingsStore.xres, 640); EXPECT_EQ(SettingsStore.yres, 600); }},
        {{"--depth", "abc"}, Goes, "", [] { EXPECT_EQ(RunOptions.depth, 0); }},
        {{}, Goes, "", [] { EXPECT_EQ(RunOptions.depth, 16); EXPECT_EQ(RunOptions.lockFps, 0.0f); }},
        {{"--chase-center", "1,2"}, Fail, "Bad arg for --chase-center\n", nullptr},
        {{"--chase-center=0,3,1"}, Goes, "", [] { EXPECT_EQ(ChaseCenter[0], 0.0f); EXPECT_EQ(ChaseCenter[1], 3.0f); EXPECT_EQ(ChaseCenter[2], 1.0f); }},
        {{"--fugly=1"}, Fail, "bad option '--fugly=1'\n", nullptr},
        {{"--track", "--fugly"}, Goes, "", [] { EXPECT_EQ(Text(RunOptions.track), "--fugly"); EXPECT_EQ(CheapRendering, 0); }},
        {{"--", "-x"}, Goes, "", [] { EXPECT_EQ(Text(PlayDemoName), "-x"); }},
        {{"--fugly", "--", "--nosound"}, Goes, "", [] { EXPECT_EQ(CheapRendering, 1); EXPECT_EQ(RunOptions.nosound, 0); EXPECT_EQ(Text(PlayDemoName), "--nosound"); }},
        {{"--"}, Goes, "", [] { EXPECT_EQ(PlayDemoName, nullptr); }},
        {{"a.zqdemo", "b.zqdemo"}, Fail, "Too many files!\n", nullptr},
        {{"-x"}, Fail, "bad option '-x'\n", nullptr},
        {{"--learn", "--nolearn"}, Goes, "", [] { EXPECT_EQ(RunOptions.learn, 0); }},
        {{"--super-debug", "--debug"}, Goes, "", [] { EXPECT_EQ(DebugLevel, 1); }},
        {{"--connect", "trelmo:example.org:19800", "--track", "ravorireve"}, Goes, "",
         [] { EXPECT_EQ(Text(ConnectAddress), "example.org:19800"); EXPECT_EQ(RunOptions.track, nullptr); }},
        {{"--connect=Trelmo:host"}, Goes, "", [] { EXPECT_EQ(Text(ConnectAddress), "Trelmo:host"); }},
        {{"--open-home", "--erode", "abc"}, OpenHome, "", nullptr},
        {{"--erode", "abc", "--open-home"}, Fail, "Bad arg for --erode\n", nullptr},
        {{"--bikes", "9", "--nosound"}, Goes, "--bikes doesn't do anything anymore\n", [] { EXPECT_EQ(RunOptions.nosound, 1); }},
        {{"--bikes"}, Goes, "--bikes doesn't do anything anymore\n", nullptr},
        {{"--password", "pw", "--record-audio=out.raw", "--rotate-lineup", "3", "--draw-fps", "x"}, Goes, "",
         [] { EXPECT_EQ(Text(ServerPassword), "pw"); EXPECT_EQ(Text(RunOptions.recordAudio), "out.raw");
              // The "x" is consumed as the value of --draw-fps and does not fail the line; the
              // setting is 0 afterwards.
              EXPECT_EQ(RunOptions.rotateLineup, 3); EXPECT_EQ(SettingsStore.drawFps, 0); }},
        {{"--nommx", "--editor", "--print-orientation", "--novertexarrays", "--warp"}, Goes, "",
         [] { EXPECT_EQ(MmxAvailable, 0); EXPECT_EQ(EditorEnabled, 1); EXPECT_EQ(PrintOrientation, 1);
              EXPECT_EQ(NoVertexArrays, 1); EXPECT_EQ(RunOptions.warp, 1); }},
        // A value option as the last argument: the text options take none...
        {{"--track"}, Goes, "", [] { EXPECT_EQ(RunOptions.track, nullptr); }},
        {{"--password"}, Goes, "", [] { EXPECT_EQ(ServerPassword, nullptr); }},
        {{"--record-audio"}, Goes, "", [] { EXPECT_EQ(RunOptions.recordAudio, nullptr); }},
        // ...every other one is a bad argument.
        {{"--texture-detail"}, Fail, "Bad arg for --texture-detail\n", nullptr},
        {{"--lock-fps"}, Fail, "Bad arg for --lock-fps\n", nullptr},
        {{"--chase-center"}, Fail, "Bad arg for --chase-center\n", nullptr},
        {{"--rotate-lineup"}, Fail, "Bad arg for --rotate-lineup\n", nullptr},
        {{"--width"}, Fail, "Bad arg for --width\n", nullptr},
        {{"--depth"}, Fail, "Bad arg for --depth\n", nullptr},
        {{"--draw-render-stats"}, Fail, "Bad arg for --draw-render-stats\n", nullptr},
        {{"--connect"}, Fail, "Bad arg for --connect\n", nullptr},
        {{"--max-detail-distance", "x"}, Fail, "Bad arg for --max-detail-distance\n", nullptr},
        // The values a window or a frame loop cannot run with.
        {{"--depth", "512"}, Goes, "", [] { EXPECT_EQ(RunOptions.depth, 32); }},
        {{"--depth=-4"}, Goes, "", [] { EXPECT_EQ(RunOptions.depth, 0); }},
        {{"--lock-fps", "0.5"}, Fail, "Bad arg for --lock-fps\n", nullptr},
        {{"--lock-fps", "0"}, Goes, "", [] { EXPECT_EQ(RunOptions.lockFps, 0.0f); }},
        {{"--lock-fps", "-5"}, Goes, "", [] { EXPECT_EQ(RunOptions.lockFps, 0.0f); }},
        {{"--lock-fps", "1"}, Goes, "", [] { EXPECT_EQ(RunOptions.lockFps, 1.0f); }},
        {{"--width", "100000", "--height", "0"}, Goes, "",
         [] { EXPECT_EQ(WindowSideClamp(SettingsStore.xres), 16384); EXPECT_EQ(WindowSideClamp(SettingsStore.yres), 0); }},
        {{"--width", "100"}, Goes, "", [] { EXPECT_EQ(WindowSideClamp(SettingsStore.xres), 320); }},
        {{"--detail", "nan"}, Fail, "Bad arg for --detail\n", nullptr},
        {{"--erode=inf"}, Fail, "Bad arg for --erode\n", nullptr},
        {{"--chase-center", "0,nan,1"}, Fail, "Bad arg for --chase-center\n", nullptr},
    };
    for (const OptionCase& c : cases) {
        std::string line;
        for (const std::string& word : c.arguments)
            line += word + " ";
        // All rows share the same few expectations, so a failure message needs the command line to
        // show which row it came from.
        SCOPED_TRACE(line);
        OptionValuesReset();
        // OptionValuesReset leaves this one alone. It has to be 1 before the parse for the --nommx
        // row to show that the option clears it.
        MmxAvailable = 1;
        // A new string for each row, so no message from an earlier row can end up in the
        // comparison.
        std::string text;
        EXPECT_EQ(Parse(c.arguments, &text), c.outcome);
        EXPECT_EQ(text, c.text);
        if (c.check)
            c.check();
    }
}

// OptionMatch alone: what it consumes and hands out.
TEST(RunOptions, OptionMatchConsumesTheNameAndItsValue)
{
    // The value starts with two dashes on purpose: after --erode it must be taken as a value, not
    // as an option.
    char name[] = "trelmo", erode[] = "--erode", value[] = "--5", dash[] = "--", flag[] = "--fugly";
    char* argv[] = {name, erode, value, dash, flag, nullptr};
    // The count includes the program name, which the cursor steps over, so four words remain at
    // the start.
    OptionCursor cursor = OptionCursorStart(5, argv);
    const char* got = "unset";
    // The next word is --erode, so the test for another name answers 0 and consumes nothing; the
    // following call still finds --erode.
    EXPECT_EQ(OptionMatch(&cursor, "--fugly", nullptr), 0);
    EXPECT_EQ(OptionMatch(&cursor, "--erode", &got), 1);
    EXPECT_STREQ(got, "--5");
    // Four words less the name and its value leaves "--" and "--fugly".
    EXPECT_EQ(cursor.remaining, 2);
    // A flag test never takes "--"; a value test ends the options with it.
    EXPECT_EQ(OptionMatch(&cursor, "--fugly", nullptr), 0);
    // The answer is 0, yet the cursor moves: "--" is consumed and marks the end of the options,
    // which leaves one word.
    EXPECT_EQ(OptionMatch(&cursor, "--erode", &got), 0);
    EXPECT_EQ(cursor.ended, 1);
    EXPECT_EQ(cursor.remaining, 1);
    // The next word is now --fugly itself, but after the end mark it counts as a plain word and no
    // longer matches.
    EXPECT_EQ(OptionMatch(&cursor, "--fugly", nullptr), 0);

    // With a count of 0 there is no program name to step over, and the remainder must stay 0
    // rather than fall to -1.
    OptionCursor none = OptionCursorStart(0, argv);
    EXPECT_EQ(none.remaining, 0);
}
