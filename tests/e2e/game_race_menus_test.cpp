// The race menus as a player drives them with keys: New Race with its track
// chooser, Time Trial, Bike Setup with the bike chooser's two pages,
// Suspension and Gearing, Advanced Stability Setup; races started from New
// Race and a time trial from its screen. Every screen is kept as
// "e2e_race_menus_*.ppm" to look at.
#include "tests/e2e/game_window.h"

#include <memory>
#include <regex>

namespace {

// Menu screens in a 640 x 480 window: 15 pixels a row, an item whose
// origin lies r rows below the frame's top spans the row above it.
int RowMiddle(double r) { return (int)(15 * (r - 0.5)); }

int Brightness(const Picture& s, int x, int y)
{
    if (x < 0 || y < 0 || x >= s.width || y >= s.height)
        return 0;
    const unsigned char* p = s.At(x, y);
    return p[0] + p[1] + p[2];
}
// The selected item's light box.
// The selected item's light box, over the darkened title or a race alike.
bool Lit(const Picture& s, int x, int y) { return s.width > 0 && Brightness(s, x, y) > 500; }
// An unselected item's grey box over the darkened backdrop.
bool Boxed(const Picture& s, int x, int y) { return s.width > 0 && Brightness(s, x, y) > 110 && !Lit(s, x, y); }
// The green of "Start".
bool Green(const Picture& s, int x, int y)
{
    if (x < 0 || y < 0 || x >= s.width || y >= s.height)
        return false;
    const unsigned char* p = s.At(x, y);
    return p[1] > p[0] + 40 && p[1] > p[2] + 40;
}

// Places shared by the screens: the first item (2 rows under the title),
// the one under it, and the right column's first row.
const int FirstRow = RowMiddle(3.125), SecondRow = RowMiddle(4.5);
constexpr int LeftBox = 215, RightBox = 600;

bool MainMenuShown(const Picture& s) { return Lit(s, LeftBox, RowMiddle(4.5)) && !Lit(s, LeftBox, FirstRow); }
bool NewRaceShown(const Picture& s)
{
    return Lit(s, LeftBox, FirstRow) && Green(s, LeftBox, SecondRow) && Boxed(s, 500, FirstRow);
}
bool TimeTrialShown(const Picture& s)
{
    return Lit(s, LeftBox, FirstRow) && Green(s, LeftBox, SecondRow) && !Boxed(s, 500, FirstRow) &&
           Boxed(s, 500, RowMiddle(6.375));
}
// The chooser's rows 1.25 rows apart, "Next Page" 1.375 rows under the last.
int ChooserRow(int i) { return RowMiddle(6.5 + 1.25 * i); }
const int NextPageRow = RowMiddle(6.5 + 1.25 * 19 + 1.375);
// Opened on "Cancel", "Prev Page" below it and "Next Page" at the bottom.
bool ChooserShown(const Picture& s)
{
    return Lit(s, LeftBox, FirstRow) && !Green(s, LeftBox, SecondRow) && !Boxed(s, RightBox, FirstRow) &&
           Boxed(s, RightBox, RowMiddle(5.125)) && Boxed(s, RightBox, NextPageRow);
}
bool BikeSetupShown(const Picture& s)
{
    return Lit(s, LeftBox, FirstRow) && Boxed(s, RightBox, FirstRow) && Boxed(s, LeftBox, SecondRow) &&
           Boxed(s, RightBox, RowMiddle(7.25));
}
// A slider screen: "Back to Bike Setup Menu" and nothing beside it.
bool SliderScreenShown(const Picture& s)
{
    return Lit(s, LeftBox, FirstRow) && !Boxed(s, RightBox, FirstRow) && Boxed(s, RightBox, SecondRow);
}
// Grey read-out text over a slider bar's empty half, in pixels.
int ReadoutInk(const Picture& s, double r)
{
    int ink = 0;
    for (int y = RowMiddle(r) - 5; y <= RowMiddle(r) + 5; ++y)
        for (int x = 480; x < 600; ++x)
            ink += Brightness(s, x, y) > 200;
    return ink;
}

bool Configure(const Game& game, const std::string& config)
{
    if (!config.empty())
        WriteWholeFile(game.Config(), "video_mode=Windowed\nxres=640\nyres=480\n" + config);
    return true;
}

std::vector<std::string> Arguments(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), "--nosound");
    return arguments;
}

