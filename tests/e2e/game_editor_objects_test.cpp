// The editor's object tools in the game: statues duplicated and deleted,
// decals painted and cleared, a gate's switch point cleared and set, then
// the track saved and exported.
#include "tests/e2e/game_window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// 800 x 512 at Zoom 1 over the 1024 ft field: one pixel is one foot, and
// pixel (px, py) shows world (px + 112, py + 256), whole feet exactly.
constexpr int Width = 800, Height = 512;
constexpr float OffsetX = 112, OffsetZ = 256;
// The panel: 8 px a unit, rows 1.5 units apart; row k is centred at
// 12 k - 4 px. Mode buttons are rows 1 to 16, the Timing Gate buttons 26, 27.
constexpr int PanelX = 40;
constexpr int RowY(int row) { return 12 * row - 4; }
// Clear of the panel and the window's edges.
bool InView(float x, float z)
{
    float px = x - OffsetX, pz = z - OffsetZ;
    return px >= 200 && px <= Width - 20 && pz >= 20 && pz <= Height - 20;
}

struct StatueLine {
    float x, offset, z, heading;
    std::string model, texture, shape;
};

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

StatueLine StatueParse(const std::string& line)
{
    StatueLine s{};
    char model[256], texture[256], shape[256];
    EXPECT_EQ(sscanf(line.c_str(), "[%f %f %f] %f %255s %255s %255s", &s.x, &s.offset, &s.z, &s.heading, model, texture,
                     shape),
              7)
        << line;
    s.model = model, s.texture = texture, s.shape = shape;
    return s;
}

std::string StatueFormat(const StatueLine& s, float x, float z)
{
    char line[1024];
    snprintf(line, sizeof line, "[%f %f %f] %f %s %s %s", x, s.offset, z, s.heading, s.model.c_str(),
             s.texture.c_str(), s.shape.c_str());
    return line;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

struct Gate {
    float radius, a[3], d[3];
};

// The checkpoints of a "timing_gates" text, and its two lap-list lines.
std::vector<Gate> GatesParse(const std::vector<std::string>& lines, int* firstLap, int* normalLap)
{
    std::vector<Gate> gates;
    int section = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line == "checkpoints:")
            section = 1;
        else if (line == "firstlap:")
            *firstLap = (int)i + 1, section = 2;
        else if (line == "normallap:")
            *normalLap = (int)i + 1, section = 2;
        else if (section == 1) {
            Gate g{};
            if (sscanf(line.c_str(), "%f [%f %f %f] [%f %f %f]", &g.radius, &g.a[0], &g.a[1], &g.a[2], &g.d[0], &g.d[1],
                       &g.d[2]) == 7)
                gates.push_back(g);
        }
    }
    return gates;
}

// The lap-list line with every entry e written as to.
std::string LapReplaced(const std::string& line, int e, int to)
{
    std::istringstream in(line);
    std::string out;
    for (int entry; in >> entry;)
        out += std::to_string(entry == e ? to : entry) + " ";
    return out;
}

