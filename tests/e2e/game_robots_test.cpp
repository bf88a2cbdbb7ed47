// The robots in the whole game: the start-up robot laps ravorireve on its
// own, and with --learn its runs reach the per-user racing lines, which the
// next run reads back and adds to; with --super-debug the lines and the
// robot's path are drawn over the scene.
#include "tests/e2e/game_window.h"

#include <set>

namespace {

struct LinesSlot {
    int count, learnTime, learnTime2, runs, bestTime, bestTime2, sumTime, sumTime2, failures;
};
using LinesFile = std::vector<std::vector<LinesSlot>>;  // the used slots of each section

// A racing-lines file as the game writes it; empty when it is not one.
LinesFile LinesFileRead(const std::string& text)
{
    std::istringstream in(text);
    std::string word;
    int sections = 0;
    if (!(in >> word >> sections) || word != "ct03")
        return {};
    LinesFile file((size_t)std::max(sections, 0));
    for (std::vector<LinesSlot>& section : file) {
        int n = 0;
        if (!(in >> n))
            return {};
        for (int k = 0; k < n; ++k) {
            LinesSlot s{};
            if (!(in >> s.count >> s.learnTime >> s.learnTime2 >> s.runs >> s.bestTime >> s.bestTime2 >> s.sumTime >>
                  s.sumTime2 >> s.failures))
                return {};
            std::string point;
            for (int p = 0; p < s.count; ++p)
                if (!std::getline(in >> std::ws, point) || point.empty() || point[0] != '[')
                    return {};
            section.push_back(s);
        }
    }
    return file;
}

// "section: runs/failures ..." per section, for a failure's message.
std::string LinesSummary(const LinesFile& file)
{
    std::string text;
    for (size_t s = 0; s < file.size(); ++s) {
        text += std::to_string(s) + ":";
        for (const LinesSlot& slot : file[s])
            text += " " + std::to_string(slot.runs) + "/" + std::to_string(slot.failures);
        text += "\n";
    }
    return text;
}

int RunsOf(const LinesFile& file)
{
    int runs = 0;
    for (const auto& section : file)
        for (const LinesSlot& s : section)
            runs += s.runs;
    return runs;
}

// The real gates of the generated track's first lap: its sections come
// first in the store, the normal lap's after them.
int FirstLapSections()
{
    GeneratedData data;
    std::string text = DataFileBytes("@ravorireve/timing_gates");
    size_t from = text.find("firstlap:"), to = text.find("normallap:");
    if (from == std::string::npos || to == std::string::npos || to < from)
        return 0;
    std::istringstream in(text.substr(from + 9, to - from - 9));
    int real = 0;
    for (int entry; in >> entry;)
        real += entry < 100000;
    return real;
}

// The slot of each "auto pilot: picking" line in order: the robot picks
// one line per section it rides, first lap first, then lap after lap.
std::vector<int> PickedSlots(const std::string& log)
{
    std::vector<int> slots;
    const std::string mark = "] auto pilot: picking ";
    for (size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1))
        slots.push_back(atoi(log.c_str() + at + mark.size()));
    return slots;
}

// Waits until the robot has picked at least n lines; 0 when the game
// ended first.
bool AwaitPicks(const RunningProgram& running, const Game& game, size_t n)
{
    auto picked = [&] { return PickedSlots(game.Log()).size() >= n; };
    return AwaitWithin(ProgramWaitSeconds, [&] { return picked() || ProgramEnded(running); }, 100000) && picked();
}

// Pixels of exactly one colour in a frame.
int PixelsOf(const Picture& picture, unsigned char r, unsigned char g, unsigned char b)
{
    int n = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const unsigned char* p = picture.At(x, y);
            n += p[0] == r && p[1] == g && p[2] == b;
        }
    return n;
}

} // namespace