bool Recording(const std::vector<std::string>& arguments)
{
    return std::find(arguments.begin(), arguments.end(), "--record-video") != arguments.end();
}

// A game started on the title view with the main menu open; config lines
// are added to the windowed "@config". With --record-video its race's
// frames are read as they come.
struct MenuGame {
    Game game;
    std::string log = game.data / "Trelmo/lastlog.txt";
    bool configured;
    RunningProgram running;
    std::unique_ptr<FrameReader> frames;
    GameWindow window;
    explicit MenuGame(std::vector<std::string> arguments = {"--lock-fps", "30"}, const std::string& config = "")
        : configured(Configure(game, config)),
          running(game.Start(Arguments(arguments), Recording(arguments)))
    {
        if (running.outPipe >= 0)
            frames = std::make_unique<FrameReader>(running);
    }
    bool Open()
    {
        window = GameWindowOpen(game, running);
        return window.width == 640;
    }
    void Keys(const std::string& names) { GameWindowKeys(window, names); }
    template <typename Shows> bool Await(const std::string& name, Shows shows)
    {
        return shows(GameWindowAwait(window, "race_menus_" + name, shows));
    }
    int Count(const std::string& text) const
    {
        std::string all = ReadWholeFile(log);
        int n = 0;
        for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1))
            ++n;
        return n;
    }
    // 1 once the log holds the text count times.
    bool AwaitCount(const std::string& text, int count)
    {
        return AwaitWithin(ProgramWaitSeconds, [&] { return Count(text) >= count; });
    }
    // From the main menu to the Time Trial screen ("Track" under "Start"
    // tells it from New Race) and its Start; 0 when the screen never showed.
    bool TimeTrial(const std::string& name)
    {
        Keys("Down Down Down Return");
        if (!Await(name + "_open", TimeTrialShown))
            return false;
        Keys("Down Down");
        if (!Await(name, [](const Picture& s) { return Lit(s, 500, RowMiddle(6.375)); }))
            return false;
        Keys("Up Return");
        return true;
    }
    // The main menu, "Quit" and a key: the orderly end.
    void Quit()
    {
        Keys("Escape");
        ASSERT_TRUE(Await("menu_quit", MainMenuShown));
        QuitFromMainMenu();
    }
    void QuitFromMainMenu()
    {
        Keys("Down Down Down Down Down Down Down Down Return");
        ASSERT_TRUE(Await("exit", ExitScreenShown)) << "the exit screen, e2e_race_menus_exit.ppm";
        Keys("a");
        ProgramResult run = ProgramFinish(running);
        EXPECT_EQ(run.exitCode, 0);
    }
};

std::string Repeat(const std::string& key, int times)
{
    std::string keys;
    for (int i = 0; i < times; ++i)
        keys += (i ? " " : "") + key;
    return keys;
}

// A rider's view: sky bluer than it is red above lit ground, as
// ExpectRaceView asks, and not the progress screen's black.
bool RaceViewShown(const Picture& s)
{
    if (s.width == 0)
        return false;
    long red = 0, blue = 0, lit = 0, samples = 0;
    for (int x = 0; x < s.width; x += 8) {
        for (int y = 0; y < s.height / 4; y += 8) {
            red += s.At(x, y)[0];
            blue += s.At(x, y)[2];
        }
        for (int y = s.height / 2; y < s.height * 3 / 4; y += 8, ++samples)
            lit += Brightness(s, x, y) > 90;
    }
    return blue > red + red / 5 && lit > samples * 9 / 10;
}

constexpr const char* RaceStarted = "MB texture memory used";

} // namespace