TEST(Game, TheEditorsObjectToolsChangeExactlyWhatTheyTouch)
{
    GeneratedData generated;
    std::vector<std::string> statues = Lines(DataFileBytes("@ravorireve/statues"));
    std::string decals = DataFileBytes("@ravorireve/decals");
    std::vector<std::string> gatesFile = Lines(DataFileBytes("@ravorireve/timing_gates"));
    ASSERT_GT(statues.size(), 10u);
    ASSERT_FALSE(decals.empty());
    int firstLap = -1, normalLap = -1;
    std::vector<Gate> gates = GatesParse(gatesFile, &firstLap, &normalLap);
    ASSERT_GT(gates.size(), 3u);
    ASSERT_GT(firstLap, 0);
    ASSERT_GT(normalLap, 0);

    // Two statues in view with no other statue within twice the pick
    // radius (2.56 ft at Zoom 1), and a free spot.
    std::vector<StatueLine> parsed;
    for (const std::string& line : statues)
        parsed.push_back(StatueParse(line));
    auto clear = [&](float x, float z, size_t except, float apart = 12) {
        for (size_t j = 0; j < parsed.size(); ++j)
            if (j != except && std::hypot(parsed[j].x - x, parsed[j].z - z) < apart)
                return false;
        return std::hypot(x - 330, z - 863) > 60;  // the starting gate's statues
    };
    std::vector<size_t> picked;
    for (size_t i = 0; i < parsed.size() && picked.size() < 2; ++i)
        if (InView(parsed[i].x, parsed[i].z) && clear(parsed[i].x, parsed[i].z, i, 6))
            picked.push_back(i);
    ASSERT_EQ(picked.size(), 2u);
    size_t a = picked[0], b = picked[1];
    float spotX = 0, spotZ = 0;
    for (float z = 300; z < 700 && spotX == 0; z += 16)
        for (float x = 400; x < 880 && spotX == 0; x += 16)
            if (clear(x, z, parsed.size()))
                spotX = x, spotZ = z;
    ASSERT_NE(spotX, 0);

    // A gate plain in both lap lists whose half disc can be pressed in the
    // middle, away from every gate's ends and inside no earlier gate's disc.
    int gate = -1;
    float gateX = 0, gateZ = 0;
    for (int g = 0; g < (int)gates.size() && gate < 0; ++g) {
        const Gate& c = gates[(size_t)g];
        float length = std::hypot(c.d[0], c.d[2]);
        float mx = std::round(c.a[0] + c.radius / 2 * c.d[0] / length);
        float mz = std::round(c.a[2] + c.radius / 2 * c.d[2] / length);
        bool usable = InView(mx, mz) && LapReplaced(gatesFile[(size_t)firstLap], g, -1).find("-1") != std::string::npos &&
                      LapReplaced(gatesFile[(size_t)normalLap], g, -1).find("-1") != std::string::npos;
        for (int o = 0; o < (int)gates.size() && usable; ++o) {
            const Gate& e = gates[(size_t)o];
            float el = std::hypot(e.d[0], e.d[2]);
            float bx = e.a[0] + e.radius * e.d[0] / el, bz = e.a[2] + e.radius * e.d[2] / el;
            float dx = mx - e.a[0], dz = mz - e.a[2];
            usable = std::hypot(dx, dz) > 8 && std::hypot(mx - bx, mz - bz) > 8 &&
                     (o >= g || std::hypot(dx, dz) >= e.radius || dx * e.d[0] + dz * e.d[2] <= 0);
        }
        if (usable)
            gate = g, gateX = mx, gateZ = mz;
    }
    ASSERT_GE(gate, 0);

    Game game;
    WriteWholeFile(game.Config(), "video_mode=Windowed\nxres=800\nyres=512\n");
    // Its frames recorded, so each step waits until the game has taken it.
    RunningProgram running =
        game.Start({"--editor", "--track", "ravorireve", "--nosound", "--lock-fps", "30", "--record-video"}, true);
    FrameReader frames(running, Width, Height);
    GameWindow window = GameWindowOpen(game, running, Width, Height);
    ASSERT_EQ(window.width, Width);
    ASSERT_TRUE(frames.AwaitMore(2)) << "the editor's first frames";
    auto xdo = [&](const std::string& command) {
        CommandOutput("xdotool " + command);
        EXPECT_TRUE(frames.AwaitInputTaken()) << "frames after xdotool " << command;
    };
    // The game reads the pointer again when the X server reports motion of
    // a device, which a warp is not: a step forth and back after it is.
    auto point = [&](int px, int py) {
        xdo("mousemove --window " + window.id + " " + std::to_string(px) + " " + std::to_string(py) +
            " mousemove_relative 1 0 mousemove_relative -- -1 0");
    };
    auto at = [&](float x, float z) { point((int)std::lround(x - OffsetX), (int)std::lround(z - OffsetZ)); };
    auto key = [&](const std::string& name) { xdo("key --window " + window.id + " " + name); };
    auto click = [&] {
        xdo("mousedown --window " + window.id + " 1");
        xdo("mouseup --window " + window.id + " 1");
    };
    auto button = [&](int row) {
        point(PanelX, RowY(row));
        click();
    };
    std::string saved = game.data / "Trelmo/ravorireve";
    // Keys go to the panel while the pointer is over it.
    auto save = [&] {
        point(400, 256);
        std::remove((saved + "/statues").c_str());
        key("s");
        EXPECT_TRUE(TrackSaveAwait(saved, "statues")) << "the save's statues in " << saved;
    };
    CommandOutput("xdotool windowraise " + window.id);
    key("Escape");
    key("Tab");
    // The first frames of the view build its ground textures and take
    // seconds each: the tools are used once a frame shows the brush circle
    // round the pointer, the view drawn and following the pointer.
    point(500, 300);
    ASSERT_GT(frames.Await([](const Picture& p) { return EditorBrushAt(p, 500, 300); }).width, 0)
        << "a frame of the editor's view with the brush round the pointer at (500, 300)";

    // Statues: the first one picked (the press puts it on the pointer's
    // whole-foot point), copied to the free spot, the second deleted.
    button(14);
    const StatueLine &sa = parsed[a], &sb = parsed[b];
    float ax = std::round(sa.x), az = std::round(sa.z);
    at(ax, az);
    click();
    at(spotX, spotZ);
    key("d");
    at(sb.x, sb.z);
    key("x");
    // Arrow markers on the statues, the copied one highlighted; kept to look at.
    at(ax + 40, az + 30);
    GameWindowShot(window, "editor_statues");

    // Decals: a press on bare ground copies the selected decal there, a held
    // drag paints a chain, 'X' clears everything within 50 ft again.
    button(16);
    at(spotX, spotZ);
    xdo("mousedown --window " + window.id + " 1");
    for (int step = 1; step <= 16; ++step)
        at(spotX + 2.0f * (float)step, spotZ);
    xdo("mouseup --window " + window.id + " 1");
    save();
    int painted = (int)Lines(ReadWholeFile(saved + "/decals")).size() - (int)Lines(decals).size();
    EXPECT_GT(painted, 10);
    at(spotX + 16, spotZ);
    key("X");

    // The gate: picked in its half disc, its switch points cleared, saved, set again.
    key("9");
    at(gateX, gateZ);
    click();
    button(27);
    save();
    std::vector<std::string> cleared = Lines(ReadWholeFile(saved + "/timing_gates"));
    std::vector<std::string> expectedGates = gatesFile;
    expectedGates[(size_t)firstLap] = LapReplaced(gatesFile[(size_t)firstLap], gate, gate + 100000);
    expectedGates[(size_t)normalLap] = LapReplaced(gatesFile[(size_t)normalLap], gate, gate + 100000);
    EXPECT_EQ(Joined(cleared), Joined(expectedGates));
    button(26);
    save();
    // The export is renamed into place whole.
    key("p");
    EXPECT_TRUE(AwaitWithin(ProgramWaitSeconds, [&] { return std::filesystem::exists(saved + "/track.pov"); }))
        << "the export's track.pov in " << saved;

    std::vector<std::string> expected = statues;
    expected[a] = StatueFormat(sa, ax, az);
    expected.push_back(StatueFormat(sa, spotX, spotZ));
    expected.erase(expected.begin() + (long)b);
    EXPECT_EQ(ReadWholeFile(saved + "/statues"), Joined(expected));
    EXPECT_EQ(ReadWholeFile(saved + "/decals"), decals);
    EXPECT_EQ(ReadWholeFile(saved + "/timing_gates"), Joined(gatesFile));

    // The export holds the copy where it was put and not the deleted one.
    std::string pov = ReadWholeFile(saved + "/track.pov");
    auto placed = [&](float x, float z) {
        char head[64], tail[64];
        snprintf(head, sizeof head, "\t\ttranslate <%f,", x);
        snprintf(tail, sizeof tail, ",%f>\n", z);
        for (size_t from = pov.find(head); from != std::string::npos; from = pov.find(head, from + 1)) {
            size_t end = pov.find('\n', from);
            if (pov.compare(end + 1 - strlen(tail), strlen(tail), tail) == 0)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(placed(spotX, spotZ));
    EXPECT_TRUE(placed(ax, az));
    EXPECT_FALSE(placed(sb.x, sb.z));
    EXPECT_NE(pov.find("#declare ground = height_field {"), std::string::npos);

    kill(running.pid, SIGTERM);
    ProgramResult run = ProgramFinish(running);
    EXPECT_EQ(run.exitCode, 0);
}

} // namespace
