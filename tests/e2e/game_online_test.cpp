// The whole game online against the tests' scripted server: it joins, rides
// the server's race with a rider of the server's in view, and leaves when
// the server says so.
#include "tests/e2e/game_window.h"

#include "bike/bike.h"
#include "bike/bike_state.h"
#include "bike/game_values.h"
#include "game/race_lineup.h"
#include "game/race_start.h"
#include "net/net_wire.h"
#include "terrain/terrain.h"
#include "terrain/terrain_values.h"
#include "tests/net/scripted_server.h"
#include "tests/net/server_datagrams.h"
#include "track/track_load.h"

#include <atomic>

namespace {

using Clock = std::chrono::steady_clock;

// The track as the server has it: its digest, the own rider's start
// place, and packed states of a bike stood on its ground.
struct ServerTrack {
    GeneratedData data;
    Bytes digest;
    RaceStartPose first{};
    ServerTrack()
    {
        PhysicsLibraryInit();
        PhysicsWorld = dWorldCreate();
        ContactGroup = dJointGroupCreate(0);
        TrackName.folder = strdup("ravorireve");
        if (!TrackLoad())
            return;
        digest.assign(TrackDigest, TrackDigest + TrackDigestBytes);
        first = RaceStartPlace(0, ActiveTerrain->extent);
    }
    // A rider stood at (x, z) facing along heading.
    Bytes StateAt(float x, float z, float heading) const
    {
        Bike* bike = BikeCreate("kx250f(2009)", 5, "55", nullptr, nullptr, nullptr, nullptr);
        RaceBikePlace(bike, x, z, heading);
        uint8_t state[BikeStateBytes];
        BikeStatePack(bike, state);
        BikeDestroy(bike);
        dJointGroupEmpty(ContactGroup);
        return Bytes(state, state + BikeStateBytes);
    }
};

// The server's side of the conversation, answered as the client's
// datagrams come, and its race clock and rider 5's states once the race
// runs (every 4 ticks of its clock).
struct OnlineServer {
    ScriptedServer udp;
    const Bytes& digest;
    size_t handled = 0;
    std::vector<double> wall;  // seconds since the server began, per datagram handled
    Clock::time_point began = Clock::now();
    uint32_t race = 1;
    uint32_t place = 0;
    Clock::time_point raceFrom{};
    bool racing = false;
    uint32_t lastSentTick = 0;
    Bytes remote;  // rider 5's state
    explicit OnlineServer(const Bytes& d) : digest(d) {}

    uint32_t ServerTick() const
    {
        return 1000 + (uint32_t)(std::chrono::duration<double>(Clock::now() - raceFrom).count() * 128.0);
    }
    void Poll()
    {
        udp.Drain();
        for (; handled < udp.received.size(); ++handled) {
            wall.push_back(std::chrono::duration<double>(Clock::now() - began).count());
            const Bytes& in = udp.received[handled].bytes;
            switch (in.empty() ? 255 : in[0]) {
            case 0:
                udp.Send(WelcomeDg(3, 0x12345678, 6));
                break;
            case 3:
            case 14:
                // The second race's gate is long down: the slew is then at most
                // 1.125, and the goodbyes keep to about a second.
                udp.Send(TrackInfoDg(race, 0, 3, race == 1 ? 1300 : 0, digest, "ravorireve"));
                break;
            case 5:
                udp.Send(RiderDescDg(race, 5, "kx250f(2009)||||\n55\nFive"));
                break;
            case 7:
                udp.Send(RaceStartDg(race, place, "kx250f(2009)||||\n33\nMe"));
                break;
            case 9:
                if (!racing) {
                    raceFrom = Clock::now();
                    racing = true;
                }
                udp.Send(ClockDg(race, ServerTick(), 0));
                break;
            default:
                break;
            }
        }
        uint32_t tick = ServerTick();
        if (racing && !remote.empty() && tick >= lastSentTick + 4) {
            lastSentTick = tick;
            udp.Send(Join({StateDg(race, tick, 0, 1), StateRecord(5, 0, tick, remote)}));
        }
    }
    // Polls until the condition holds, at most seconds.
    template <typename Done> bool Until(double seconds, Done done)
    {
        auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < end) {
            Poll();
            if (done())
                return true;
            usleep(2000);
        }
        return false;
    }
};

Picture NewestPicture(FrameReader& frames)
{
    frames.AwaitMore(3);
    return PictureRead(frames.Newest());
}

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
    ASSERT_TRUE(server.Until(60, [&] { return server.racing; })) << game.Log();
    ASSERT_TRUE(server.Until(20, [&] { return logHas("3 laps"); })) << game.Log();
    for (const char* line : {"Contacting server", "Sending client info", "Sending track acknowledgment",
                             "Sending bike acknowledgment 5"})
        EXPECT_TRUE(logHas(line)) << line;

    server.remote = ahead;
    server.Until(3, [] { return false; });
    Picture inView = NewestPicture(frames);
    WriteWholeFile(std::string(TRELMO_BINARY_DIR) + "/e2e_online_ahead.ppm", frames.Newest());
    server.remote = away;
    server.Until(2, [] { return false; });
    Picture gone = NewestPicture(frames);
    WriteWholeFile(std::string(TRELMO_BINARY_DIR) + "/e2e_online_away.ppm", frames.Newest());
    ASSERT_EQ(inView.width, 640);
    ASSERT_EQ(gone.width, 640);
    EXPECT_NE(inView.pixels, gone.pixels) << "the race runs";
    // Rider 5 ahead, where the server's records put him: small beyond the
    // gate in the middle of the picture.
    int near = BikeGreen(inView, 260, 380, 200, 300), far = BikeGreen(gone, 260, 380, 200, 300);
    EXPECT_GT(near, 10) << "rider 5 ahead, where the server's records put him";
    EXPECT_LT(far, near / 4);

    // The client's states: 60 bytes, race ticks 4 apart.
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
    ASSERT_TRUE(server.Until(20, [&] { return server.racing && !server.udp.OfType(14).empty(); })) << game.Log();
    server.Until(2, [] { return false; });
    Picture warmUp = GameWindowShot(window, "online_warmup");
    ASSERT_EQ(warmUp.width, 640);
    ASSERT_EQ(racingShot.width, 640);
    EXPECT_GT(PixelsChanged(warmUp, racingShot, 150, 430, 490, 475), 200) << "the warm-up line";
    EXPECT_LT(PixelsChanged(warmUp, racingShot, 150, 100, 490, 160), 50) << "the same sky from the same place";
    for (const ScriptedDatagram& d : server.udp.OfType(11))
        EXPECT_EQ(NetGetU32(&d.bytes[9]), 1u) << "no state is sent in warm-up";

    // Told to go: the text shown, then a disconnect once a second until the
    // server's own disconnect, after which nothing more comes.
    server.udp.Send(Join({{16}, FromText("Server closing for the night")}));
    ASSERT_TRUE(server.Until(10, [&] { return server.udp.OfType(15).size() >= 3; }));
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
    ASSERT_TRUE(server.Until(10, [&] { return logHas("Disconnected"); }));
    size_t after = server.udp.received.size();
    server.Until(1.5, [] { return false; });
    EXPECT_EQ(server.udp.received.size(), after) << "no datagram after the server's disconnect";

    kill(running.pid, SIGTERM);
    frames.Join();
    ProgramResult result = ProgramFinish(running);
    EXPECT_EQ(result.exitCode, 0) << result.err.substr(0, 2000);
}
