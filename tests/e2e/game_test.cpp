// The whole game as a player runs it: options, the window, the title view,
// a race started from the command line, the menus, and the close. Later steps of the
// game extend these runs; the menu screens' runs are in files of their own
// (game_*_test.cpp) of this one program.
#include "tests/e2e/game_window.h"

#include "common/load_budget.h"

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

// The game stays on the title view until its window is closed, then shuts
// down in order and keeps the settings.
TEST(Game, TheTitleViewStaysUpUntilTheWindowIsClosed)
{
    Game game;
    RunningProgram running = game.Start({"--nosound", "--record-video"});
    GameWindow window = GameWindowOpen(game, running);
    ASSERT_EQ(game.Log().find("Deallocating bikes"), std::string::npos);
    ASSERT_EQ(window.width, 640);
    ASSERT_EQ(window.height, 480);

    // A few frames in, the main menu is open over the title picture; Escape
    // closes it.
    EXPECT_TRUE(MainMenuItemLit(GameWindowAwait(window, "title_menu", [](const Picture& s) {
        return MainMenuItemLit(s, 0);
    }), 0)) << "the main menu over the title, e2e_title_menu.ppm";
    GameWindowKeys(window, "Escape");
    ExpectTitleView(GameWindowAwait(window, "title_view", TitleShown));

    kill(running.pid, SIGTERM);
    ProgramResult run = ProgramFinish(running);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    // The title view records no video.
    EXPECT_EQ(run.out, "");

    std::string log = game.Log();
    EXPECT_NE(LogLine(log, "GL_RENDERER: ").find("llvmpipe"), std::string::npos) << log;
    EXPECT_NE(LogLine(log, "GL_EXTENSIONS: ").find("GL_ARB_multitexture"), std::string::npos) << log;
    size_t bikes = log.find("] Deallocating bikes\n");
    EXPECT_NE(bikes, std::string::npos) << log;
    EXPECT_NE(log.find("] Finished deallocating bikes\n", bikes), std::string::npos) << log;
    // The window was the configured one, and the settings came back whole.
    std::string config = "\n" + ReadWholeFile(game.Config());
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

// --track races at once, here with the main menu open over a robot (so
// nothing freezes): the race scene streams out as video frames, the frames
// change as the race runs, and a close ends it in order.
TEST(Game, ATrackOnTheCommandLineRacesAtOnceAndRecordsItsFrames)
{
    Game game;
    std::string logName = game.data / "Trelmo/lastlog.txt";
    RunningProgram running = ProgramStart(BuiltProgram("trelmo"),
                                          {"--track", "ravorireve", "--nosound", "--lock-fps", "32", "--record-video"},
                                          WithWindow(game.Environment()), true);
    ASSERT_GE(running.outPipe, 0);
    const std::string header = "P6\n640 480\n255\n";
    constexpr size_t FrameBytes = 640 * 480 * 3;
    constexpr int Frames = 200;
    std::string frame(header.size() + FrameBytes, '\0'), first, kept;
    int changed = 0;
    for (int n = 0; n < Frames; ++n) {
        ASSERT_TRUE(ProgramReadOut(running, frame.data(), frame.size(), ProgramWaitSeconds)) << "frame " << n;
        ASSERT_EQ(frame.compare(0, header.size(), header), 0) << "frame " << n;
        if (n == 0)
            first = frame;
        changed += n > 0 && frame != first;
        if (n == Frames / 2)
            kept = frame;
    }
    kill(running.pid, SIGTERM);
    ProgramDrainOut(running);
    ProgramResult run = ProgramFinish(running);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_GT(changed, Frames / 2);

    // The race scene, not the title: the picture is kept for a look.
    std::string shot = std::string(TRELMO_BINARY_DIR) + "/e2e_race_frame.ppm";
    WriteWholeFile(shot, kept);
    Picture picture = PictureRead(kept);
    ASSERT_EQ(picture.width, 640);
    ExpectRaceView(picture);

    // Race start frees the slots and reports the textures; the close frees
    // the race's bikes again.
    std::string log = game.Log();
    size_t start = log.find("] Deallocating bikes\n");
    ASSERT_NE(start, std::string::npos) << log;
    size_t textures = log.find(" MB texture memory used", start);
    ASSERT_NE(textures, std::string::npos) << log;
    size_t freed = log.find("] Deallocating bikes\n", textures);
    ASSERT_NE(freed, std::string::npos) << log;
    EXPECT_NE(log.find("] Finished deallocating bikes\n", freed), std::string::npos) << log;
}

namespace {

// The shipped demo as the test reads it: the riders' body positions at
// each tick from their frames (frame position plus rider offset), in feet
// of the track the header names.
struct DemoRead {
    int riders = 0;
    std::string frames;
    double extent = 0, minimum = 0;

    explicit DemoRead(const std::string& bytes)
    {
        sscanf(bytes.c_str(), "ZQ%*d %d", &riders);
        size_t at = 0;
        for (int line = 0; line < 2 + 2 * riders && at != std::string::npos; ++line)
            at = bytes.find('\n', at) + 1;
        frames = bytes.substr(at);
        // The field's extent and lowest height, as the frames quantise them.
        setenv("ZQ_HOME", TRELMO_BINARY_DIR "/bin", 1);
        DataNamesReset();
        DataFileHolder terrain(DataFileOpen("@ravorireve/terrain.hf", "rb"));
        int n = 0;
        float spacing = 0, low = 0, high = 0;
        if (terrain && DataFileScanf(terrain.get(), "%d %f %f %f", &n, &spacing, &low, &high) == 4) {
            extent = (double)(2 << n) * spacing;
            minimum = low;
        }
        unsetenv("ZQ_HOME");
        DataNamesReset();
    }
    int Ticks() const { return riders ? (int)(frames.size() / (39 * (size_t)riders)) : 0; }
    uint32_t Field(size_t at, int count) const
    {
        uint32_t n = 0;
        for (int i = 0; i < count; ++i)
            n |= (uint32_t)(unsigned char)frames[at + (size_t)i] << (8 * i);
        return n;
    }
    void RiderAt(int tick, int rider, double out[3]) const
    {
        size_t frame = ((size_t)tick * (size_t)riders + (size_t)rider) * 39;
        const double base[3] = {0, minimum, 0};
        for (int k = 0; k < 3; ++k)
            out[k] = base[k] + Field(frame + 3 * (size_t)k, 3) / 16777215.0 * extent +
                     Field(frame + 20 + 2 * (size_t)k, 2) / 65535.0 * 32.0 - 16.0;
    }
};

struct OrientationLine {
    double t;
    double eye[3];
    std::string text;
};

std::vector<OrientationLine> OrientationLines(const std::string& err)
{
    std::vector<OrientationLine> lines;
    std::istringstream in(err);
    std::string text;
    while (std::getline(in, text)) {
        OrientationLine line;
        line.text = text;
        if (sscanf(text.c_str(), "t=%lf p0=%lf p1=%lf p2=%lf", &line.t, &line.eye[0], &line.eye[1], &line.eye[2]) == 4)
            lines.push_back(line);
    }
    return lines;
}

// A demo named on the command line played back with video and the rider
// camera's lines, for so many frames, each kept; keys pressed on the game
// once the frames they are listed at have come.
ProgramResult DemoRun(const Game& game, const std::string& demo, int frames, std::vector<std::string>* pictures,
                      const std::map<int, std::string>& keys = {})
{
    RunningProgram running =
        game.Start({demo, "--nosound", "--lock-fps", "32", "--record-video", "--print-orientation"}, true);
    const std::string header = "P6\n640 480\n255\n";
    std::string frame(header.size() + 640 * 480 * 3, '\0');
    GameWindow window;
    for (int n = 0; n < frames && ProgramReadOut(running, frame.data(), frame.size(), ProgramWaitSeconds); ++n) {
        pictures->push_back(frame);
        auto key = keys.find(n);
        if (key == keys.end())
            continue;
        if (window.width == 0)
            window = GameWindowFind(running.pid);
        EXPECT_EQ(window.width, 640);
        GameWindowKeys(window, key->second);
    }
    kill(running.pid, SIGTERM);
    ProgramDrainOut(running);
    return ProgramFinish(running);
}


// The HUD test's window, wider than 4:3 and of a size of its own, so that
// no other test that looks for its game's window by size finds these.
constexpr int HudWidth = 720, HudHeight = 480;
struct HudPlace {
    const char* what;
    int x0, y0, x1, y1;
};
// The HUD's places in a view 480 high (HUD sizes go by the view's height):
// the rev counter's square bottom right, the position box bottom left, the
// map top right and the start caption in the middle.
std::vector<HudPlace> HudPlacesAt(int width)
{
    constexpr int height = 480, dial = 112, box = 149, map = 112;
    return {
        {"rev counter", width - dial, height - dial, width, height},
        {"position box", 0, height - box * 13 / 16, box, height - box / 8},
        {"map", width - map, 0, width, map},
        {"caption", width / 2 - 120, 200, width / 2 + 120, 275},
    };
}
const std::vector<HudPlace> HudPlaces = HudPlacesAt(HudWidth);

// Frames of the race run until count, the kept ones by number.
std::map<int, Picture> RaceFrames(RunningProgram& running, int count, const std::vector<int>& keep)
{
    const std::string header = "P6\n" + std::to_string(HudWidth) + " " + std::to_string(HudHeight) + "\n255\n";
    std::string frame(header.size() + (size_t)HudWidth * HudHeight * 3, '\0');
    std::map<int, Picture> kept;
    for (int n = 0; n < count; ++n) {
        if (!ProgramReadOut(running, frame.data(), frame.size(), ProgramWaitSeconds))
            break;
        if (std::find(keep.begin(), keep.end(), n) != keep.end())
            kept[n] = PictureRead(frame);
    }
    return kept;
}

} // namespace

// The shipped demo plays from the command line: the frames change as the
// race replays, the rider camera follows the first recorded rider where
// the demo has him at every printed tick, and a second run prints the same
// lines for the same ticks. A demo of an unknown version leaves the title
// view with nothing replayed.
TEST(Game, TheShippedDemoPlaysBackFromTheCommandLine)
{
    Game game;
    WriteWholeFile(game.Config(), "video_mode=Windowed\nxres=640\nyres=480\nfirst_person_height=0\n");
    DemoRead demo(ReadWholeFile(BuiltProgram("demos/ravorireve.zqdemo")));
    ASSERT_EQ(demo.riders, 4);
    ASSERT_GT(demo.extent, 0.0);

    std::vector<std::string> pictures;
    ProgramResult first = DemoRun(game, "@demos/ravorireve.zqdemo", 120, &pictures);
    EXPECT_EQ(first.exitCode, 0);
    ASSERT_EQ(pictures.size(), 120u);
    int changed = 0;
    for (size_t n = 0; n < pictures.size(); ++n) {
        ASSERT_EQ(pictures[n].compare(0, 15, "P6\n640 480\n255\n"), 0) << "frame " << n;
        changed += n > 0 && pictures[n] != pictures[0];
    }
    EXPECT_GT(changed, 60);
    ExpectRaceView(PictureRead(pictures.back()));

    std::vector<OrientationLine> lines = OrientationLines(first.err);
    ASSERT_GT(lines.size(), 60u) << first.err.substr(0, 2000);
    for (const OrientationLine& line : lines) {
        int tick = (int)std::lround(line.t * 128.0);
        ASSERT_GE(tick, 0);
        ASSERT_LT(tick, demo.Ticks());
        double rider[3];
        demo.RiderAt(tick, 0, rider);
        double d = std::hypot(line.eye[0] - rider[0], line.eye[1] - rider[1], line.eye[2] - rider[2]);
        EXPECT_LT(d, 1.0) << line.text;
    }

    // The second run with "Lean Indicator" off: the lines and the scene
    // stay, and what goes is only the band round the view's centre, between
    // half and all of 0.93361 x the half height (the marks a player may
    // take for stray ones). Frames of other ticks differ elsewhere too.
    std::vector<std::string> withBand = std::move(pictures);
    pictures.clear();
    WriteWholeFile(game.Config(), "video_mode=Windowed\nxres=640\nyres=480\nfirst_person_height=0\nlean_indicator=No\n");
    ProgramResult second = DemoRun(game, "@demos/ravorireve.zqdemo", 120, &pictures);
    int sameTick = 0, bandGone = 0;
    for (size_t n = 0; n < std::min(pictures.size(), withBand.size()); ++n) {
        Picture on = PictureRead(withBand[n]), off = PictureRead(pictures[n]);
        int inBand = 0, outside = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                const unsigned char *a = on.At(x, y), *b = off.At(x, y);
                if (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) <= 3)
                    continue;
                double r = std::hypot(x + 0.5 - 320, 239.5 - y), outer = 0.93361 * 240;
                ++(r > outer / 2 - 2 && r < outer + 2 && y < 242 ? inBand : outside);
            }
        sameTick += outside == 0;
        bandGone += outside == 0 && inBand > 0;
    }
    EXPECT_GT(sameTick, 20);
    EXPECT_GT(bandGone, 20);
    std::map<double, std::string> seen;
    for (const OrientationLine& line : lines)
        seen[line.t] = line.text;
    int shared = 0;
    for (const OrientationLine& line : OrientationLines(second.err)) {
        auto same = seen.find(line.t);
        if (same == seen.end())
            continue;
        ++shared;
        EXPECT_EQ(line.text, same->second);
    }
    EXPECT_GT(shared, 20);

    // Escape closes the main menu; then "/" moves playback a second on and
    // "\" a second back, each beside the frame's own 4 ticks. Keys reach
    // the game some frames after they are sent, so the jumps are looked for.
    pictures.clear();
    ProgramResult seek = DemoRun(game, "@demos/ravorireve.zqdemo", 150, &pictures,
                                 {{10, "Escape"}, {50, "slash"}, {100, "backslash"}});
    EXPECT_EQ(seek.exitCode, 0);
    std::vector<OrientationLine> seeks = OrientationLines(seek.err);
    std::vector<double> steps;
    for (size_t k = 1; k < seeks.size(); ++k)
        if (std::abs(seeks[k].t - seeks[k - 1].t - 4 / 128.0) > 1e-6)
            steps.push_back(seeks[k].t - seeks[k - 1].t);
    ASSERT_EQ(steps.size(), 2u) << seek.err.substr(0, 4000);
    EXPECT_NEAR(steps[0], 1 + 4 / 128.0, 1e-6);
    EXPECT_NEAR(steps[1], -1 + 4 / 128.0, 1e-6);

    // A version this program does not read: the title view, no frames.
    std::filesystem::create_directories(game.data / "Trelmo/demos");
    WriteWholeFile(game.data / "Trelmo/demos/future.zqdemo",
                   "ZQ06 1 0 0 1792\nravorireve\nkx250f(2009)||||\n7\n" + std::string(390, '\0'));
    RunningProgram title = ProgramStart(
        BuiltProgram("trelmo"), {"@demos/future.zqdemo", "--nosound", "--record-video", "--print-orientation"},
        WithWindow(game.Environment()));
    ASSERT_TRUE(ProgramAwaitText(title, game.data / "Trelmo/lastlog.txt", "GL_EXTENSIONS: "));
    // Start-up says why no race began.
    EXPECT_TRUE(ProgramAwaitText(title, game.data / "Trelmo/lastlog.txt", "Can't play demo '@demos/future.zqdemo'"));
    // Frames of the title drawn, the main menu over it: a race's would print its eye.
    GameWindow titleWindow = GameWindowFind(title.pid);
    EXPECT_TRUE(MainMenuItemLit(GameWindowAwait(titleWindow, "future_demo_title", [](const Picture& s) {
        return MainMenuItemLit(s, 0);
    }), 0)) << "the main menu over the title, e2e_future_demo_title.ppm";
    kill(title.pid, SIGTERM);
    ProgramResult future = ProgramFinish(title);
    EXPECT_EQ(future.exitCode, 0);
    EXPECT_EQ(future.out, "");
    EXPECT_EQ(future.err.find("t="), std::string::npos) << future.err;
}

