#include "common/data_names.h"
#include "game/demo_list.h"
#include "tests/e2e/program_run.h"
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
    setenv("XDG_DATA_HOME", user.path.c_str(), 1);
    setenv("ZQ_HOME", TRELMO_BINARY_DIR "/bin", 1);
    DataNamesReset();
    DemoListBuild();
    bool found = false;
    for (int i = 0; i < DemoList.count; i++)
        found |= std::string(DemoList.names[i]) == "demos/ravorireve.zqdemo" &&
                 std::string(DemoList.displays[i]) == "ravorireve";
    EXPECT_TRUE(found);
    DataNamesReset();
}
