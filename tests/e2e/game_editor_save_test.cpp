// The track editor's saves as a player makes them: gradients kept in
// "edinfo" across a restart and painted onto the ground, a save killed at
// each step of its commit and a program killed mid-save, and a save into
// a track folder that cannot be made.
#include "tests/e2e/game_window.h"

#include "common/memory.h"
#include "editor/editor.h"
#include "terrain/terrain.h"
#include "terrain/terrain_files.h"
#include "terrain/terrain_values.h"
#include "tests/support/save_kill.h"
#include "track/track_load.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <map>

namespace {

// The panel's rows are 1.5 of 64 units apart (600 / 64 pixels a unit at
// 800 x 600); row k (from 1) has its middle at (1.5 k - 0.5) units.
int PanelRowY(int row) { return (int)((1.5 * row - 0.5) * 600 / 64); }
constexpr int PanelX = 94;
constexpr int NewGradientRow = 25, CopyGradientRow = 26;  // in Gradient Placement

// The editor over ravorireve in an 800 x 600 window, its view shown with
// the pointer on its middle, world (512, 512). Its frames are recorded, so
// each step waits until the game has taken it.
struct EditorSession {
    RunningProgram running;
    FrameReader frames;
    GameWindow window;
    std::string folder;  // the per-user track folder

    static RunningProgram Start(const Game& game, const std::map<std::string, std::string>& extra)
    {
        WriteWholeFile(game.Config(), "video_mode=Windowed\nxres=800\nyres=600\n");
        // The log of a run before must not pass for this one's.
        std::remove((game.data / "Trelmo/lastlog.txt").c_str());
        std::map<std::string, std::string> environment = game.Environment();
        for (const auto& [name, value] : extra)
            environment[name] = value;
        return ProgramStart(BuiltProgram("trelmo"),
                            {"--editor", "--track", "ravorireve", "--nosound", "--lock-fps", "30", "--record-video"},
                            WithWindow(environment), true);
    }
    explicit EditorSession(const Game& game, const std::map<std::string, std::string>& extra = {})
        : running(Start(game, extra)), frames(running, 800, 600), folder(game.data / "Trelmo/ravorireve")
    {
        EXPECT_TRUE(ProgramAwaitText(running, game.data / "Trelmo/lastlog.txt", "GL_EXTENSIONS: "));
        window = GameWindowFind(running.pid, 800, 600);
        EXPECT_EQ(window.width, 800);
        EXPECT_TRUE(frames.AwaitMore(2)) << "the editor's first frames";
        CommandOutput("xdotool windowraise " + window.id);
        Key("Escape");
        Key("Tab");
        Point(400, 300);
        EXPECT_TRUE(EditorBrushAt(GameWindowAwait(window, "editor_session",
                                                  [](const Picture& p) { return EditorBrushAt(p, 400, 300); }),
                                  400, 300))
            << "the brush round the pointer at (400, 300), e2e_editor_session.ppm";
    }
    ~EditorSession()
    {
        if (running.pid > 0) {
            kill(running.pid, SIGTERM);
            ProgramFinish(running);
        }
    }
    void Send(const std::string& command) { CommandOutput("xdotool " + command); }
    void Xdo(const std::string& command)
    {
        Send(command);
        EXPECT_TRUE(frames.AwaitInputTaken()) << "frames after xdotool " << command;
    }
    void Key(const std::string& name) { Xdo("key --window " + window.id + " " + name); }
    void Point(int x, int y) { Xdo("mousemove --window " + window.id + " " + std::to_string(x) + " " + std::to_string(y)); }
    void Click(int x, int y)
    {
        Point(x, y);
        Xdo("click --window " + window.id + " 1");
    }
    // A held press: both ends taken in one frame would act on no tick.
    void Press()
    {
        Xdo("mousedown --window " + window.id + " 1");
        Xdo("mouseup --window " + window.id + " 1");
    }
    // 's' over the view; "edinfo" is the save's last file.
    void Save()
    {
        std::remove((folder + "/edinfo").c_str());
        Key("s");
        EXPECT_TRUE(TrackSaveAwait(folder, "edinfo")) << "the save's edinfo in " << folder;
    }
    int Finish()
    {
        kill(running.pid, SIGTERM);
        return ProgramFinish(running).exitCode;
    }
};

// Every file of a track folder, the save's own included.
std::map<std::string, std::string> FolderFiles(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file())
            files[entry.path().filename().string()] = ReadWholeFile(entry.path().string());
    return files;
}