// Small files in the per-user folder that declare far more than they hold
// (a texture's samples, a model's parts, images that together pass the
// track's image budget, and start-up images that fill the start-up set's)
// are refused at once: the shipped demo plays as it would without them,
// and the player's files stay as they were. A failed texture is silent;
// the model and the budgets say why, and no budget refuses a file of the
// game's own: the sky, the bikes and the riders all load.
TEST(Game, FilesDeclaringTooMuchAreRefusedAndTheDemoPlays)
{
    Game game;
    auto repeated = [](const std::string& text, int count) {
        std::string out;
        for (int i = 0; i < count; ++i)
            out += text;
        return out;
    };
    // Billboards naming six 13-byte headers of the largest image at full
    // resolution, some in several spellings: together they are past the
    // load's image budget.
    std::string billboards = DataFileBytes("@ravorireve/billboards");
    for (const char* name : {"!@big0.ppm", "!@./big0.ppm", "!@BIG0.ppm", "!@big1.ppm", "!@big2.ppm",
                             "!@.//big2.ppm", "!@big3.ppm", "!@big4.ppm", "!@big5.ppm"})
        billboards += "[100 0 100] 4 4 " + std::string(name) + "\n";
    const std::pair<std::string, std::string> files[] = {
        {"tyre_stack.ppm", "P3 16384 8192 255\n"},
        {"tower.kw", "KW1\n" + repeated("10 1 1 1 1 1 0\n0 0 0 0 0 1 0 0\n", 257)},
        {"ravorireve/billboards", billboards},
        {"big0.ppm", "R7 4096 4096\n"}, {"big1.ppm", "R7 4096 4096\n"}, {"big2.ppm", "R7 4096 4096\n"},
        {"big3.ppm", "R7 4096 4096\n"}, {"big4.ppm", "R7 4096 4096\n"}, {"big5.ppm", "R7 4096 4096\n"},
        {"font.png", "R7 4096 4096\n"}, {"numbers.png", "R7 4096 4096\n"}, {"tach.png", "R7 4096 2048\n"},
        {"shifter.png", "R7 4096 1024\n"}, {"pitboard.png", "R7 4096 512\n"}, {"title.ppm", "R6 4096 512\n"},
    };
    std::filesystem::create_directories(game.data / "Trelmo/ravorireve");
    for (const auto& [name, bytes] : files)
        WriteWholeFile(game.data / ("Trelmo/" + name), bytes);

    std::vector<std::string> pictures;
    ProgramResult run = DemoRun(game, "@demos/ravorireve.zqdemo", 40, &pictures);
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_EQ(pictures.size(), 40u);
    ExpectRaceView(PictureRead(pictures.back()));

    EXPECT_NE(game.Log().find("Warning: '@tower.kw' holds more than 256 parts; the model is not loaded"),
              std::string::npos)
        << game.Log();
    const std::string budget =
        "' would take the track's image budget past " + std::to_string(LoadBudgetBound(LoadBudgetImageBytes, LoadOwnerTrack));
    EXPECT_NE(game.Log().find(budget), std::string::npos) << game.Log();
    // Each budget line names one of the player's files.
    std::istringstream log(game.Log());
    int budgetLines = 0;
    for (std::string line; std::getline(log, line);) {
        size_t at = line.find("' would take the ");
        if (at == std::string::npos)
            continue;
        ++budgetLines;
        std::string name = line.substr(0, at);
        name = name.substr(name.rfind('\'') + 1);
        while (name.rfind("!", 0) == 0 || name.rfind("@", 0) == 0 || name.rfind("./", 0) == 0 || name.rfind("/", 0) == 0)
            name.erase(0, name[0] == '.' ? 2 : 1);
        for (char& c : name)
            c = (char)tolower((unsigned char)c);
        EXPECT_TRUE(std::any_of(std::begin(files), std::end(files), [&](const auto& file) { return file.first == name; }))
            << line;
    }
    EXPECT_GE(budgetLines, 2);
    for (const auto& [name, bytes] : files)
        EXPECT_EQ(ReadWholeFile(game.data / ("Trelmo/" + name)), bytes) << name;
}

