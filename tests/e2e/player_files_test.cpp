// The player's files against kills and hang-ups: "@config" saved by a
// commit killed at each of its steps, saved on SIGHUP as on SIGTERM and
// on a close request at any stage of a race start, and the temporaries of
// a gone writer cleared at start-up while everything else stays.
#include "media/image.h"
#include "tests/e2e/program_run.h"
#include "tests/support/generated_data.h"
#include "tests/support/save_kill.h"
#include "tests/support/temp_dir.h"
#include "ui/config_file.h"

#include <sys/wait.h>

#include <filesystem>
#include <map>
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
    RunningProgram Start(const std::vector<std::string>& arguments, const char* program = "trelmo",
                         std::map<std::string, std::string> environment = {}) const
    {
        environment["XDG_DATA_HOME"] = data.path.string();
        environment["XDG_RUNTIME_DIR"] = runtime.path.string();
        return ProgramStart(BuiltProgram(program), arguments, WithWindow(environment));
    }
    // Written by the shutdown: the settings as read, and the rest.
    bool ConfigSaved() const
    {
        std::string config = ReadWholeFile(Config());
        return config.find("xres=640\n") != std::string::npos && config.find("\nslot19=") != std::string::npos;
    }
};

// "ravorireve" with 4097 x 4097 flat samples in the per-user folder: a
// terrain that loads, and takes a while.
void BigTrackWrite(const PlayerGame& game)
{
    std::string track = game.user + "/ravorireve";
    std::filesystem::create_directories(track);
    constexpr int Side = 4097;
    WriteWholeFile(track + "/terrain.hf", "11 2.0 0.0 1.0\n");
    std::vector<uint16_t> flat((size_t)Side * Side, 0);
    ASSERT_TRUE(PngWriteGray16((track + "/terrain.png").c_str(), flat.data(), Side, Side));
    std::string size = std::to_string(Side) + " " + std::to_string(Side) + "\n255\n";
    WriteWholeFile(track + "/shadingx2.ppm", "P6\n" + size + std::string((size_t)Side * Side * 3, '\x40'));
    WriteWholeFile(track + "/shadows.pgm", "P5\n" + size + std::string((size_t)Side * Side, '\0'));
}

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
    EXPECT_EQ(ProgramFinish(running).exitCode, 0);
    EXPECT_NE(ReadWholeFile(game.Config()).find("\nslot19="), std::string::npos) << ReadWholeFile(game.Config());
}

// SIGTERM while a race starts: the load stops at its next stage, the
// settings are saved and the game ends as closed.
TEST(PlayerFiles, CloseRequestDuringARaceStartSavesTheSettings)
{
    struct Case {
        const char* name;
        bool bigTrack;
        const char* closedAt;
        const char* stopped;  // the log line of the step it stopped, if any
    };
    const Case cases[] = {
        {"a large track loading", true, "Loading track...", "Track load stopped by a close request"},
        {"the bikes loading", false, "Loading bikes...", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerGame game;
        if (c.bigTrack)
            BigTrackWrite(game);
        RunningProgram running = game.Start({"--track", "ravorireve", "--nosound"});
        ASSERT_TRUE(ProgramAwaitText(running, game.Log(), c.closedAt));
        kill(running.pid, SIGTERM);
        EXPECT_EQ(ProgramFinish(running).exitCode, 0);
        EXPECT_TRUE(game.ConfigSaved()) << ReadWholeFile(game.Config());
        std::string log = ReadWholeFile(game.Log());
        if (c.stopped) {
            EXPECT_NE(log.find(c.stopped), std::string::npos) << log;
        }
        EXPECT_NE(log.find("Window shutdown complete"), std::string::npos) << log;
    }
}

// The close request raised in the game itself just before each look start-
// up and the start-up race make at it, one run each, until a run ticks with
// none raised: each stops where it was raised, saves and exits cleanly.
TEST(PlayerFiles, CloseAtEachStageOfAStartUpRaceSavesTheSettings)
{
    std::string archive = ReadWholeFile(BuiltProgram("zzzz.qrb"));
    bool trackStopped = false, raceStopped = false;
    int look = 1;
    for (; look <= 100; ++look) {
        SCOPED_TRACE("closed at look " + std::to_string(look));
        PlayerGame game;
        RunningProgram running =
            game.Start({"--track", "ravorireve", "--nosound"}, "trelmo_fixture_game",
                       {{"TRELMO_TEST_DATA_DIGEST", IdentityOf(archive)},
                        {"ZQ_HOME", TRELMO_BINARY_DIR "/bin"},
                        {"TRELMO_TEST_CLOSE_AT_LOOK", std::to_string(look)}});
        bool ticking = ProgramAwaitText(running, running.Err(), "ticking\n");
        if (ReadWholeFile(running.Err()).find("close raised") == std::string::npos) {
            ASSERT_TRUE(ticking) << ReadWholeFile(running.Err());
            kill(running.pid, SIGTERM);
            EXPECT_EQ(ProgramFinish(running).exitCode, 0);
            break;
        }
        ProgramResult run = ProgramFinish(running);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err.find("close look " + std::to_string(look + 1) + "\n"), std::string::npos) << run.err;
        EXPECT_TRUE(game.ConfigSaved()) << ReadWholeFile(game.Config());
        std::string log = ReadWholeFile(game.Log());
        trackStopped |= log.find("Track load stopped by a close request") != std::string::npos;
        raceStopped |= log.find("Race start stopped by a close request") != std::string::npos;
    }
    EXPECT_LE(look, 100) << "every run raised the request";
    EXPECT_TRUE(trackStopped);
    EXPECT_TRUE(raceStopped);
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
    EXPECT_EQ(ProgramFinish(running).exitCode, 0);
    for (const std::string& file : stale)
        EXPECT_FALSE(std::filesystem::exists(file)) << file;
    for (const std::string& file : kept)
        EXPECT_EQ(ReadWholeFile(file), "the player's") << file;
}