// The heights of "@ravorireve" as the game loads them.
std::vector<float> LoadedHeights()
{
    Terrain terrain{};
    std::vector<float> heights;
    if (TerrainLoad(&terrain, "@ravorireve", 1))
        heights.assign(terrain.heights, terrain.heights + (size_t)terrain.samplesPerSide * (size_t)terrain.samplesPerSide);
    TerrainFree(&terrain);
    return heights;
}

// 1 when the program was killed (and waits to be collected) within the
// wait for it.
bool KilledWithin(const RunningProgram& running)
{
    siginfo_t info{};
    bool ended = AwaitWithin(ProgramWaitSeconds, [&] {
        info = {};
        return waitid(P_PID, (id_t)running.pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == running.pid;
    });
    return ended && info.si_code == CLD_KILLED && info.si_status == SIGKILL;
}

float MeanBrightness(const Picture& p, int x0, int y0, int x1, int y1)
{
    long sum = 0, count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++count)
            sum += p.At(x, y)[0] + p.At(x, y)[1] + p.At(x, y)[2];
    return (float)sum / (float)(3 * count);
}

} // namespace

// A constant 20 ft gradient painted with '3' and one held press reads back
// at 20 ft inside the inner radius; a new gradient and its copy are saved
// with it, and after a restart Gradient Edit shows the copy's profile graph.
TEST(GameEditorSave, GradientsPaintAndOutliveARestart)
{
    Game game;
    std::string folder = game.data / "Trelmo/ravorireve";
    std::filesystem::create_directories(folder);
    const std::string level = "add_gradient 0.000000 0.000000 1024.000000 0.000000\n"
                              "add_point 0 0.000000 20.000000\nadd_point 0 1024.000000 20.000000\n";
    WriteWholeFile(folder + "/edinfo", level);
    {
        EditorSession editor(game);
        editor.Key("3");
        editor.Press();
        editor.Key("7");
        editor.Click(PanelX, PanelRowY(NewGradientRow));
        editor.Click(PanelX, PanelRowY(CopyGradientRow));
        editor.Point(400, 300);
        editor.Save();
        EXPECT_EQ(editor.Finish(), 0);
    }
    // The new gradient on the view's centre, its copy 10 ft to its side.
    EXPECT_EQ(ReadWholeFile(folder + "/edinfo"),
              level + "add_gradient 512.000000 512.000000 562.000000 512.000000\n"
                      "add_point 0 0.000000 0.000000\nadd_point 0 50.000000 0.000000\n"
                      "add_gradient 512.000000 502.000000 562.000000 502.000000\n"
                      "add_point 0 0.000000 0.000000\nadd_point 0 50.000000 0.000000\n");

    GeneratedData generated;
    TrackHeights painted = TrackHeightsRead(folder);
    ASSERT_FALSE(painted.samples.empty());
    // Spacing 2 ft; the inner radius is Radius 64 x Focus 0.5 pixels of
    // 1024 / 1200 ft.
    float spacing = 2, inner = 32 * 1024.0f / 1200;
    float step = (painted.maximum - painted.minimum) / 65535.0f;
    int inside = 0;
    for (int j = 0; j < painted.height; ++j)
        for (int i = 0; i < painted.width; ++i)
            if (std::hypot((float)i * spacing - 512, (float)j * spacing - 512) < inner - spacing) {
                inside++;
                EXPECT_NEAR(painted.Feet((size_t)j * (size_t)painted.width + (size_t)i), 20.0f, step) << i << "," << j;
            }
    EXPECT_GT(inside, 100);

    // Restarted: Gradient Placement draws the axes only; Gradient Edit adds
    // the selected copy's graph, 50 ft along +x from (512, 502) and 100 ft
    // up the screen: a faint white quad from pixel (400, 288) to (458, 171).
    EditorSession editor(game);
    editor.Key("7");
    EXPECT_TRUE(editor.frames.AwaitInputShown()) << "Gradient Placement on the screen";
    Picture placement = GameWindowShot(editor.window, "editor_gradient_placement");
    editor.Key("8");
    Picture edit = GameWindowAwait(editor.window, "editor_gradient_edit", [&](const Picture& shot) {
        return MeanBrightness(shot, 405, 180, 455, 280) > MeanBrightness(placement, 405, 180, 455, 280) + 20;
    });
    EXPECT_GT(MeanBrightness(edit, 405, 180, 455, 280), MeanBrightness(placement, 405, 180, 455, 280) + 20)
        << "screenshot kept in e2e_editor_gradient_edit.ppm";
    EXPECT_NEAR(MeanBrightness(edit, 300, 180, 350, 280), MeanBrightness(placement, 300, 180, 350, 280), 3);
    EXPECT_EQ(editor.Finish(), 0);
}