// The race HUD over the rider's view: rev counter, position box, map and
// in the first 3 s the caption; --hidden-hud shows the same scene without
// them. The chase camera's HUD is looked at in the cameras' run.
TEST(Game, TheHudShowsOverTheRidersView)
{
    const std::vector<std::string> race = {"--track", "ravorireve", "--nosound", "--lock-fps", "32", "--record-video"};
    Game shown, hidden;
    const std::string config =
        "video_mode=Windowed\nxres=" + std::to_string(HudWidth) + "\nyres=" + std::to_string(HudHeight) + "\n";
    WriteWholeFile(shown.Config(), config);
    WriteWholeFile(hidden.Config(), config);
    RunningProgram running = ProgramStart(BuiltProgram("trelmo"), race, WithWindow(shown.Environment()), true);
    std::vector<std::string> hiddenRace = race;
    hiddenRace.push_back("--hidden-hud");
    RunningProgram plain = ProgramStart(BuiltProgram("trelmo"), hiddenRace, WithWindow(hidden.Environment()), true);
    ASSERT_GE(running.outPipe, 0);
    ASSERT_GE(plain.outPipe, 0);
    std::map<int, Picture> rider = RaceFrames(running, 16, {3, 12});
    std::map<int, Picture> bare = RaceFrames(plain, 16, {3, 12});
    kill(plain.pid, SIGTERM);
    ProgramDrainOut(plain);
    EXPECT_EQ(ProgramFinish(plain).exitCode, 0);
    kill(running.pid, SIGTERM);
    ProgramDrainOut(running);
    EXPECT_EQ(ProgramFinish(running).exitCode, 0);

    ASSERT_EQ(rider[12].width, HudWidth);
    ASSERT_EQ(bare[12].width, HudWidth);
    WriteWholeFile(std::string(TRELMO_BINARY_DIR) + "/e2e_hud_rider.ppm",
                   "P6\n" + std::to_string(HudWidth) + " " + std::to_string(HudHeight) + "\n255\n" + rider[12].pixels);
    for (const HudPlace& place : HudPlaces) {
        int area = (place.x1 - place.x0) * (place.y1 - place.y0);
        int changed = PixelsChanged(rider[12], bare[12], place.x0, place.y0, place.x1, place.y1);
        EXPECT_GT(changed, place.what[0] == 'c' ? area / 40 : area / 3) << place.what;
    }
    // Elsewhere the two runs show one scene, pixel for pixel (below the
    // console's lines, which the scoreboard shows top left): the HUD leaves
    // no state behind that the next frame's scene draws with, such as
    // back faces no longer culled.
    for (int number : {3, 12}) {
        int outside = 0;
        for (int row = 60; row < HudHeight; ++row)
            for (int column = 0; column < HudWidth; ++column) {
                bool hud = false;
                for (const HudPlace& place : HudPlaces)
                    hud = hud || (column >= place.x0 && column < place.x1 && row >= place.y0 && row < place.y1);
                if (!hud)
                    outside += PixelsChanged(rider[number], bare[number], column, row, column + 1, row + 1);
            }
        EXPECT_EQ(outside, 0) << "the scene outside the HUD in frame " << number;
    }
}

