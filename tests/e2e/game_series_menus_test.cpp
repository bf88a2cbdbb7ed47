// The Points Series and Playback Race screens as a player reaches them by
// keys: a series' standings, an event practised and one entered (only the
// entered one counts once the game ends in order), and the race recorded
// then listed and replayed in the next run.
#include "tests/e2e/game_window.h"

namespace {

// Menu items in a 640 x 480 window: 15 pixels a row.
bool Lit(const Picture& screen, int x, int y)
{
    const unsigned char* p = screen.At(x, y);
    return p[0] + p[1] + p[2] > 450;
}
bool Green(const Picture& screen, int x, int y)
{
    const unsigned char* p = screen.At(x, y);
    return p[1] > 150 && p[0] < 100 && p[2] < 100;
}
// Main menu item i, its box right of the label.
bool MainItemLit(const Picture& screen, int item) { return Lit(screen, 215, 60 + (int)(20.625 * item)); }
// The screens' items, each the row above its origin: Back's 3.125 rows
// down, a list's first row's 6.5; the standings' Enter Next Event's 4.5
// and Practice's 5.875.
constexpr int BackY = 39, FirstRowY = 90, EnterY = 60, PracticeY = 80;
bool FirstRowLit(const Picture& screen) { return Lit(screen, 600, FirstRowY); }
// The standings' next-event bar above 9.25 rows down: white on black.
int BarText(const Picture& screen)
{
    int white = 0;
    for (int y = 125; y < 138; ++y)
        for (int x = 40; x < 600; ++x)
            white += Lit(screen, x, y);
    return white;
}
// The table below it: text in its first rows.
int TableText(const Picture& screen)
{
    int white = 0;
    for (int y = 145; y < 250; ++y)
        for (int x = 40; x < 600; ++x)
            white += Lit(screen, x, y);
    return white;
}

// A race on show: sky across the top, no menu over it.
bool RaceSky(const Picture& screen) { return SkyShare(screen, 20) > 0.9; }

// The race clock of the rider's view in the newest line --print-orientation
// writes each frame it draws; NAN before the first.
double ViewTime(const RunningProgram& running)
{
    std::string err = ReadWholeFile(running.Err());
    size_t line = err.rfind("t=");
    double t = NAN;
    if (line != std::string::npos && sscanf(err.c_str() + line, "t=%lf", &t) != 1)
        t = NAN;
    return t;
}

// Waits until the race on show has run the given seconds of its clock.
bool AwaitRaceSeconds(const RunningProgram& running, double seconds)
{
    double from = NAN;
    return AwaitWithin(
        ProgramWaitSeconds,
        [&] {
            if (std::isnan(from))
                from = ViewTime(running);
            return ViewTime(running) >= from + seconds;
        },
        100000);
}

int Count(const std::string& text, const std::string& part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

} // namespace

TEST(GameSeriesMenus, AnEnteredEventCountsAndItsRecordingPlaysBackInTheNextRun)
{
    Game game;
    WriteWholeFile(game.Config(), "video_mode=Windowed\nxres=640\nyres=480\nrecord=Yes\n");
    std::string logName = game.data / "Trelmo/lastlog.txt";
    std::string standings = game.data / "Trelmo/trelmo_cup.series_standings";
    std::string recording = game.data / "Trelmo/demos/default.zqdemo";
    {
        RunningProgram running = game.Start({"--nosound", "--lock-fps", "30", "--print-orientation"});
        GameWindow window = GameWindowOpen(game, running);
        ASSERT_EQ(window.width, 640);
        auto keys = [&](const std::string& names) { GameWindowKeys(window, names); };
        auto await = [&](const std::string& name, auto shows) { return shows(GameWindowAwait(window, name, shows)); };
        auto toStandings = [&](const std::string& name) {
            ASSERT_TRUE(await(name + "_main", [](const Picture& s) { return MainItemLit(s, 0); }));
            keys("Down Down");
            ASSERT_TRUE(await(name + "_main_series", [](const Picture& s) { return MainItemLit(s, 2); }));
            keys("Return");
            ASSERT_TRUE(await(name + "_list", [](const Picture& s) { return Lit(s, 200, BackY); }));
            // Down passes the hidden Prev Page to the first series.
            keys("Down");
            ASSERT_TRUE(await(name + "_list_row", FirstRowLit));
            keys("Return");
            ASSERT_TRUE(await(name + "_standings", [](const Picture& s) {
                return Lit(s, 100, BackY) && !FirstRowLit(s) && BarText(s) > 100;
            }));
        };

        toStandings("series_first");
        Picture shown = GameWindowShot(window, "series_standings");
        EXPECT_GT(TableText(shown), 300);
        keys("Down Down");
        ASSERT_TRUE(await("series_practice", [](const Picture& s) { return Lit(s, 100, PracticeY); }));
        keys("Return");
        ASSERT_TRUE(ProgramAwaitText(running, logName, "texture memory used"));
        ExpectRaceView(GameWindowAwait(window, "series_practice_race", RaceSky));

        keys("Escape");
        toStandings("series_second");
        keys("Down");
        ASSERT_TRUE(await("series_enter", [](const Picture& s) { return Green(s, 100, EnterY); }));
        keys("Return");
        EXPECT_TRUE(
            AwaitWithin(ProgramWaitSeconds, [&] { return Count(ReadWholeFile(logName), "texture memory used") >= 2; }))
            << "the event's race start";
        EXPECT_EQ(Count(ReadWholeFile(logName), "texture memory used"), 2);
        // Some seconds of the event, then the close box.
        ExpectRaceView(GameWindowAwait(window, "series_event_race", RaceSky));
        EXPECT_TRUE(AwaitRaceSeconds(running, 3)) << "three seconds of the event";
        EXPECT_FALSE(std::filesystem::exists(standings)) << "nothing recorded before the event ends";
        kill(running.pid, SIGTERM);
        ProgramResult run = ProgramFinish(running);
        EXPECT_EQ(run.exitCode, 0) << run.err;
    }
    // Only the entered event: one line of the seven robots and the rider.
    std::string lines = ReadWholeFile(standings);
    EXPECT_EQ(Count(lines, "\n"), 1) << lines;
    EXPECT_EQ(Count(lines, " "), 8) << lines;
    std::string recorded = ReadWholeFile(recording);
    ASSERT_FALSE(recorded.empty());

    // The next run lists the recording as "default", before the shipped
    // demo, and replays it alone without recording over it.
    RunningProgram running = game.Start({"--nosound", "--lock-fps", "30", "--debug", "--print-orientation"});
    GameWindow window = GameWindowOpen(game, running);
    ASSERT_EQ(window.width, 640);
    auto keys = [&](const std::string& names) { GameWindowKeys(window, names); };
    auto await = [&](const std::string& name, auto shows) { return shows(GameWindowAwait(window, name, shows)); };
    ASSERT_TRUE(await("playback_main", [](const Picture& s) { return MainItemLit(s, 0); }));
    keys("Down");
    ASSERT_TRUE(await("playback_main_item", [](const Picture& s) { return MainItemLit(s, 1); }));
    keys("Return");
    ASSERT_TRUE(await("playback_back", [](const Picture& s) { return Lit(s, 200, BackY); }));
    keys("Down Down Down");
    ASSERT_TRUE(await("playback_list", FirstRowLit));
    keys("Return");
    ASSERT_TRUE(ProgramAwaitText(running, logName, "playback @demos/default.zqdemo: 8 riders"))
        << ReadWholeFile(logName);
    std::string log = ReadWholeFile(logName);
    size_t listed = log.find("] demos/default.zqdemo -> default\n");
    EXPECT_NE(listed, std::string::npos);
    size_t shipped = log.find("] demos/ravorireve.zqdemo -> ravorireve\n");
    EXPECT_TRUE(shipped != std::string::npos && shipped > listed);
    ExpectRaceView(GameWindowAwait(window, "playback_race", RaceSky));
    EXPECT_TRUE(AwaitRaceSeconds(running, 2)) << "two seconds of the playback";
    kill(running.pid, SIGTERM);
    ProgramResult run = ProgramFinish(running);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadWholeFile(recording), recorded) << "Playback Only records nothing";
    EXPECT_EQ(Count(ReadWholeFile(standings), "\n"), 1);
}