TEST(GameRaceMenus, EveryRaceScreenIsReachedByKeys)
{
    MenuGame g;
    ASSERT_TRUE(g.Open());
    ASSERT_TRUE(g.Await("main", MainMenuShown));

    // Keys, then the screen they bring, kept under its name.
    struct Step {
        std::string keys;
        const char* shot;
        bool (*shows)(const Picture&);
    };
    const Step walk[] = {
        {"Return", "new_race", NewRaceShown},
        {"Down Down Return", "choose_track", ChooserShown},
        {"Return", "new_race_again", NewRaceShown},  // Cancel
        {"Return", "main_again", MainMenuShown},     // Back to Main Menu
        {"Down Down Down Return", "time_trial", TimeTrialShown},
        {"Return", "main_from_time_trial", MainMenuShown},
        {"Down Down Down Down Down Return", "bike_setup", BikeSetupShown},
        {"Down Down Down Return", "choose_bike_1", ChooserShown},
        // Twenty rows on the first page, then Next Page: 13 rows on the second.
        {Repeat("Down", 22) + " Return", "choose_bike_2",
         [](const Picture& s) {
             return Lit(s, RightBox, NextPageRow) && Boxed(s, RightBox, ChooserRow(12)) &&
                    !Boxed(s, RightBox, ChooserRow(13));
         }},
        // Up from Next Page lands on the thirteenth row, "rs50yz".
        {"Up", "choose_bike_last", [](const Picture& s) { return Lit(s, RightBox, ChooserRow(12)); }},
        {"Return", "bike_setup_after", BikeSetupShown},
        // Fork Spring Rate has its kg/mm beside the bar, Fork Compression none.
        {"Down Return", "suspension",
         [](const Picture& s) {
             return SliderScreenShown(s) && ReadoutInk(s, 3.125 + 3 * 1.375) > 20 && ReadoutInk(s, 4.5) == 0;
         }},
        {"Return", "bike_setup_from_suspension", BikeSetupShown},
        // "*" on Stability opens its own screen.
        {Repeat("Down", 10) + " asterisk", "stability", SliderScreenShown},
        {"Return", "bike_setup_from_stability", BikeSetupShown},
        {"Return", "main_from_bike_setup", MainMenuShown},
    };
    for (const Step& step : walk) {
        g.Keys(step.keys);
        ASSERT_TRUE(g.Await(step.shot, step.shows)) << step.shot;
    }
    g.QuitFromMainMenu();
    std::string config = "\n" + ReadWholeFile(g.game.Config());
    EXPECT_NE(config.find("\nbike=rs50yz\n"), std::string::npos) << config;
}

// With the bike the chooser left, New Race's laps set from 5 to 1 and
// Start: the riders on the gate, seen from the rider and from behind, and
// the robot beside the player's rider after "/togglespy".
TEST(GameRaceMenus, LapsOneRacesTheChosenBike)
{
    MenuGame g({"--lock-fps", "30", "--record-video"}, "bike=rs50yz\n");
    ASSERT_TRUE(g.Open());
    ASSERT_TRUE(g.Await("laps_main", MainMenuShown));
    g.Keys("Return");
    ASSERT_TRUE(g.Await("new_race_laps", NewRaceShown));
    ASSERT_EQ(g.Count(RaceStarted), 0);
    g.Keys(Repeat("Down", 6) + " Left Left Left Left " + Repeat("Up", 5) + " Return");
    ASSERT_TRUE(g.AwaitCount(RaceStarted, 1));
    Picture gate = GameWindowAwait(g.window, "race_menus_gate", RaceViewShown);
    ExpectRaceView(gate);
    // The chase camera shows the riders on the gate from behind.
    g.Keys("Tab");
    Picture chase = GameWindowAwait(g.window, "race_menus_gate_chase",
                                    [&](const Picture& s) { return PixelsChanged(gate, s, 0, 300, 640, 480) > 20000; });
    // Next Bike leaves the player's own rider only in spy mode: then the
    // position board's first line, the viewed rider's number, changes.
    auto number = [](const Picture& a, const Picture& b) { return PixelsChanged(a, b, 54, 366, 100, 382); };
    g.Keys("bracketright");
    ASSERT_TRUE(g.frames->AwaitInputShown()) << "frames after ']'";
    EXPECT_EQ(number(chase, GameWindowShot(g.window, "race_menus_gate_next")), 0);
    g.Keys("t");
    // The console's veil awaited before typing: a frame's keys after a
    // change of screen do not reach the new one.
    ASSERT_TRUE(g.Await("console", ConsoleShownOverRace));
    CommandOutput("xdotool type --window " + g.window.id + " --delay 100 /togglespy");
    g.Keys("Return Escape");
    ASSERT_TRUE(g.AwaitCount("Spy mode ON", 1));
    g.Keys("bracketright");
    Picture spied = GameWindowAwait(g.window, "race_menus_gate_spy",
                                    [&](const Picture& s) { return number(chase, s) > 30; });
    EXPECT_GT(number(chase, spied), 30);
    g.Quit();

    std::string config = "\n" + ReadWholeFile(g.game.Config());
    EXPECT_NE(config.find("\nlaps=1.000000\n"), std::string::npos) << config;
}