// The menus driven by keys alone, as a player does: the main menu at start
// with its first button lit and the notice, Down, Escape to the title and
// back, the console with a command, the exit screen left with Escape, then
// Quit and a key end the game with the setting kept. Each screen is shot
// from outside (the game's own screenshot key does nothing under a menu)
// and kept beside the build as "e2e_menu_*.ppm".
TEST(Game, TheMenusAreDrivenByKeysAndQuitEndsTheGame)
{
    Game game;
    std::string logName = game.data / "Trelmo/lastlog.txt";
    RunningProgram running = game.Start({"--nosound", "--lock-fps", "30"});
    GameWindow window = GameWindowOpen(game, running);
    ASSERT_EQ(window.width, 640);
    // The pointer over the game, off every menu item, so the keys reach it.
    auto keys = [&](const std::string& names) { GameWindowKeys(window, names); };
    // A menu item's box right of its label: 15 pixels a row, the main menu's
    // first item 4.5 rows down, items 1.375 rows apart, 15 rows wide.
    auto itemLit = [](const Picture& screen, int item) {
        int top = (int)(52.5 + 20.625 * item), bottom = (int)(67.5 + 20.625 * item);
        const unsigned char* p = screen.At(215, (top + bottom) / 2);
        return p[0] + p[1] + p[2] > 450;
    };
    auto onlyLit = [&](int item) {
        return [&itemLit, item](const Picture& screen) {
            for (int i = 0; i < 9; ++i)
                if (itemLit(screen, i) != (i == item))
                    return false;
            return true;
        };
    };
    // The notice in rows 38 and 39 of 40 (12 pixels each), centred.
    auto notice = [](const Picture& screen) {
        int ink = 0;
        for (int y = 444; y < 468; ++y)
            for (int x = 100; x < 540; ++x)
                ink += screen.At(x, y)[0] > 200;
        return ink;
    };
    auto quitTo = [&](const std::string& name) {
        keys("Escape");
        ASSERT_TRUE(onlyLit(0)(GameWindowAwait(window, name + "_menu", onlyLit(0))));
        keys("Down Down Down Down Down Down Down Down");
        ASSERT_TRUE(onlyLit(8)(GameWindowAwait(window, name + "_quit", onlyLit(8))));
        keys("Return");
    };
    // The exit screen's last line, 13 rows of 19.2 pixels down.
    auto exitShown = [](const Picture& screen) {
        int words = 0;
        for (int y = 250; y < 269; ++y)
            for (int x = 100; x < 540; ++x)
                words += screen.At(x, y)[0] > 200;
        return words > 200;
    };

    Picture menu = GameWindowAwait(window, "menu_main", onlyLit(0));
    EXPECT_TRUE(onlyLit(0)(menu));
    EXPECT_GT(notice(menu), 200);

    keys("Down");
    EXPECT_TRUE(onlyLit(1)(GameWindowAwait(window, "menu_down", onlyLit(1))));
    keys("Escape");
    ExpectTitleView(GameWindowAwait(window, "menu_title", TitleShown));
    keys("Escape");
    EXPECT_TRUE(onlyLit(0)(GameWindowAwait(window, "menu_back", onlyLit(0))));
    keys("Escape");
    ExpectTitleView(GameWindowAwait(window, "menu_title_again", TitleShown));

    // The Chat key opens the console; its own letter is not typed.
    keys("t");
    auto darkened = [](const Picture& screen) {
        const unsigned char* p = screen.At(230, 128);  // the title picture's sky, under the veil
        return p[0] + p[1] + p[2] < 150;
    };
    GameWindowAwait(window, "menu_console_open", darkened);
    CommandOutput("xdotool mousemove --window " + window.id + " 600 400 type --window " + window.id +
                  " --delay 100 /togglespy");
    keys("Return");
    ASSERT_TRUE(ProgramAwaitText(running, logName, "Spy mode ON"));
    // The newest line sits in the 50th of 53 rows (9 pixels each), grey on
    // the darkened screen; the rows above it are empty.
    auto lineShown = [](const Picture& screen) {
        int ink = 0, above = 0;
        for (int x = 0; x < 200; ++x) {
            for (int y = 444; y < 453; ++y)
                ink += screen.At(x, y)[0] > 60;
            for (int y = 400; y < 440; ++y)
                above += screen.At(x, y)[0] > 60;
        }
        return ink > 50 && above == 0;
    };
    EXPECT_TRUE(lineShown(GameWindowAwait(window, "menu_console", lineShown)));
    keys("Escape");
    ExpectTitleView(GameWindowAwait(window, "menu_console_closed", TitleShown));

    // Quit shows the exit screen; Escape returns to the game.
    quitTo("menu_first");
    EXPECT_TRUE(exitShown(GameWindowAwait(window, "menu_exit", exitShown)));
    keys("Escape");
    ExpectTitleView(GameWindowAwait(window, "menu_after_exit_screen", TitleShown));

    // Quit and any key end the game.
    quitTo("menu_second");
    EXPECT_TRUE(exitShown(GameWindowAwait(window, "menu_exit_again", exitShown)));
    keys("a");
    ProgramResult run = ProgramFinish(running);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    std::string config = "\n" + ReadWholeFile(game.Config());
    EXPECT_NE(config.find("\nspy=1\n"), std::string::npos) << config;
}

