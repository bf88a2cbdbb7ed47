// Race start's share of the line store: the last race's lines saved (with
// --learn) and cleared, the skill's file loaded, pruned and analysed, and
// every line's last pick put far in the past.
#include "tests/game/race_start_fixture.h"
#include "tests/support/hostile_bytes.h"
#include "tests/support/platform_state.h"

#include "common/program_values.h"
#include "game/run_options.h"
#include "robots/line_memory.h"
#include "track/timing_gates.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace {

struct LineRaceStart : RaceStartTest {
    TempDir logs;
    std::string logName = logs / "log.txt";
    std::optional<TestLog> logging;
    void SetUp() override
    {
        RaceStartTest::SetUp();
        logging.emplace(logName);
        LineLoadedSkill = -1;
    }
    void TearDown() override
    {
        RunOptions.learn = 0;
        DebugLevel = 0;
        RaceStartTest::TearDown();
        logging.reset();
    }
    int Used(int section)
    {
        int used = 0;
        for (int i = 0; i < LineSlotsPerSection; ++i)
            used += LineSectionSlots(section)[i].count > 0;
        return used;
    }
};

TEST_F(LineRaceStart, TheSkillsLinesAreLoadedAnalysedAndSavedAtTheNextStart)
{
    ASSERT_TRUE(TrackChoose("ravorireve"));
    RunOptions.learn = 1;
    DebugLevel = 1;
    RaceStart(Lineup, 0, 0, 0, 1000, 2);
    ASSERT_TRUE(LineMemoryExists());
    EXPECT_EQ(LineLoadedSkill, 2);
    int sections = TimingSectionCount();
    for (int s = 0; s < sections; ++s)
        EXPECT_GE(Used(s), 3) << s;
    for (int i = 0; i < sections * LineSlotsPerSection; ++i)
        EXPECT_EQ(TimingGates.lines.slots[i].lastPicked, -1000000);
    // No line has its five runs yet: nothing chosen.
    for (int i = 0; i < 3 * sections; ++i)
        EXPECT_EQ(TimingGates.lines.chosenIds[i], 0);

    // A run credited during the race is in the file the next start writes,
    // and in the store it reads back.
    LineSlot& ridden = LineSectionSlots(3)[1];
    ridden.runs = 1, ridden.sumTime = 300, ridden.sumTime2 = 700, ridden.bestTime = 300;
    RaceStart(Lineup, 0, 0, 0, 1000, 2);
    std::string file = std::string(getenv("XDG_DATA_HOME")) + "/Trelmo/ravorireve/lines_expert";
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(LineSectionSlots(3)[1].runs, 1);
    EXPECT_EQ(LineSectionSlots(3)[1].sumTime2, 700);
    EXPECT_EQ(LineSectionSlots(3)[0].runs, 0);

    VoskLogClose();
    std::ifstream in(logName);
    std::stringstream text;
    text << in.rdbuf();
    // Each section's slot count as the file has it, then each skill's laps.
    EXPECT_NE(text.str().find("] 16: "), std::string::npos);
    EXPECT_NE(text.str().find("First lap: "), std::string::npos);
    EXPECT_NE(text.str().find("Normal lap: "), std::string::npos);
}

TEST_F(LineRaceStart, WithoutLearnNothingIsWritten)
{
    ASSERT_TRUE(TrackChoose("ravorireve"));
    RaceStart(Lineup, 0, 0, 0, 1000, 0);
    EXPECT_EQ(LineLoadedSkill, 0);
    LineSectionSlots(3)[1].runs = 4;
    RaceStart(Lineup, 0, 0, 0, 1000, 0);
    EXPECT_EQ(LineSectionSlots(3)[1].runs, 0);
    EXPECT_FALSE(std::filesystem::exists(std::string(getenv("XDG_DATA_HOME")) + "/Trelmo/ravorireve"));
}

TEST_F(LineRaceStart, ALinesFileUnpackingPastItsBoundIsPassedOverAndTheRaceGoesOn)
{
    ASSERT_TRUE(TrackChoose("ravorireve"));
    RaceStart(Lineup, 0, 0, 0, 1000, 2);
    int sections = TimingSectionCount();
    ASSERT_GT(sections, 0);
    // A line in every section, then spaces past the bound.
    std::string text = "ct03 " + std::to_string(sections) + "\n";
    for (int s = 0; s < sections; ++s)
        text += "1\n2 10 20 0 1000000 1000000 0 0 0\n[0 0 0] 10 0\n[0 0 -5] 10 0\n";
    text += std::string((size_t)LineFileBytesMax, ' ');
    std::string folder = std::string(getenv("XDG_DATA_HOME")) + "/Trelmo/ravorireve/";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + LineSkillFileNames[2] + ".gz", std::ios::binary) << GzipBytes(text);
    RaceStart(Lineup, 0, 0, 0, 1000, 2);
    EXPECT_EQ(LineLoadedSkill, 2);
    EXPECT_TRUE(ConsoleHas("is larger than"));
    for (int s = 0; s < sections; ++s)
        EXPECT_EQ(Used(s), 0) << s;
    int bikes = 0;
    for (const RaceSlot& slot : RaceSlots)
        bikes += slot.bike != nullptr;
    EXPECT_GT(bikes, 0);
}

} // namespace
