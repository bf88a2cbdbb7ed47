#include "common/data_names.h"
#include "game/demo_list.h"
#include "tests/e2e/program_run.h"
#include "tests/support/search_folders.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

const std::string Shipped = BuiltProgram("demos/ravorireve.zqdemo");

}  // namespace

// The shipped demo: four riders on "ravorireve" for 60 s, frame set 0 and
// 7680 ticks; a second run of the recorder gives the same bytes and leaves
// the player's folder alone.
TEST(DemoGenerator, ShipsTheSameDemoEveryRun)
{
    std::string demo = ReadWholeFile(Shipped);
    std::string header = "ZQ05 4 0 3 ";
    ASSERT_EQ(demo.compare(0, header.size(), header), 0) << demo.substr(0, 40);
    size_t frames = 7681u * 4u * 39u;
    ASSERT_GT(demo.size(), frames);
    std::string lines = demo.substr(0, demo.size() - frames);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 2 + 2 * 4);
    EXPECT_NE(lines.find("\nravorireve\n"), std::string::npos);

    TempDir dir;
    RunningProgram recorder = ProgramStart(BuiltProgram("trelmo_demogen"),
                                           {BuiltProgram("zzzz.qrb"), dir / "again.zqdemo"},
                                           {{"XDG_DATA_HOME", dir / "player"}});
    // Some 35 s of race code in this build, longer on a loaded machine.
    ProgramResult run = ProgramFinish(recorder, 400);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(ReadWholeFile(dir / "again.zqdemo") == demo);
    EXPECT_FALSE(std::filesystem::exists(dir / "player"));
}

// The Playback Race screen finds it beside the archive.
TEST(DemoGenerator, ListedForPlayback)
{
    TempDir user;
    TestSearchFolders folders(user.path.string(), TRELMO_BINARY_DIR "/bin");
    DemoListBuild();
    bool found = false;
    for (int i = 0; i < DemoList.count; i++)
        found |= std::string(DemoList.names[i]) == "demos/ravorireve.zqdemo" &&
                 std::string(DemoList.displays[i]) == "ravorireve";
    EXPECT_TRUE(found);
}

// The race the tests simulate is the race players get: the optimised
// build's recorder and this build's race 20 s of the demo (the gate drops
// at 14.8 s) to the same bytes, from the same archive.
TEST(DemoGenerator, TheOptimisedGameRacesTheSameRace)
{
    ASSERT_TRUE(std::filesystem::exists(OptimisedProgram("trelmo_demogen")))
        << "no optimised build in " TRELMO_OPTIMISED_DIR " (scripts/build game)";
    TempDir dir;
    auto race = [&](const std::string& program, const std::string& demo) {
        ProgramResult run = RunProgram(program, {BuiltProgram("zzzz.qrb"), dir / demo, "20"},
                                       {{"XDG_DATA_HOME", dir / "player"}}, 300);
        EXPECT_EQ(run.exitCode, 0) << program << ": " << run.err;
        return ReadWholeFile(dir / demo);
    };
    std::string tested = race(BuiltProgram("trelmo_demogen"), "tested.zqdemo");
    std::string played = race(OptimisedProgram("trelmo_demogen"), "played.zqdemo");
    size_t frames = 2561u * 4u * 39u;  // frame set 0 and 2560 ticks
    ASSERT_GT(tested.size(), frames);
    // Where they part, as a tick and rider, for the search.
    size_t header = tested.size() - frames;
    size_t at = (size_t)(std::mismatch(tested.begin(), tested.end(), played.begin(), played.end()).first - tested.begin());
    size_t frame = at > header ? at - header : 0;
    EXPECT_TRUE(tested == played) << "first difference at byte " << at << ", tick " << frame / (4 * 39)
                                  << ", rider " << frame % (4 * 39) / 39;
}

// A race length that is not a whole number of seconds in range is refused.
TEST(DemoGenerator, RefusesABadRaceLength)
{
    TempDir dir;
    for (const char* seconds : {"0", "-5", "3601", "20s", ""}) {
        ProgramResult run = RunProgram(BuiltProgram("trelmo_demogen"), {BuiltProgram("zzzz.qrb"), dir / "x.zqdemo", seconds},
                                       {{"XDG_DATA_HOME", dir / "player"}});
        EXPECT_EQ(run.exitCode, 1) << seconds;
        EXPECT_NE(run.err.find("SECONDS"), std::string::npos) << seconds;
        EXPECT_FALSE(std::filesystem::exists(dir / "x.zqdemo")) << seconds;
    }
}