namespace {

// White in the top banner row of a 640 x 480 view, where "Paused" shows.
int BannerWhite(const Picture& view)
{
    int white = 0;
    for (int y = 0; y < 48 && y < view.height; ++y)
        for (int x = 220; x < 420 && x < view.width; ++x)
            white += view.At(x, y)[0] > 235 && view.At(x, y)[1] > 235 && view.At(x, y)[2] > 235;
    return white;
}

} // namespace

// Escape closes the menu; Tab then shows the viewed rider from the chase
// camera, the free camera and the rider's view again; "s" saves the frame
// on show; Pause holds both captures and a second press goes on. Every
// race tick adds one block of sound.
TEST(Game, TabCyclesTheCamerasAndScreenshotAndPauseMeetTheCaptures)
{
    Game game;
    std::string capture = game.runtime / "capture.raw", logName = game.data / "Trelmo/lastlog.txt";
    RunningProgram running =
        game.Start({"--track", "ravorireve", "--lock-fps", "32", "--record-video", "--record-audio", capture}, true);
    ASSERT_GE(running.outPipe, 0);
    FrameReader frames(running);
    ASSERT_TRUE(frames.AwaitMore(10));
    GameWindow window = GameWindowFind(running.pid);
    ASSERT_EQ(window.width, 640);
    auto key = [&](const char* name) {
        GameWindowKeys(window, name);
        return frames.AwaitMore(24);
    };
    auto keep = [&](const std::string& frame, const char* name) {
        WriteWholeFile(std::string(TRELMO_BINARY_DIR) + "/e2e_" + name + ".ppm", frame);
        return PictureRead(frame);
    };

    ASSERT_TRUE(key("Escape"));
    std::string rider = frames.Newest();
    ASSERT_TRUE(key("Tab"));
    std::string chase = frames.Newest();
    ASSERT_TRUE(key("Tab"));
    std::string flying = frames.Newest();
    ASSERT_TRUE(key("Tab"));
    std::string back = frames.Newest();
    Picture riderView = keep(rider, "rider_view"), chaseView = keep(chase, "chase_camera"),
            freeView = keep(flying, "free_camera"), backView = keep(back, "rider_view_again");
    ASSERT_EQ(chaseView.width, 640);
    ExpectRaceView(riderView);
    ExpectRaceView(backView);
    EXPECT_NE(chase, rider);
    EXPECT_NE(flying, chase);
    // The chase camera looks down at the viewed bike from 10 ft behind and
    // 5 ft above: the bike's green in the middle of the picture, and the
    // horizon half a unit of view (atan(5 / 10)) above the middle, where the
    // banks round the field hide it: sky only above them.
    EXPECT_GT(BikeGreen(chaseView, 280, 360, 240, 360), 100);
    EXPECT_EQ(BikeGreen(chaseView, 0, 200, 240, 360), 0) << "grass is darker";
    EXPECT_GT(SkyShare(chaseView, 30), 0.6) << "the HUD's map covers the top right";
    EXPECT_LT(SkyShare(chaseView, 140), 0.1);
    EXPECT_GT(SkyShare(riderView, 140), 0.6) << "the rider looks ahead, not down: sky between the banks";
    // The HUD stays where it was over the rider's view (the HUD test shows
    // it there) while the scene round it changed: the dial's needle moves a
    // little, the caption is gone or going, and the sky shows through the
    // map, whose track keeps its tan pixels.
    auto mapTrack = [](const Picture& view) {
        int tan = 0;
        for (int y = 0; y < 112; ++y)
            for (int x = view.width - 112; x < view.width; ++x) {
                const unsigned char* p = view.At(x, y);
                tan += p[0] > 150 && p[0] > p[2] + 40 && p[1] > p[2] + 20;
            }
        return tan;
    };
    EXPECT_GT(mapTrack(chaseView), 400);
    EXPECT_NEAR(mapTrack(chaseView), mapTrack(riderView), 40);
    for (const HudPlace& place : HudPlacesAt(640)) {
        if (place.what[0] == 'c' || place.what[0] == 'm')
            continue;
        int area = (place.x1 - place.x0) * (place.y1 - place.y0);
        EXPECT_LT(PixelsChanged(riderView, chaseView, place.x0, place.y0, place.x1, place.y1), area / 5) << place.what;
    }
    EXPECT_GT(PixelsChanged(riderView, chaseView, 160, 120, 480, 360), 320 * 240 / 3) << "the scene";

    ASSERT_TRUE(key("s"));
    ASSERT_TRUE(ProgramAwaitText(running, logName, "Saved \"screenshot001.png\""));
    EXPECT_TRUE(frames.AwaitMore(4)) << "the frame of the screenshot read";
    uint8_t* pixels = nullptr;
    int width = 0, height = 0, channels = 0;
    ASSERT_EQ(PngRead((game.data / "Trelmo/screenshot001.png").c_str(), &pixels, &width, &height, &channels, nullptr),
              1);
    std::string shot((const char*)pixels, (size_t)width * (size_t)height * 3);
    free(pixels);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    EXPECT_EQ(channels, 3);
    EXPECT_TRUE(frames.Holds(shot)) << "the screenshot is a frame of the video";

    // Paused: the banner on the screen, then no frames and no sound for a
    // while; then both go on. Frames drawn before the press may still be
    // in the pipe once the banner shows.
    Picture racing = PictureRead(frames.Newest());
    GameWindowKeys(window, "Pause");
    Picture banner = GameWindowAwait(window, "paused", [&](const Picture& s) {
        return BannerWhite(s) > BannerWhite(racing) + 40;
    });
    EXPECT_GT(BannerWhite(banner), BannerWhite(racing) + 40) << "the Paused banner, e2e_paused.ppm";
    EXPECT_TRUE(AwaitWithin(ProgramWaitSeconds, [&] { return frames.Drained(); }))
        << "the frames before the pause read";
    int pausedFrames = frames.Count();
    auto pausedSound = std::filesystem::file_size(capture);
    // What must not come cannot be awaited: a while it would have shown in.
    usleep(1500000);
    EXPECT_EQ(frames.Count(), pausedFrames);
    EXPECT_TRUE(frames.Drained()) << "a frame written while paused";
    EXPECT_EQ(std::filesystem::file_size(capture), pausedSound);
    ASSERT_TRUE(key("Pause"));
    EXPECT_GT(std::filesystem::file_size(capture), pausedSound);

    kill(running.pid, SIGTERM);
    frames.Join();
    ProgramResult run = ProgramFinish(running);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    // At --lock-fps 32 a frame runs 4 ticks, each one block of 1380 bytes.
    auto sound = std::filesystem::file_size(capture);
    EXPECT_EQ(sound % 1380, 0u);
    EXPECT_NEAR((double)(sound / 1380), 4.0 * frames.Count(), 8.0);
}

