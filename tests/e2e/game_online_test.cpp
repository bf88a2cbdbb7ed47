// The whole game online against the tests' scripted server: it joins, rides
// the server's race with a rider of the server's in view, and leaves when
// the server says so.
#include "tests/e2e/online_server.h"

#include "track/timing_gates.h"

#include <filesystem>

namespace {

// The newest frame once it shows what is awaited, the server answering
// the game meanwhile; width 0 when none did in time.
template <typename Shows> Picture FrameAwait(OnlineServer& server, FrameReader& frames, Shows shows)
{
    OnlineServerPoller poller(server);
    return frames.Await(shows);
}

// A screen shot once it shows what is awaited, the server answering the
// game meanwhile.
template <typename Shows>
Picture ShotAwait(OnlineServer& server, const GameWindow& window, const std::string& name, Shows shows)
{
    OnlineServerPoller poller(server);
    return GameWindowAwait(window, name, shows);
}

// Rider 5 ahead, where the server's records put him: small beyond the gate
// in the middle of the picture.
int BikeAhead(const Picture& p) { return BikeGreen(p, 260, 380, 200, 300); }

} // namespace

TEST(GameOnline, JoinsRidesWithTheServersRiderAndLeavesWhenTold)
{
    ServerTrack track;
    ASSERT_EQ(track.digest.size(), 20u) << "the track loads in the test";
    // Rider 5 stands 25 ft ahead of the own start place, or far off to the side.
    float h = track.first.heading;
    Bytes ahead = track.StateAt(track.first.x - 25.0f * std::sin(h), track.first.z - 25.0f * std::cos(h), h);
    Bytes away = track.StateAt(track.first.x + 200.0f * std::cos(h), track.first.z - 200.0f * std::sin(h), h);

    OnlineServer server(track.digest);
    Game game;
    std::string log = game.data / "Trelmo/lastlog.txt";
    RunningProgram running = ProgramStart(
        BuiltProgram("trelmo"),
        {"--connect", server.udp.Address(), "--password", "secret", "--nosound", "--record-video"},
        WithWindow(game.Environment()), true);
    FrameReader frames(running);

    auto logHas = [&](const char* text) { return game.Log().find(text) != std::string::npos; };
    ASSERT_TRUE(server.Until(ProgramWaitSeconds, [&] { return server.racing; })) << game.Log();
    ASSERT_TRUE(server.Until(ProgramWaitSeconds, [&] { return logHas("3 laps"); })) << game.Log();
    for (const char* line : {"Contacting server", "Sending client info", "Sending track acknowledgment",
                             "Sending bike acknowledgment 5"})
        EXPECT_TRUE(logHas(line)) << line;

    server.remote = ahead;
    Picture inView = FrameAwait(server, frames, [](const Picture& p) { return BikeAhead(p) > 10; });
    ASSERT_EQ(inView.width, 640) << "rider 5 ahead, where the server's records put him";
    WriteWholeFile(std::string(TRELMO_BINARY_DIR) + "/e2e_online_ahead.ppm", VideoHeader(640, 480) + inView.pixels);
    int near = BikeAhead(inView);
    server.remote = away;
    Picture gone = FrameAwait(server, frames, [&](const Picture& p) { return BikeAhead(p) < near / 4; });
    ASSERT_EQ(gone.width, 640) << "rider 5 gone from ahead";
    WriteWholeFile(std::string(TRELMO_BINARY_DIR) + "/e2e_online_away.ppm", VideoHeader(640, 480) + gone.pixels);
    EXPECT_NE(inView.pixels, gone.pixels) << "the race runs";

    // The client's states: 60 bytes, race ticks 4 apart.
    EXPECT_TRUE(server.Until(ProgramWaitSeconds, [&] { return server.udp.OfType(11).size() > 50; }))
        << "the client's states";
    std::vector<uint32_t> ticks;
    for (const ScriptedDatagram& d : server.udp.OfType(11)) {
        ASSERT_EQ(d.bytes.size(), 60u);
        ticks.push_back(NetGetU32(&d.bytes[17]));
    }
    ASSERT_GT(ticks.size(), 50u);
    for (size_t i = 1; i < ticks.size(); ++i)
        EXPECT_EQ(ticks[i] - ticks[i - 1], 4u) << i;

    // The next race in warm-up: the line under the rider says so (drawn
    // after the video frame, so seen on the screen), and no state goes out.
    GameWindow window = GameWindowFind(running.pid);
    ASSERT_GT(window.width, 0);
    Picture racingShot = GameWindowShot(window, "online_racing");
    server.race = 2;
    server.place = 160;
    server.racing = false;
    server.udp.Send(RestartDg(2));
    ASSERT_TRUE(server.Until(ProgramWaitSeconds, [&] { return server.racing && !server.udp.OfType(14).empty(); }))
        << game.Log();
    ASSERT_EQ(racingShot.width, 640);
    Picture warmUp = ShotAwait(server, window, "online_warmup", [&](const Picture& s) {
        return PixelsChanged(s, racingShot, 150, 430, 490, 475) > 200 &&
               PixelsChanged(s, racingShot, 150, 100, 490, 160) < 50;
    });
    ASSERT_EQ(warmUp.width, 640);
    EXPECT_GT(PixelsChanged(warmUp, racingShot, 150, 430, 490, 475), 200) << "the warm-up line";
    EXPECT_LT(PixelsChanged(warmUp, racingShot, 150, 100, 490, 160), 50) << "the same sky from the same place";
    for (const ScriptedDatagram& d : server.udp.OfType(11))
        EXPECT_EQ(NetGetU32(&d.bytes[9]), 1u) << "no state is sent in warm-up";

    // Rider 5 rides the three laps while the own rider watches from the
    // warm-up: the results become final and are written.
    std::string results = game.data / "Trelmo/results.txt";
    ASSERT_FALSE(std::filesystem::exists(results));
    uint32_t crossings = (uint32_t)(2 * TimingGates.normalLapCount + TimingGates.firstLapCount);
    Bytes gates = Join({Le(2), Le(crossings)});
    for (uint32_t i = 0; i < crossings; ++i)
        gates = Join({gates, Le(5), Le(i), Le(100 + 25 * i)});
    server.udp.Send(ReliableDg(0, NetMsgGateTimes, gates));
    // Renamed into place whole.
    ASSERT_TRUE(server.Until(ProgramWaitSeconds, [&] { return std::filesystem::exists(results); })) << game.Log();
    std::string written = ReadWholeFile(results);
    EXPECT_NE(written.find("  55 | kx250f(2009) |    3 |"), std::string::npos) << written;
    EXPECT_EQ(written.find("  33 |"), std::string::npos) << "the watcher is not classified: " << written;
    // The board says so, and the watcher, who crossed nothing, has no
    // penalty line under it.
    Picture board = ShotAwait(server, window, "online_final_results",
                              [&](const Picture& s) { return PixelsChanged(s, warmUp, 0, 0, 180, 45) > 1000; });
    ASSERT_EQ(board.width, 640);
    EXPECT_GT(PixelsChanged(board, warmUp, 0, 0, 180, 45), 1000) << "the results board";
    int red = 0;
    for (int y = 45; y < 110; ++y)
        for (int x = 0; x < 320; ++x) {
            const unsigned char* p = board.At(x, y);
            red += p[0] > 150 && p[1] < 80 && p[2] < 80;
        }
    EXPECT_EQ(red, 0) << "a penalty line";

    // Told to go: the text shown, then a disconnect once a second until the
    // server's own disconnect, after which nothing more comes.
    server.udp.Send(Join({{16}, FromText("Server closing for the night")}));
    ASSERT_TRUE(server.Until(ProgramWaitSeconds, [&] { return server.udp.OfType(15).size() >= 3; }))
        << "three disconnects";
    EXPECT_TRUE(logHas("Server closing for the night"));
    std::vector<double> leftAt;
    for (size_t i = 0; i < server.udp.received.size(); ++i)
        if (server.udp.received[i].bytes == Join({{15}, {3, 0, 0, 0}, {0x78, 0x56, 0x34, 0x12}}))
            leftAt.push_back(server.wall[i]);
    ASSERT_EQ(leftAt.size(), server.udp.OfType(15).size());
    for (size_t i = 1; i < leftAt.size(); ++i) {
        EXPECT_GT(leftAt[i] - leftAt[i - 1], 0.7) << "once a second";
        EXPECT_LT(leftAt[i] - leftAt[i - 1], 3.0) << "once a second (a loaded machine draws slower)";
    }
    server.udp.Send({15});
    ASSERT_TRUE(server.Until(ProgramWaitSeconds, [&] { return logHas("Disconnected"); })) << game.Log();
    size_t after = server.udp.received.size();
    server.Until(1.5, [] { return false; });
    EXPECT_EQ(server.udp.received.size(), after) << "no datagram after the server's disconnect";

    kill(running.pid, SIGTERM);
    frames.Join();
    ProgramResult result = ProgramFinish(running);
    EXPECT_EQ(result.exitCode, 0) << result.err.substr(0, 2000);
}