// A robot alone at the gates, set from the menu, races one lap; with
// --warp the race takes seconds, and once he is home "results.txt" lists
// him. What the file holds for a field is checked in-process.
TEST(GameRaceMenus, ARobotChosenInTheMenuRacesOneLap)
{
    MenuGame g(std::vector<std::string>{"--warp"});
    ASSERT_TRUE(g.Open());
    ASSERT_TRUE(g.Await("robots_main", MainMenuShown));
    g.Keys("Return");
    ASSERT_TRUE(g.Await("robots_new_race", NewRaceShown));
    // A robot at gate 19 alone: 18, 21, 22 and 23 from Robot (through
    // Human) to Empty, 20 from Human to Empty; then Laps 5 to 1.
    g.Keys(Repeat("Down", 24) + " Left Left Down Down Left Down Left Left Down Left Left Down Left Left " +
           Repeat("Up", 23) + " Left Left Left Left " + Repeat("Up", 5));
    // "Start" selected: its green brightens.
    ASSERT_TRUE(g.Await("robots_lineup",
                        [](const Picture& s) { return Green(s, LeftBox, SecondRow) && s.At(LeftBox, SecondRow)[1] > 180; }));
    g.Keys("Return");
    ASSERT_TRUE(g.AwaitCount(RaceStarted, 1));
    ASSERT_TRUE(g.Await("robots_race", RaceViewShown));

    std::string results = g.game.data / "Trelmo/results.txt";
    AwaitWithin(ProgramWaitSeconds, [&] { return !ReadWholeFile(results).empty(); });
    GameWindowShot(g.window, "race_menus_robots_finish");
    std::string text = ReadWholeFile(results);
    ASSERT_FALSE(text.empty()) << "no results.txt: the robot did not finish";
    std::smatch head;
    ASSERT_TRUE(std::regex_search(text, head,
                                  std::regex("^Time=0\\.00\\|Laps=1\\|Track=ravorireve\\|Date=[0-9]+\r\n"
                                             " No\\. \\|         Bike \\| Laps \\| Total Time \\| BLap \\|  Best Time\r\n")))
        << text;
    // His row, one lap, then his crossings.
    std::regex row("^ *[0-9]+ \\| +[^ |]+ \\| +1 \\| +[0-9]+:[0-9]{2}\\.[0-9]{3} \\| +[0-9]+ \\| +[0-9]+:[0-9]{2}\\.[0-9]{3}\r$");
    std::istringstream lines(text.substr((size_t)head.length(0)));
    std::string line;
    int rows = 0;
    while (std::getline(lines, line) && std::regex_match(line, row))
        ++rows;
    EXPECT_EQ(rows, 1) << text;
    EXPECT_EQ(line, "\r") << "the crossings follow the rows";
    int blocks = 0;
    while (std::getline(lines, line))
        blocks += std::regex_match(line, std::regex("^[0-9]+\r$"));
    EXPECT_EQ(blocks, rows) << text;
    g.Quit();
}