// The race is heard: the capture grows by 1380 bytes a tick (690 frames of
// unsigned 8-bit stereo) and carries the engine from race start on, under
// the main menu at a quarter of the level and at the full level once
// Escape has closed it. Per-user engine models naming a sound table with a
// missing sample file give both of its messages, and the engine sounds on
// its class template.
TEST(Game, TheRaceIsHeardInTheAudioCapture)
{
    Game game;
    for (const char* bikeClass : {"50", "125", "250", "250f", "450f"})
        WriteWholeFile(game.data / (std::string("Trelmo/default") + bikeClass + ".braap"),
                       "pipe 4 0.5 -0.5\nsoundtable @broken.table\n");
    WriteWholeFile(game.data / "Trelmo/broken.table", "SOUNDTABLE 1 2\n0\n0 1\n-1 1 @broken.raw -1 1 @missing.raw\n");
    WriteWholeFile(game.data / "Trelmo/broken.raw", std::string(400, '\x10'));
    std::string capture = game.runtime / "race.raw";
    RunningProgram running =
        game.Start({"--track", "ravorireve", "--lock-fps", "32", "--record-video", "--record-audio", capture}, true);
    ASSERT_GE(running.outPipe, 0);
    {
        FrameReader frames(running);
        ASSERT_TRUE(frames.AwaitMore(20));
        GameWindow window = GameWindowFind(running.pid);
        ASSERT_EQ(window.width, 640);
        GameWindowKeys(window, "Escape");
        ASSERT_TRUE(frames.AwaitMore(120));
        kill(running.pid, SIGTERM);
        frames.Join();
        EXPECT_EQ(ProgramFinish(running).exitCode, 0);
        // A frame at 32 a second is 4 ticks; the last frames drawn may not
        // have been read when the game ended.
        auto bytes = std::filesystem::file_size(capture);
        EXPECT_EQ(bytes % 1380, 0u);
        EXPECT_NEAR((double)(bytes / 1380), 4.0 * frames.Count(), 12.0) << frames.Count() << " frames";
    }
    std::string sound = ReadWholeFile(capture);
    ASSERT_GE(sound.size(), 88320u * 2 * 4);
    constexpr size_t quarter = 88320 / 4 * 2;
    int loudest = 0;
    for (size_t start = 0; start + quarter <= sound.size(); start += quarter) {
        int heard = 0;
        for (size_t k = start; k < start + quarter; ++k) {
            int level = std::abs((int)(unsigned char)sound[k] - 128);
            heard += level > 0;
            if (start >= sound.size() / 2)
                loudest = std::max(loudest, level);
        }
        EXPECT_GT(heard, 500) << "silent from " << (double)start / 2 / 88320.0 << " s";
    }
    EXPECT_GT(loudest, 16) << "the menu closed";
    std::string log = game.Log();
    EXPECT_NE(log.find("(0, 1) Error reading '@missing.raw'"), std::string::npos);
    EXPECT_NE(log.find("Error reading '@broken.table'"), std::string::npos);
}

