// The whole game as a player runs it: options, the window, the first frame.
// Later steps of the game extend these runs.
#include "tests/e2e/program_run.h"
#include "tests/support/temp_dir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The generated data with a fresh per-user folder; a windowed 640 x 480
// "@config" unless a test writes its own.
struct Game {
    TempDir data, runtime;
    Game()
    {
        std::filesystem::create_directories(data / "Trelmo");
        WriteWholeFile(Config(), "video_mode=Windowed\nxres=640\nyres=480\n");
    }
    std::string Config() const { return data / "Trelmo/config"; }
    std::string Log() const { return ReadWholeFile(data / "Trelmo/lastlog.txt"); }
    std::map<std::string, std::string> Environment() const
    {
        return {{"XDG_DATA_HOME", data.path.string()}, {"XDG_RUNTIME_DIR", runtime.path.string()}};
    }
    ProgramResult Run(const std::vector<std::string>& arguments) const
    {
        return RunProgram(BuiltProgram("trelmo"), arguments, WithWindow(Environment()));
    }
    // As on a machine with no display at all. SDL would fall back to its
    // off-screen driver, which makes a window of EGL's own: only X11 is
    // offered, as a desktop without a display server would have it.
    ProgramResult RunWithoutDisplay(const std::vector<std::string>& arguments) const
    {
        std::map<std::string, std::string> environment = Environment();
        environment["DISPLAY"] = "";
        environment["XAUTHORITY"] = "";
        environment["SDL_VIDEODRIVER"] = "x11";
        return RunProgram(BuiltProgram("trelmo"), arguments, WithWindow(environment));
    }
};

// The log line after the time stamp that begins with the text, or "".
std::string LogLine(const std::string& log, const std::string& start)
{
    size_t at = log.find("] " + start);
    if (at == std::string::npos)
        return "";
    at += 2;
    return log.substr(at, log.find('\n', at) - at);
}

} // namespace

TEST(Game, ABadCommandLineEndsBeforeAnyWindow)
{
    struct Case {
        std::vector<std::string> arguments;
        std::string err;
    };
    const Case cases[] = {
        {{"--erode", "abc"}, "Bad arg for --erode\n"},
        {{"--fugly=1"}, "bad option '--fugly=1'\n"},
        {{"one.zqdemo", "two.zqdemo"}, "Too many files!\n"},
        {{"--lock-fps", "0.5"}, "Bad arg for --lock-fps\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.err);
        Game game;
        ProgramResult run = game.RunWithoutDisplay(c.arguments);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(LogLine(game.Log(), "GL_VENDOR"), "");
    }
}

TEST(Game, WithoutADisplayTheWindowStepEndsWithOne)
{
    Game game;
    ProgramResult run = game.RunWithoutDisplay({"--nosound"});
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.exitCode, 1);
}

TEST(Game, StartUpRunsToItsEndInAWindow)
{
    Game game;
    ProgramResult run = game.Run({"--nosound"});
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exitCode, 0);
    std::string log = game.Log();
    EXPECT_NE(LogLine(log, "GL_VENDOR: "), "") << log;
    EXPECT_NE(LogLine(log, "GL_RENDERER: ").find("llvmpipe"), std::string::npos) << log;
    EXPECT_NE(LogLine(log, "GL_VERSION: "), "") << log;
    EXPECT_NE(LogLine(log, "GL_EXTENSIONS: ").find("GL_ARB_multitexture"), std::string::npos) << log;
    EXPECT_NE(log.find(" texture units\n"), std::string::npos) << log;
    // The window was the configured one, and the settings came back whole.
    std::string config = ReadWholeFile(game.Config());
    config = "\n" + config;
    EXPECT_NE(config.find("\nvideo_mode=Windowed\n"), std::string::npos) << config;
    EXPECT_NE(config.find("\nxres=640\nyres=480\n"), std::string::npos) << config;
}

// The capture file is a path as given, made even under --nosound; one that
// cannot be made records nothing and the game goes on.
TEST(Game, TheAudioCaptureFileIsOpenedAsGiven)
{
    Game game;
    std::string capture = game.runtime / "capture.raw";
    ProgramResult run = game.Run({"--nosound", "--record-audio", capture});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(std::filesystem::is_regular_file(capture));
    EXPECT_FALSE(std::filesystem::exists(game.data.path / "Trelmo" / capture.substr(1)));

    // Below a plain file nothing can be made.
    run = game.Run({"--record-audio=" + capture + "/under.raw"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(std::filesystem::is_regular_file(capture));
}