namespace {

// The rider camera's eye positions so far: game time and place.
struct EyeAt {
    double t, x, y, z;
};
std::vector<EyeAt> EyePositions(const RunningProgram& running)
{
    std::vector<EyeAt> eyes;
    std::istringstream in(ReadWholeFile(running.Err()));
    std::string text;
    EyeAt e{};
    while (std::getline(in, text))
        if (sscanf(text.c_str(), "t=%lf p0=%lf p1=%lf p2=%lf", &e.t, &e.x, &e.y, &e.z) == 4)
            eyes.push_back(e);
    return eyes;
}

// Its output read every tenth of a second: it grows by a line a frame.
constexpr int EyePollMicroseconds = 100000;

// Waits until an eye the game printed passes the check, or the game has run
// the given seconds past from (game time), polling its output.
template <class Check>
bool AwaitEye(const RunningProgram& running, double from, double seconds, Check check)
{
    bool passed = false;
    AwaitWithin(
        ProgramWaitSeconds,
        [&] {
            std::vector<EyeAt> eyes = EyePositions(running);
            passed = std::any_of(eyes.begin(), eyes.end(), [&](const EyeAt& e) { return e.t >= from && check(e); });
            return passed || (!eyes.empty() && eyes.back().t >= from + seconds);
        },
        EyePollMicroseconds);
    return passed;
}

bool AwaitGameTime(const RunningProgram& running, double from, double seconds)
{
    return AwaitEye(running, from, seconds, [&](const EyeAt& e) { return e.t >= from + seconds; });
}

// Waits until the eye has kept its place within a hundredth of a foot over
// the last second of the game's time.
bool AwaitEyeStill(const RunningProgram& running)
{
    return AwaitWithin(
        ProgramWaitSeconds,
        [&] {
            std::vector<EyeAt> eyes = EyePositions(running);
            if (eyes.empty() || eyes.back().t - eyes.front().t < 1)
                return false;
            const EyeAt& last = eyes.back();
            for (auto e = eyes.rbegin(); e != eyes.rend() && e->t >= last.t - 1; ++e)
                if (std::hypot(e->x - last.x, e->y - last.y, e->z - last.z) > 0.01)
                    return false;
            return true;
        },
        EyePollMicroseconds);
}

// Waits until the game has drawn frames after keys sent before the call,
// by its eye's lines: the one being drawn may have missed them, the next
// has taken them, and the one after that is drawn once it is shown.
bool AwaitKeysShown(const RunningProgram& running)
{
    size_t drawn = EyePositions(running).size();
    return AwaitWithin(
        ProgramWaitSeconds, [&] { return EyePositions(running).size() >= drawn + 3; }, EyePollMicroseconds);
}

} // namespace

// The Time Trial screen starts a time trial: the rider alone, the gate
// dropped long before the clock's 38400 ticks, so he rides away at once.
TEST(GameRaceMenus, TheTimeTrialRidesAlone)
{
    MenuGame g(std::vector<std::string>{"--print-orientation"});
    ASSERT_TRUE(g.Open());
    ASSERT_TRUE(g.Await("trial_main", MainMenuShown));
    ASSERT_TRUE(g.TimeTrial("trial_screen"));
    ASSERT_TRUE(g.AwaitCount(RaceStarted, 1));
    ExpectRaceView(GameWindowAwait(g.window, "race_menus_trial", RaceViewShown));
    // Once the placed bike has settled, "]" finds no other rider to follow.
    ASSERT_TRUE(AwaitEyeStill(g.running)) << "the rider's eye never came to rest";
    Picture alone = GameWindowShot(g.window, "race_menus_trial");
    constexpr int Still = 640 * 360 / 50;
    g.Keys("bracketright");
    ASSERT_TRUE(AwaitKeysShown(g.running)) << "frames drawn after ']'";
    Picture same = GameWindowShot(g.window, "race_menus_trial_next_rider");
    EXPECT_LT(PixelsChanged(alone, same, 0, 0, 640, 360), Still);
    // Throttle: the rider is away at once.
    CommandOutput("xdotool keydown --window " + g.window.id + " x");
    Picture away = GameWindowAwait(g.window, "race_menus_trial_away", [&](const Picture& s) {
        return PixelsChanged(same, s, 0, 0, 640, 360) > 640 * 360 / 10;
    });
    CommandOutput("xdotool keyup --window " + g.window.id + " x");
    EXPECT_GT(PixelsChanged(same, away, 0, 0, 640, 360), 640 * 360 / 10);
    g.Quit();
}