// The editor's save of a track whose top is raised, so that every sample
// of "terrain.png" changes with the scale in "terrain.hf": killed in a
// child at each step of its commit, the track loads afterwards as the
// first save left it or as the second, height for height, with nothing
// of the save left behind.
TEST(GameEditorSave, ASaveKilledAnywhereLeavesEveryFileWhole)
{
    GeneratedData data;
    std::string user = data.user / "Trelmo", folder = user + "/ravorireve";
    // The track set here is the test program's own: gone again after it.
    struct TrackKept {
        ~TrackKept()
        {
            Editor.terrain = nullptr;
            TrackUnload();
        }
    } kept;
    ASSERT_EQ(TerrainLoad(ActiveTerrain, "@ravorireve", 1), 1);
    TrackName.folder = MustStrdup("ravorireve");
    Editor.terrain = ActiveTerrain;
    auto save = [] { EditorSave(); };
    ASSERT_GT(SaveKilledAt(0, save), 0);
    std::map<std::string, std::string> first = FolderFiles(folder);
    std::vector<float> firstHeights = LoadedHeights();
    Terrain* t = ActiveTerrain;
    for (int k = 0; k < t->samplesPerSide; ++k)
        t->heights[(size_t)k * (size_t)t->samplesPerSide + (size_t)k] = t->maxHeight + 40;
    int steps = SaveKilledAt(0, save);
    std::map<std::string, std::string> second = FolderFiles(folder);
    std::vector<float> secondHeights = LoadedHeights();
    ASSERT_NE(first["terrain.hf"], second["terrain.hf"]);
    ASSERT_NE(first["terrain.png"], second["terrain.png"]);
    // The journal, a rename for each file, the journal's removal.
    ASSERT_EQ(steps, (int)second.size() + 2);

    for (int step = 1; step <= steps; ++step) {
        SCOPED_TRACE("killed at step " + std::to_string(step));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        for (const auto& [name, bytes] : first)
            WriteWholeFile(folder + "/" + name, bytes);
        ASSERT_EQ(SaveKilledAt(step, save), -SIGKILL);
        // Start-up clears the whole per-user folder; a track's load, its
        // own folder.
        if (step % 2)
            DataSaveRecoverAll();
        else
            DataSaveRecoverFolder(folder.c_str(), 0);
        // Once the journal is in place the save is done.
        bool renewed = step > 1;
        EXPECT_TRUE(FolderFiles(folder) == (renewed ? second : first));
        std::vector<float> heights = LoadedHeights();
        ASSERT_EQ(heights.size(), firstHeights.size());
        const std::vector<float>& expected = renewed ? secondHeights : firstHeights;
        size_t differing = 0;
        for (size_t k = 0; k < heights.size(); ++k)
            differing += heights[k] != expected[k];
        EXPECT_EQ(differing, 0u);
    }
}

