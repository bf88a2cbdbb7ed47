// The player's files against kills and hang-ups: "@config" saved by a
// commit killed at each of its steps, saved on SIGHUP as on SIGTERM, a
// close request honoured while a track loads, and the temporaries of a
// gone writer cleared at start-up while everything else stays.
#include "media/image.h"
#include "tests/e2e/program_run.h"
#include "tests/support/generated_data.h"
#include "tests/support/save_kill.h"
#include "tests/support/temp_dir.h"
#include "ui/config_file.h"

#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// A pid that was a process and is one no more.
int GonePid()
{
    pid_t pid = fork();
    if (pid == 0)
        _exit(0);
    waitpid(pid, nullptr, 0);
    return (int)pid;
}

struct PlayerGame {
    TempDir data, runtime;
    std::string user = data / "Trelmo";
    PlayerGame()
    {
        std::filesystem::create_directories(user);
        WriteWholeFile(Config(), "video_mode=Windowed\nxres=640\nyres=480\n");
    }
    std::string Config() const { return user + "/config"; }
    std::string Log() const { return user + "/lastlog.txt"; }
    RunningProgram Start(const std::vector<std::string>& arguments) const
    {
        return ProgramStart(BuiltProgram("trelmo"), arguments,
                            WithWindow({{"XDG_DATA_HOME", data.path.string()},
                                        {"XDG_RUNTIME_DIR", runtime.path.string()}}));
    }
};

} // namespace

// One file, one step: killed before its rename the old "@config" stays,
// and the temporary goes at the next start-up.
TEST(PlayerFiles, ConfigKilledAtEachStepIsOldOrNew)
{
    GeneratedData data;
    std::string config = data.user / "Trelmo/config";
    std::filesystem::create_directories(data.user / "Trelmo");
    const std::string old = "xres=640\n";
    WriteWholeFile(config, old);
    int steps = SaveKilledAt(0, ConfigWrite);
    ASSERT_EQ(steps, 1);
    std::string saved = ReadWholeFile(config);
    ASSERT_NE(saved, old);
    for (int step = 1; step <= steps + 1; ++step) {
        SCOPED_TRACE("killed at step " + std::to_string(step));
        WriteWholeFile(config, old);
        SaveKilledAt(step, ConfigWrite);
        DataSaveRecoverAll();
        EXPECT_EQ(ReadWholeFile(config), step <= steps ? old : saved);
        int files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(data.user / "Trelmo"))
            files += entry.is_regular_file();
        EXPECT_EQ(files, 1) << "a temporary is left";
    }
}

// A closed terminal is a close request: the run's settings are saved.
TEST(PlayerFiles, HangUpSavesTheSettings)
{
    PlayerGame game;
    RunningProgram running = game.Start({"--nosound"});
    ASSERT_TRUE(ProgramAwaitText(running, game.Log(), "GL_EXTENSIONS: "));
    kill(running.pid, SIGHUP);
    EXPECT_EQ(ProgramFinish(running, 30).exitCode, 0);
    EXPECT_NE(ReadWholeFile(game.Config()).find("\nslot19="), std::string::npos) << ReadWholeFile(game.Config());
}

// SIGTERM while a large track loads: the game is gone within two seconds.
TEST(PlayerFiles, CloseRequestDuringALoadEndsTheGameSoon)
{
    PlayerGame game;
    // "ravorireve" with 4097 x 4097 flat samples in the per-user folder.
    std::string track = game.user + "/ravorireve";
    std::filesystem::create_directories(track);
    constexpr int Side = 4097;
    WriteWholeFile(track + "/terrain.hf", "11 2.0 0.0 1.0\n");
    std::vector<uint16_t> flat((size_t)Side * Side, 0);
    ASSERT_TRUE(PngWriteGray16((track + "/terrain.png").c_str(), flat.data(), Side, Side));
    WriteWholeFile(track + "/shadingx2.ppm",
                   "P6\n" + std::to_string(Side) + " " + std::to_string(Side) + "\n255\n" +
                       std::string((size_t)Side * Side * 3, '\x40'));
    RunningProgram running = game.Start({"--track", "ravorireve", "--nosound"});
    ASSERT_TRUE(ProgramAwaitText(running, game.Log(), "Loading track..."));
    auto asked = std::chrono::steady_clock::now();
    kill(running.pid, SIGTERM);
    int status = 0;
    while (waitpid(running.pid, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() - asked < std::chrono::seconds(60))
        usleep(10000);
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(2));
    ProgramFinish(running, 5);
}

// Start-up removes the temporaries and journals of writers that are gone,
// by their exact names; a running writer's, and every other file, stay.
TEST(PlayerFiles, StartUpClearsOnlyTheTemporariesOfGoneWriters)
{
    PlayerGame game;
    std::string gone = std::to_string(GonePid()), alive = std::to_string(getpid());
    std::string track = game.user + "/ravorireve";
    std::filesystem::create_directories(track);
    const std::vector<std::string> stale = {game.user + "/config." + gone + "-1.tmp",
                                            track + "/terrain.png." + gone + "-7.tmp",
                                            track + "/save." + gone + "-9.journal." + gone + "-8.tmp"};
    const std::vector<std::string> kept = {game.user + "/config." + alive + "-1.tmp",
                                           game.user + "/config.tmp",
                                           game.user + "/notes." + gone + ".tmp",
                                           game.user + "/notes." + gone + "-1.tmp.txt",
                                           track + "/save.journal",
                                           track + "/terrain.png.x" + gone + "-7.tmp"};
    for (const std::string& file : stale)
        WriteWholeFile(file, "half a save");
    for (const std::string& file : kept)
        WriteWholeFile(file, "the player's");
    RunningProgram running = game.Start({"--nosound"});
    ASSERT_TRUE(ProgramAwaitText(running, game.Log(), "GL_EXTENSIONS: "));
    kill(running.pid, SIGTERM);
    EXPECT_EQ(ProgramFinish(running, 30).exitCode, 0);
    for (const std::string& file : stale)
        EXPECT_FALSE(std::filesystem::exists(file)) << file;
    for (const std::string& file : kept)
        EXPECT_EQ(ReadWholeFile(file), "the player's") << file;
}