// A time trial on the flat test track, ridden at full throttle off the
// field's north edge, then seen from the chase camera: below the sky's
// sides only the sky's floor shows, not what the rider's view left there
// (his bike's front).
TEST(GameRaceMenus, OffTheFieldTheChaseViewShowsOnlyTheScene)
{
    MenuGame g({"--lock-fps", "30", "--print-orientation"}, "track=testflat\n");
    ASSERT_TRUE(g.Open());
    ASSERT_TRUE(g.Await("off_field_main", MainMenuShown));
    ASSERT_TRUE(g.TimeTrial("off_field_trial"));
    ASSERT_TRUE(g.AwaitCount(RaceStarted, 1));
    // The rider's view prints its eye each frame: once it draws, ride
    // until it is 20 ft beyond an edge of the 512-ft field.
    ASSERT_TRUE(ProgramAwaitText(g.running, g.running.Err(), "t="));
    CommandOutput("xdotool mousemove --window " + g.window.id + " 600 400 keydown --window " + g.window.id + " x");
    auto beyond = [&] {
        std::string err = ReadWholeFile(g.running.Err());
        size_t line = err.rfind("t=");
        float x = 0, z = 0;
        if (line == std::string::npos || sscanf(err.c_str() + line, "t=%*f p0=%f p1=%*f p2=%f", &x, &z) != 2)
            return false;
        return std::min(x, z) < -20 || std::max(x, z) > 532;
    };
    ASSERT_TRUE(AwaitWithin(ProgramWaitSeconds, beyond)) << "the rider never left the field";
    Picture rider = GameWindowShot(g.window, "off_field_rider_view");
    g.Keys("Tab");
    // The chase camera shows the whole bike in the middle, where the
    // rider's view has only sky.
    Picture chase = GameWindowAwait(g.window, "off_field_chase", [&](const Picture& s) {
        return PixelsChanged(rider, s, 280, 200, 360, 340) > 500;
    });
    CommandOutput("xdotool keyup --window " + g.window.id + " x");
    // Where the front was, one even floor, like a place beside it clear of
    // the bike and the HUD.
    const unsigned char* floor = chase.At(200, 440);
    int uneven = 0;
    for (int y = 400; y < 470; ++y)
        for (int x = 240; x < 400; ++x) {
            const unsigned char* p = chase.At(x, y);
            uneven += std::abs(p[0] - floor[0]) + std::abs(p[1] - floor[1]) + std::abs(p[2] - floor[2]) > 24;
        }
    EXPECT_LT(uneven, 160 * 70 / 50) << "the floor under the chase camera";
    g.Quit();
}


// The time trial's rider holds the throttle off the start and goes on
// straight: the ground rises into the bank before the field's edge and the
// rider never leaves the field. A shot of him in the bank is kept
// ("e2e_race_menus_field_bank.ppm"). That the way back down is rideable is
// shown in-process, where the steering can be the same every run.
TEST(GameRaceMenus, AFullThrottleRiderStaysInTheField)
{
    MenuGame g(std::vector<std::string>{"--lock-fps", "30", "--print-orientation"});
    ASSERT_TRUE(g.Open());
    ASSERT_TRUE(g.Await("field_main", MainMenuShown));
    ASSERT_TRUE(g.TimeTrial("field_trial"));
    ASSERT_TRUE(g.AwaitCount(RaceStarted, 1));
    ASSERT_TRUE(g.Await("field_start", RaceViewShown));
    ASSERT_TRUE(AwaitGameTime(g.running, 0, 1));

    auto edge = [](const EyeAt& e) { return std::min({e.x, 1024 - e.x, e.z, 1024 - e.z}); };
    std::string window = " --window " + g.window.id;
    double start = EyePositions(g.running).back().t;
    CommandOutput("xdotool keydown" + window + " x");
    // Into the bank, which rises from 110 ft out, and on up it a while.
    bool banked = AwaitEye(g.running, start, 30, [&](const EyeAt& e) { return edge(e) < 110; });
    double reached = EyePositions(g.running).back().t;
    EXPECT_TRUE(banked) << "still " << edge(EyePositions(g.running).back()) << " ft from the edge";
    ASSERT_TRUE(AwaitGameTime(g.running, reached, 4));
    GameWindowShot(g.window, "race_menus_field_bank");
    CommandOutput("xdotool keyup" + window + " x");
    std::vector<EyeAt> eyes = EyePositions(g.running);
    g.Quit();

    // The eye is the rider's head: a crash at the bank's rim can fling it
    // a little over the edge (0.08 ft seen once) while the bike stays in.
    constexpr double HeadReach = 3;
    for (const EyeAt& e : eyes) {
        ASSERT_GT(edge(e), -HeadReach) << "at " << e.t << " s: " << e.x << ", " << e.z;
    }
}