TEST(GameRobots, TheStartUpRobotsRunsAreLearntAndTheNextRunGrowsThem)
{
    int first = FirstLapSections();
    ASSERT_GT(first, 0);
    Game game;
    std::string linesName = game.data / "Trelmo/ravorireve/lines_novice";

    // First run: the robot rides the first lap and on round the next, so
    // that every section has been ridden and timed together with the one
    // after it.
    RunningProgram running = ProgramStart(
        BuiltProgram("trelmo"), {"--track", "ravorireve", "--warp", "--learn", "--debug", "--nosound"},
        WithWindow(game.Environment()));
    const LinesFile shipped = LinesFileRead(DataFileBytes("@ravorireve/lines_novice"));
    ASSERT_FALSE(shipped.empty());
    const int sections = (int)shipped.size();
    ASSERT_TRUE(AwaitPicks(running, game, (size_t)sections + 3)) << game.Log();
    kill(running.pid, SIGTERM);
    ProgramResult run = ProgramFinish(running);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::string log = game.Log();

    LinesFile learnt = LinesFileRead(ReadWholeFile(linesName));
    ASSERT_EQ((int)learnt.size(), sections);
    std::vector<int> picks = PickedSlots(log);
    std::vector<std::set<int>> picked((size_t)sections);
    for (size_t k = 0; k < picks.size(); ++k) {
        int s = (int)k < first ? (int)k : first + ((int)k - first) % (sections - first);
        picked[(size_t)s].insert(picks[k]);
    }
    int timed = 0;
    for (int s = 0; s < sections; ++s) {
        SCOPED_TRACE("section " + std::to_string(s));
        // The robots learn nothing of their own: the lines stay the shipped ones.
        ASSERT_EQ(learnt[(size_t)s].size(), shipped[(size_t)s].size());
        bool ridden = false;
        for (size_t i = 0; i < learnt[(size_t)s].size(); ++i) {
            const LinesSlot& l = learnt[(size_t)s][i];
            EXPECT_EQ(l.count, shipped[(size_t)s][i].count);
            EXPECT_EQ(l.learnTime2, shipped[(size_t)s][i].learnTime2);
            if (l.runs == 0) {
                EXPECT_EQ(l.bestTime, 1000000);
                continue;
            }
            // Runs only on a line the robot picked there, each timed.
            EXPECT_TRUE(picked[(size_t)s].count((int)i)) << i;
            EXPECT_GT(l.bestTime, 0);
            EXPECT_LE(l.bestTime * l.runs, l.sumTime);
            EXPECT_GT(l.bestTime2, l.bestTime);
            EXPECT_LE(l.bestTime2 * l.runs, l.sumTime2);
            ridden = true;
        }
        timed += ridden;
    }
    EXPECT_EQ(timed, sections) << LinesSummary(learnt);

    // Second run: it reads the file back, section by section as written,
    // and writes it again with the runs grown. With --super-debug its video
    // shows the racing lines in white and the robot's path as markers on
    // the ground, blue where it is in the air.
    RunningProgram second = ProgramStart(
        BuiltProgram("trelmo"),
        {"--track", "ravorireve", "--warp", "--learn", "--super-debug", "--nosound", "--record-video"},
        WithWindow(game.Environment()), true);
    ASSERT_GE(second.outPipe, 0);
    Picture airborne;
    {
        FrameReader frames(second);
        airborne = frames.Await(
            [](const Picture& p) { return PixelsOf(p, 128, 128, 255) > 200 && PixelsOf(p, 128, 128, 128) > 50; });
        if (airborne.width != 0)
            WriteWholeFile(std::string(TRELMO_BINARY_DIR) + "/e2e_robot_lines.ppm",
                           VideoHeader(640, 480) + airborne.pixels);
        EXPECT_TRUE(AwaitPicks(second, game, 12)) << "the second run's robot picking its lines";
        kill(second.pid, SIGTERM);
        frames.Join();
    }
    run = ProgramFinish(second);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(airborne.width, 640) << "no frame showed the robot's path over a jump";
    // The path point the robot aims past is the white marker.
    EXPECT_GT(PixelsOf(airborne, 255, 255, 255), 0);

    log = game.Log();
    size_t at = log.find("] Analyzing lines...");
    ASSERT_NE(at, std::string::npos);
    for (int s = 0; s < sections; ++s) {
        std::string line = "] " + std::to_string(s) + ": " + std::to_string(learnt[(size_t)s].size()) + "\n";
        EXPECT_NE(log.rfind(line, at), std::string::npos) << line;
    }
    LinesFile grown = LinesFileRead(ReadWholeFile(linesName));
    ASSERT_EQ(grown.size(), learnt.size());
    for (int s = 0; s < sections; ++s) {
        ASSERT_EQ(grown[(size_t)s].size(), learnt[(size_t)s].size());
        for (size_t i = 0; i < grown[(size_t)s].size(); ++i) {
            EXPECT_GE(grown[(size_t)s][i].runs, learnt[(size_t)s][i].runs) << s << " " << i;
            EXPECT_GE(grown[(size_t)s][i].failures, learnt[(size_t)s][i].failures) << s << " " << i;
        }
    }
    EXPECT_GT(RunsOf(grown), RunsOf(learnt));
}
