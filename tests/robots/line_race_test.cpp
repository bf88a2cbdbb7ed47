// Four robots of different personalities race ravorireve on the generated
// lines, as the game runs a race: over two laps all finish without a
// skipped gate and without being dragged, and the same start gives the
// same results.
#include "tests/game/race_start_fixture.h"

#include "bike/bike_laps.h"
#include "bike/bike_setup.h"
#include "game/race_outcome.h"
#include "game/race_tick.h"
#include "robots/auto_pilot_personality.h"
#include "robots/line_memory.h"
#include "track/timing_gates.h"

#include <regex>

namespace {

struct RobotRace : RaceStartTest {
    // The race from race tick 0; the results file's text, its date cut out.
    std::string Race(int32_t extraLaps)
    {
        int32_t lineup[RaceSlotCount] = {};
        for (int s = 0; s < 4; ++s)
            lineup[s] = LineupRobotNumbered + 10 + s;
        RaceClock.tick = 0;
        RaceStart(lineup, 0, 0, 0, extraLaps, 2);
        const char* personalities[] = {"dovan", "velmo", "selbo", "tester"};
        for (int s = 0; s < 4; ++s) {
            EXPECT_NE(RaceSlots[s].bike, nullptr);
            if (!RaceSlots[s].bike)
                return "";
            AutoPilotSetPersonality(RaceSlots[s].bike, personalities[s]);
        }
        int dragged = 0;
        bool all = false;
        for (int t = 0; t < 128 * 600 && !all; ++t) {
            RaceTick();
            all = true;
            for (int s = 0; s < 4; ++s) {
                const Bike* bike = RaceSlots[s].bike;
                all = all && bike->finished;
                // Past 19 s without progress a recovering robot is dragged.
                dragged += bike->recovery > 0 && (RaceClock.tick - bike->progressTick) * TickSeconds > 19.0;
            }
        }
        EXPECT_TRUE(all);
        EXPECT_EQ(dragged, 0);
        for (int s = 0; s < 4; ++s) {
            const Bike* bike = RaceSlots[s].bike;
            EXPECT_GE(bike->gateCount, TimingGates.firstLapCount + (extraLaps - 1) * TimingGates.normalLapCount) << s;
            for (int i = 0; i < bike->gateCount; ++i)
                EXPECT_NE(BikeGateTick(bike, i), -1) << s << " " << i;
        }
        EXPECT_EQ(ResultsFinal, 1);
        EXPECT_EQ(FinalStandings.count, 4);
        std::string text = ReadWholeFile(std::string(getenv("XDG_DATA_HOME")) + "/Trelmo/results.txt");
        return std::regex_replace(text, std::regex("Date=[0-9]+"), "Date=");
    }
};

TEST_F(RobotRace, FourRobotsFinishTwoLaps)
{
    ASSERT_TRUE(TrackChoose("ravorireve"));
    EXPECT_FALSE(Race(2).empty());
}

// Bit for bit over every tick is the digest test's; this is the same
// start's whole race, lines learnt and results written, twice in one run.
TEST_F(RobotRace, TheSameStartGivesTheSameResults)
{
    ASSERT_TRUE(TrackChoose("ravorireve"));
    std::string first = Race(1);
    ASSERT_FALSE(first.empty());
    std::string second = Race(1);
    EXPECT_EQ(first, second);
}

} // namespace
