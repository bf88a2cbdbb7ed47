// The whole game online as a player reaches it: the Multiplayer screen
// from the main menu, an address typed and Connect, a chat line from the
// console, against a scripted server of the test's own on 127.0.0.1.
#include "tests/e2e/game_window.h"
#include "tests/net/scripted_server.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Reads the server until a datagram of the type has come, at most 30 s.
bool ServerAwait(ScriptedServer& server, uint8_t type, size_t count = 1)
{
    for (int tries = 0; tries < 300; ++tries, usleep(100000)) {
        server.Drain();
        if (server.OfType(type).size() >= count)
            return true;
    }
    return false;
}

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

} // namespace

TEST(GameMultiplayer, ConnectFromTheMenuAndChatFromTheConsole)
{
    ScriptedServer server;
    const std::string address = server.Address();
    Game game;
    WriteWholeFile(game.Config(), "video_mode=Windowed\nxres=640\nyres=480\nserver_name=\n");
    std::string logName = game.data / "Trelmo/lastlog.txt";
    RunningProgram running =
        ProgramStart(BuiltProgram("trelmo"), {"--nosound", "--lock-fps", "30"}, WithWindow(game.Environment()));
    ASSERT_TRUE(ProgramAwaitText(running, logName, "GL_EXTENSIONS: "));
    GameWindow window = GameWindowFind(running.pid);
    ASSERT_EQ(window.width, 640);
    auto keys = [&](const std::string& names) { GameWindowKeys(window, names); };
    auto type = [&](const std::string& text) {
        CommandOutput("xdotool mousemove --window " + window.id + " 600 400 type --window " + window.id +
                      " --delay 100 '" + text + "'");
    };

    // Main menu, its fifth item, then down to the field.
    keys("Down Down Down Down Return");
    usleep(500000);
    keys("Down Down Down");
    Picture screen = GameWindowAwait(window, "multiplayer", ServerFieldSelected);
    ASSERT_TRUE(ServerFieldSelected(screen));
    type(address);
    auto addressShown = [](const Picture& shot) {
        int ink = 0;
        for (int y = 96; y < 106; ++y)
            for (int x = 100; x < 300; ++x)
                ink += shot.At(x, y)[0] > 150;
        return ink > 30;  // a dozen characters make some hundred
    };
    EXPECT_TRUE(addressShown(GameWindowAwait(window, "multiplayer_address", addressShown)));
    keys("Up Up Return");
    ASSERT_TRUE(ServerAwait(server, 0)) << "no hello";
    EXPECT_EQ(server.OfType(0)[0].bytes[0], 0);

    // The Chat key opens the console; the line goes to the server.
    keys("t");
    usleep(500000);
    type("hello");
    keys("Return");
    ASSERT_TRUE(ServerAwait(server, 17)) << "no chat";
    std::vector<uint8_t> chat = server.OfType(17)[0].bytes;
    ASSERT_EQ(chat.size(), 19u);
    EXPECT_EQ(chat[13], 19);
    EXPECT_EQ(std::string(chat.begin() + 14, chat.end()), "hello");

    // Quit from the main menu; the address is kept with its history.
    keys("Escape");
    usleep(500000);
    keys("Escape");
    usleep(500000);
    keys("Down Down Down Down Down Down Down Down Return");
    usleep(500000);
    keys("a");
    ProgramResult run = ProgramFinish(running, 60);
    EXPECT_EQ(run.exitCode, 0);
    std::string config = "\n" + ReadWholeFile(game.Config());
    EXPECT_NE(config.find("\nserver_name=" + address + "\n"), std::string::npos) << config;
    EXPECT_NE(config.find("\nserver_name_hist00=" + address + "\n"), std::string::npos) << config;
}