// The whole program killed between two renames of its save: the next
// start finishes the save before the track loads.
TEST(GameEditorSave, AProgramKilledMidSaveIsFinishedAtTheNextStart)
{
    std::map<std::string, std::string> first, second;
    Game game;
    std::string folder = game.data / "Trelmo/ravorireve";
    {
        EditorSession editor(game);
        editor.Save();
        first = FolderFiles(folder);
        editor.Press();
        editor.Save();
        second = FolderFiles(folder);
        EXPECT_EQ(editor.Finish(), 0);
    }
    ASSERT_NE(first["terrain.png"], second["terrain.png"]);
    {
        // The editor holds the second save's track; the disk, the first's.
        EditorSession editor(game);
        for (const auto& [name, bytes] : first)
            WriteWholeFile(folder + "/" + name, bytes);
        // The journal's rename, then two of the files'.
        std::string trace = "strace -o /dev/null -p " + std::to_string(editor.running.pid) +
                            " -e trace=rename,renameat,renameat2 -e inject=rename,renameat,renameat2:signal=KILL:when=4";
        ASSERT_EQ(std::system((trace + " >/dev/null 2>&1 &").c_str()), 0);
        ASSERT_TRUE(ProgramAwaitTracer(editor.running)) << "strace attached to the editor";
        // Killed in the save, the game draws no frame to wait for.
        editor.Send("key --window " + editor.window.id + " s");
        EXPECT_TRUE(KilledWithin(editor.running)) << "killed in the save: it ran to its end, or never came";
        ProgramFinish(editor.running);
    }
    EXPECT_TRUE(FolderFiles(folder) != second) << "the kill came after the last rename";
    // The last run's log would answer the wait below at once.
    std::remove((game.data / "Trelmo/lastlog.txt").c_str());
    RunningProgram again = ProgramStart(BuiltProgram("trelmo"), {"--track", "ravorireve", "--nosound"},
                                        WithWindow(game.Environment()));
    EXPECT_TRUE(ProgramAwaitText(again, game.data / "Trelmo/lastlog.txt", "MB texture memory used"));
    kill(again.pid, SIGTERM);
    ProgramFinish(again);
    EXPECT_TRUE(FolderFiles(folder) == second);
    EXPECT_NE(game.Log().find("Finished the save cut short in '" + folder + "/save."), std::string::npos);
}

// With a plain file where the track folder would be (in both search
// folders), Save says which file it could not open, in save order.
TEST(GameEditorSave, SaveIntoAPlainFileSaysSoForEveryFile)
{
    Game game;
    TempDir program;
    std::filesystem::create_symlink(BuiltProgram("zzzz.qrb"), program.path / "zzzz.qrb");
    WriteWholeFile(program / "ravorireve", "not a folder");
    WriteWholeFile(game.data / "Trelmo/ravorireve", "not a folder");
    {
        EditorSession editor(game, {{"ZQ_HOME", program.path.string()}});
        editor.Key("s");
        EXPECT_TRUE(ProgramAwaitText(editor.running, game.data / "Trelmo/lastlog.txt", "Can't open 'edinfo'"));
        EXPECT_EQ(editor.Finish(), 0);
    }
    std::string log = game.Log();
    size_t at = 0;
    for (const char* file : {"billboards", "timing_gates", "terrain.hf", "statues", "edinfo"}) {
        size_t next = log.find(std::string("Can't open '") + file + "'", at);
        EXPECT_NE(next, std::string::npos) << file << " in order, log:\n" << log;
        at = next == std::string::npos ? at : next;
    }
    EXPECT_EQ(ReadWholeFile(game.data / "Trelmo/ravorireve"), "not a folder");
    EXPECT_EQ(ReadWholeFile(program / "ravorireve"), "not a folder");
}