TEST(Game, TheEditorRaisesUndoesAndSavesTheTrack)
{
    Game game;
    WriteWholeFile(game.Config(), "video_mode=Windowed\nxres=800\nyres=600\n");
    // Its frames recorded, so each step waits until the game has taken it.
    RunningProgram running =
        game.Start({"--editor", "--track", "ravorireve", "--nosound", "--lock-fps", "30", "--record-video"}, true);
    FrameReader frames(running, 800, 600);
    GameWindow window = GameWindowOpen(game, running, 800, 600);
    ASSERT_EQ(window.width, 800);
    ASSERT_TRUE(frames.AwaitMore(2)) << "the editor's first frames";
    auto xdo = [&](const std::string& command) {
        CommandOutput("xdotool " + command);
        EXPECT_TRUE(frames.AwaitInputTaken()) << "frames after xdotool " << command;
    };
    CommandOutput("xdotool windowraise " + window.id);
    xdo("key --window " + window.id + " Escape");
    xdo("key --window " + window.id + " Tab");
    xdo("mousemove --window " + window.id + " 400 300");

    // The view from above with the panel and the brush round the pointer.
    std::string shot = std::string(TRELMO_BINARY_DIR) + "/e2e_editor_view.ppm";
    Picture screen =
        GameWindowAwait(window, "editor_view", [](const Picture& p) { return EditorBrushAt(p, 400, 300); });
    ASSERT_EQ(screen.width, 800) << "screenshot kept in " << shot;
    auto sum = [&](int x, int y) { return screen.At(x, y)[0] + screen.At(x, y)[1] + screen.At(x, y)[2]; };
    long panel = 0, view = 0;
    for (int y = 450; y < 590; y += 10)
        for (int x = 20; x < 170; x += 10) {
            panel += sum(x, y);
            view += sum(x + 230, y);
        }
    EXPECT_LT(panel * 10, view * 7) << "screenshot kept in " << shot;
    for (int r : {64, 32})
        for (int d : {-1, 1}) {
            int across = 0, down = 0;
            for (int s = r - 2; s <= r + 1; ++s) {
                across += sum(400 + d * s, 300) > 720;
                down += sum(400, 300 + d * s) > 720;
            }
            EXPECT_TRUE(across && down) << r << " px round the pointer, screenshot kept in " << shot;
        }

    std::string saved = game.data / "Trelmo/ravorireve";
    auto save = [&] {
        std::remove((saved + "/statues").c_str());
        xdo("key --window " + window.id + " s");
        EXPECT_TRUE(TrackSaveAwait(saved, "statues")) << "the save's statues in " << saved;
    };
    // Each end taken in a frame of its own: both in one would act on no tick.
    auto press = [&] {
        xdo("mousedown --window " + window.id + " 1");
        xdo("mouseup --window " + window.id + " 1");
    };
    press();
    xdo("key --window " + window.id + " BackSpace");
    save();

    GeneratedData generated;
    TrackHeights original = TrackHeightsRead("@ravorireve");
    TrackHeights first = TrackHeightsRead(saved);
    ASSERT_FALSE(original.samples.empty());
    EXPECT_EQ(first.samples, original.samples);
    EXPECT_EQ(ReadWholeFile(saved + "/shadingx2.ppm"), DataFileBytes("@ravorireve/shadingx2.ppm"));
    EXPECT_EQ(ReadWholeFile(saved + "/tilemap"), DataFileBytes("@ravorireve/tilemap"));

    press();
    save();
    TrackHeights second = TrackHeightsRead(saved);
    ASSERT_EQ(second.samples.size(), original.samples.size());
    EXPECT_EQ(second.maximum, original.maximum) << "the press must stay below the top";
    // The pointer is world (E/2, E/2); one pixel is E / (2 * 600) feet.
    float extent = (float)(original.width - 1);
    float spacing = 1;
    {
        DataFileHolder header(DataFileOpen("@ravorireve/terrain.hf", "rb"));
        int n = 0;
        float low, high;
        ASSERT_EQ(DataFileScanf(header.get(), "%d %f %f %f ", &n, &spacing, &low, &high), 4);
        extent *= spacing;
    }
    float pixel = extent / 1200, inner = 32 * pixel, outer = 64 * pixel;
    float step = (original.maximum - original.minimum) / 65535.0f;
    int inside = 0, outside = 0;
    for (int j = 0; j < original.height; ++j)
        for (int i = 0; i < original.width; ++i) {
            size_t k = (size_t)j * (size_t)original.width + (size_t)i;
            float d = std::hypot((float)i * spacing - extent / 2, (float)j * spacing - extent / 2);
            if (d < inner - spacing) {
                inside++;
                EXPECT_NEAR(second.Feet(k) - original.Feet(k), 8.0f, step) << i << "," << j;
            } else if (d > outer + spacing) {
                outside++;
                EXPECT_EQ(second.samples[k], original.samples[k]) << i << "," << j;
            }
        }
    EXPECT_GT(inside, 10);
    EXPECT_GT(outside, 100);

    kill(running.pid, SIGTERM);
    ProgramResult run = ProgramFinish(running);
    EXPECT_EQ(run.exitCode, 0);
}
