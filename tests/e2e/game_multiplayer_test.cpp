// The whole game online as a player reaches it: the Multiplayer screen
// from the main menu, an address typed and Connect, the rider table while
// racing and a chat line from the console, against a race server of the
// test's own on 127.0.0.1.
#include "tests/e2e/online_server.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// 15 pixels a row in a 640 x 480 window: the screen's items from 1.125
// rows down, the title, two rows, then 1.375 rows apart; the "Server"
// field is the fourth (rows 94 to 108), its value box right of a label of
// 90 pixels. Selected, the field shows its grey cursor block at the start.
bool ServerFieldSelected(const Picture& screen)
{
    auto grey = [&](int x, int y, int level) {
        const unsigned char* p = screen.At(x, y);
        return std::abs(p[0] - level) < 12 && std::abs(p[1] - level) < 12 && std::abs(p[2] - level) < 12;
    };
    for (int y = 96; y < 106; ++y)
        for (int x = 93; x < 98; ++x)
            if (!grey(x, y, 128))
                return false;
    return grey(400, 100, 51);  // the field's box
}

// The address typed into the field.
bool AddressShown(const Picture& screen)
{
    int ink = 0;
    for (int y = 96; y < 106; ++y)
        for (int x = 100; x < 300; ++x)
            ink += screen.At(x, y)[0] > 150;
    return ink > 30;  // a dozen characters make some hundred
}

// The rider table half a row under the field: its heads (rows 116 to 131),
// then slot 3 (the own rider) and slot 5, white on the darkened race.
bool RiderTableShown(const Picture& screen)
{
    auto white = [&](int y0, int y1) {
        int ink = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < 600; ++x) {
                const unsigned char* p = screen.At(x, y);
                ink += p[0] > 200 && p[1] > 200 && p[2] > 200;
            }
        return ink;
    };
    return white(118, 129) > 40 && white(133, 144) > 20 && white(148, 159) > 20 && white(163, 174) == 0;
}

// The main menu just opened over the race: its first item lit, the second
// not (the race's sky is bright at both places).
bool MainMenuOverRace(const Picture& screen) { return MainMenuItemLit(screen, 0) && !MainMenuItemLit(screen, 1); }

} // namespace

// The Multiplayer screen from the main menu, the server's address typed
// and Connect; the server takes the game into its race, where the screen
// lists both riders with their pings; then a chat line from the console.
TEST(GameMultiplayer, ConnectFromTheMenuRideAndChat)
{
    ServerTrack track;
    ASSERT_EQ(track.digest.size(), 20u) << "the track loads in the test";
    OnlineServer server(track.digest);
    server.ackReliables = true;
    server.remotePing = 9;
    float h = track.first.heading;
    server.remote = track.StateAt(track.first.x - 25.0f * std::sin(h), track.first.z - 25.0f * std::cos(h), h);
    const std::string address = server.udp.Address();

    Game game;
    WriteWholeFile(game.Config(), "video_mode=Windowed\nxres=640\nyres=480\nserver_name=\n");
    RunningProgram running = game.Start({"--nosound", "--lock-fps", "30"});
    GameWindow window = GameWindowOpen(game, running);
    ASSERT_EQ(window.width, 640);
    auto keys = [&](const std::string& names) { GameWindowKeys(window, names); };
    auto await = [&](const std::string& name, auto shows) {
        return shows(GameWindowAwait(window, "multiplayer_" + name, shows));
    };
    auto type = [&](const std::string& text) {
        CommandOutput("xdotool mousemove --window " + window.id + " 600 400 type --window " + window.id +
                      " --delay 100 '" + text + "'");
    };

    // Main menu, its fifth item, then down to the field.
    ASSERT_TRUE(await("main", [](const Picture& s) { return MainMenuItemLit(s, 0); }));
    keys("Down Down Down Down Return");
    ASSERT_TRUE(await("screen", [](const Picture& s) { return !MainMenuItemLit(s, 4); })) << "the Multiplayer screen";
    keys("Down Down Down");
    ASSERT_TRUE(ServerFieldSelected(GameWindowAwait(window, "multiplayer", ServerFieldSelected)));
    type(address);
    EXPECT_TRUE(AddressShown(GameWindowAwait(window, "multiplayer_address", AddressShown)));
    keys("Up Up Return");
    ASSERT_TRUE(server.Until(ProgramWaitSeconds, [&] { return server.racing; })) << game.Log();
    EXPECT_EQ(server.udp.received[0].bytes[0], NetTypeHello) << "the hello first";

    {
        OnlineServerPoller poller(server);
        // Each screen awaited before the keys meant for it: the rest of
        // the frame's keys after a change of screen do not reach the new
        // one, and a loaded machine draws seldom.
        keys("Escape");
        ASSERT_TRUE(await("race_menu", MainMenuOverRace)) << "the main menu over the race";
        keys("Down Down Down Down Return");
        EXPECT_TRUE(RiderTableShown(GameWindowAwait(window, "multiplayer_riders", RiderTableShown)));
        keys("Escape");
        ASSERT_TRUE(await("race", [](const Picture& s) { return !RiderTableShown(s) && !ConsoleShownOverRace(s); }))
            << "the rider table closed";
        // The Chat key opens the console; the line goes to the server.
        keys("t");
        ASSERT_TRUE(await("console", ConsoleShownOverRace)) << "the console";
        type("hello");
        keys("Return");
    }
    auto chatCame = [&] {
        for (const ScriptedDatagram& d : server.udp.OfType(NetTypeReliable))
            if (d.bytes.size() == 19 && d.bytes[13] == NetMsgChat &&
                std::string(d.bytes.begin() + 14, d.bytes.end()) == "hello")
                return true;
        return false;
    };
    EXPECT_TRUE(server.Until(ProgramWaitSeconds, chatCame)) << "no chat";

    // Quit from the main menu; the address is kept with its history.
    keys("Escape");
    ASSERT_TRUE(await("console_closed", [](const Picture& s) { return !ConsoleShownOverRace(s); })) << "the console closed";
    keys("Escape");
    ASSERT_TRUE(await("quit_menu", MainMenuOverRace)) << "the main menu";
    keys("Down Down Down Down Down Down Down Down Return");
    ASSERT_TRUE(await("exit", ExitScreenShown));
    keys("a");
    ProgramResult run = ProgramFinish(running);
    EXPECT_EQ(run.exitCode, 0);
    std::string config = "\n" + ReadWholeFile(game.Config());
    EXPECT_NE(config.find("\nserver_name=" + address + "\n"), std::string::npos) << config;
    EXPECT_NE(config.find("\nserver_name_hist00=" + address + "\n"), std::string::npos) << config;
}
