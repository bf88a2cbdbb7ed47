// The generated racing lines of both tracks, read as the game reads them:
// every section has lines, each starting on the curve the previous
// section's lines end on, points a quarter second of travel apart, the
// jumps flown.
#include "tests/robots/line_fixture.h"

#include <cmath>
#include <optional>

namespace {

// Sets up search folders over an empty user folder and the binary tree, then reads the gates of
// the track named by the parameter. TearDown resets search itself because user is declared after
// it and would otherwise be destroyed first.
struct GeneratedLines : testing::TestWithParam<const char*> {
    char folder[16] = {};
    std::optional<TestSearchFolders> search;
    void SetUp() override
    {
        search.emplace(user.path.string(), TRELMO_BINARY_DIR "/bin");
        // One byte less than the zeroed array, so the name stays terminated even when cut at 15
        // characters.
        strncpy(folder, GetParam(), sizeof folder - 1);
        TrackName.folder = folder;
        TimingGatesRead((std::string("@") + folder + "/timing_gates").c_str());
    }
    void TearDown() override
    {
        TimingGatesFree();
        TrackName.folder = nullptr;
        search.reset();
    }
    TempDir user;
};

TEST_P(GeneratedLines, EverySectionChainsOnItsLanes)
{
    ASSERT_TRUE(LineMemoryExists());
    int rf = TimingGates.firstLapGates, rl = TimingGates.normalLapGates, sections = rf + rl;
    int airborne[LineSkillCount] = {};
    for (int skill = 0; skill < LineSkillCount; ++skill) {
        // Cleared before each load, so one skill's lines can't be counted as the next one's.
        LineMemoryClear();
        LineMemoryLoad(skill);
        for (int s = 0; s < sections; ++s) {
            const LineSlot* slots = LineSectionSlots(s);
            // For the last section s + 1 equals rf + rl, one past the end, so it has to go through
            // LineSectionIndex.
            const LineSlot* next = LineSectionSlots(LineSectionIndex(s + 1));
            int used = 0;
            for (int i = 0; i < LineSlotsPerSection; ++i) {
                const LineSlot& line = slots[i];
                if (line.count <= 0)
                    continue;
                used++;
                EXPECT_EQ(line.runs, 0);
                EXPECT_GT(line.learnTime, 0);
                EXPECT_GT(line.learnTime2, line.learnTime);
                // LineFollows gives a line of two points no successors, so a shorter line would
                // fail the check below whatever its shape.
                ASSERT_GE(line.count, 3) << s;
                int successors = 0;
                for (int j = 0; j < LineSlotsPerSection; ++j)
                    successors += LineFollows(&line, &next[j]) != 0;
                EXPECT_GE(successors, 1) << GetParam() << " skill " << skill << " section " << s << " line " << i;
                for (int k = 0; k + 1 < line.count; ++k) {
                    const LinePoint &a = line.points[k], &b = line.points[k + 1];
                    // Measured in x and z only; height doesn't count. Airborne points carry
                    // negative speeds, hence the sizes: speeds 30 and -40 allow 0.25 * 40 + 2 = 12
                    // ft.
                    float gap = std::hypot(b.x - a.x, b.z - a.z);
                    // A quarter second at the speeds around, closer at the ends.
                    EXPECT_LE(gap, 0.25f * std::fmax(std::fabs(a.speed), std::fabs(b.speed)) + 2.0f) << s << " " << k;
                    EXPECT_TRUE(std::isfinite(a.lean) && std::fabs(a.lean) < 1.2f);
                    // A step counts as flown only when both its ends are airborne.
                    airborne[skill] += a.speed < 0 && b.speed < 0;
                }
            }
            EXPECT_GE(used, 3) << GetParam() << " section " << s;
        }
        // Some chain round the normal lap closes, and the first lap leads onto it.
        std::vector<uint8_t> back((size_t)std::max(rf, rl) * 2025);
        LineChainTable table;
        // back holds 45 * 45 = 2025 bytes a section and is sized for the longer lap, so both
        // solves can share it.
        LineChainSolve(back.data(), table, rf, rl, LineSkillExplore);
        // The lowest slot whose chain ends on the slot it began with, so it can be ridden lap
        // after lap. It must be picked before the second solve overwrites table.
        int closing = -1;
        for (int k = 0; k < LineSlotsPerSection && closing < 0; ++k)
            if (table[k][k] < LineCostImpossible)
                closing = k;
        ASSERT_GE(closing, 0) << skill;
        LineChainSolve(back.data(), table, 0, rf, LineSkillExplore);
        int opening = 0;
        for (int k = 0; k < LineSlotsPerSection; ++k)
            opening += table[k][closing] < LineCostImpossible;
        EXPECT_GE(opening, 1) << skill;
    }
    bool jumps = strcmp(GetParam(), "ravorireve") == 0;
    // Holds both ways: ravorireve needs flown steps at every skill, testflat must have none.
    for (int skill = 0; skill < LineSkillCount; ++skill)
        EXPECT_EQ(airborne[skill] > 0, jumps) << skill;
}

INSTANTIATE_TEST_SUITE_P(Tracks, GeneratedLines, testing::Values("ravorireve", "testflat"));

} // namespace
