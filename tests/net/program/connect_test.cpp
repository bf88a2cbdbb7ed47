// The whole program with --connect against the scripted server: it knocks
// at once, and a close request leaves the server with one disconnect.
#include "tests/e2e/program_run.h"
#include "tests/net/scripted_server.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Waits, bounded, until the server holds a datagram of the type.
int AwaitType(ScriptedServer& server, uint8_t type, double seconds)
{
    auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
        server.Drain();
        if (!server.OfType(type).empty())
            return 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return 0;
}

} // namespace

TEST(NetConnectProgram, KnocksAtOnceAndLeavesOnClose)
{
    ScriptedServer server;
    TempDir data, runtime;
    std::filesystem::create_directories(data / "Trelmo");
    WriteWholeFile(data / "Trelmo/config", "video_mode=Windowed\nxres=640\nyres=480\n");
    std::string log = data / "Trelmo/lastlog.txt";

    RunningProgram game = ProgramStart(BuiltProgram("trelmo"), {"--connect", server.Address(), "--nosound"},
                                       WithWindow({{"XDG_DATA_HOME", data.path.string()},
                                                   {"XDG_RUNTIME_DIR", runtime.path.string()}}));
    // The first tick runs once the window and its first frame are up.
    ASSERT_TRUE(ProgramAwaitText(game, log, "GL_EXTENSIONS: "));
    ASSERT_TRUE(AwaitType(server, 0, 1.0)) << "the hello within a second of the first frame";
    EXPECT_EQ(server.OfType(0)[0].bytes, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 15, 0, 0, 0}));

    kill(game.pid, SIGTERM);
    ProgramResult result = ProgramFinish(game);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    server.Drain();
    std::vector<ScriptedDatagram> leaving = server.OfType(15);
    ASSERT_EQ(leaving.size(), 1u);
    // No welcome came: no slot (160) and connection id 0.
    EXPECT_EQ(leaving[0].bytes, (std::vector<uint8_t>{15, 160, 0, 0, 0, 0, 0, 0, 0}));
}
