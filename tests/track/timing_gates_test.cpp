/*
 * Feeds timing gate files to TimingGatesRead and checks what ends up in the global StartingGate,
 * TimingGates and Statues. A test hands its text to the fixture, which writes it to a temporary
 * data folder and returns the "@" name that the reader opens. Since results live in globals, a
 * case that needs a clean start makes its own TrackFixture, whose destructor frees them. The tests
 * cover the section rules, gate statues, line storage, writing back, logging and malformed input.
 */
#include "tests/track/track_fixture.h"

#include "common/program_values.h"
#include "platform/vosk_base.h"
#include "tests/support/platform_state.h"
#include "tests/support/save_temporaries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double Pi = std::numbers::pi;

// Checkpoint i has radius 10, stands at x = 10 * i, z = 5, and faces -z. The text ends in a
// newline, so a caller can append the next section word directly.
std::string Checkpoints(int count)
{
    std::string text = "checkpoints:\n";
    for (int i = 0; i < count; ++i)
        text += "10 [" + std::to_string(i * 10) + " 0 5] [0 0 -1]\n";
    return text;
}

// The first lap's entries and the normal lap's lie back to back in one array, so the sum of both
// counts is its length.
std::vector<int> Laps()
{
    const TimingGatesBlock& g = TimingGates;
    return std::vector<int>(g.lapList, g.lapList + g.firstLapCount + g.normalLapCount);
}

TEST(TimingGates, Sections)
{
    // First words, headings, normalisation and the success rule.
    struct Case {
        const char* name;
        std::string text;
        // Also the expected number of statues: a start place gets one gate statue, and nothing
        // else here creates any.
        int places;
        int checkpoints;
        // Entries as stored, after limiting. An entry of 100000 or more is a checkpoint index plus
        // 100000 and starts no section. With 5 checkpoints the highest index is 4, so 100007
        // becomes 100004, 7 becomes 4 and -2 becomes 0.
        std::vector<int> laps;
        // Entries that start a section, so those below 100000: a first lap of 100003 100004 4 0
        // has 2. A first lap with none of these fails the read, which leaves no checkpoints and no
        // laps.
        int firstGates, normalGates;
    } cases[] = {
        {"no places before checkpoints", Checkpoints(2) + "firstlap: 0 1 normallap: 1 0\n", 0, 2, {0, 1, 1, 0}, 2, 2},
        {"places", "startinggate:\n[1 2 3] 0.5\n[4 5 6] -0.5\n" + Checkpoints(1) + "firstlap: 0 normallap: 0", 2, 1,
         {0, 0}, 1, 1},
        {"entries limited", Checkpoints(5) + "firstlap: 100003 100007 7 -2\nnormallap: 1\n", 0, 5,
         {100003, 100004, 4, 0, 1}, 2, 1},
        {"first lap of switch points only", Checkpoints(5) + "firstlap: 100001 100002\nnormallap: 1\n", 0, 0, {}, 0, 0},
        {"no normal lap", Checkpoints(5) + "firstlap: 1\n", 0, 0, {}, 0, 0},
        {"normal lap without a first lap", Checkpoints(5) + "normallap: 1\n", 0, 0, {}, 0, 0},
        {"places kept without checkpoints", "startinggate:\n[1 2 3] 0\nfirstlap: 0\n", 1, 0, {}, 0, 0},
        {"unknown first word", "gates:\n" + Checkpoints(1) + "firstlap: 0 normallap: 0", 0, 0, {}, 0, 0},
    };
    for (const Case& c : cases) {
        TrackFixture track;
        TimingGatesRead(track.Data("t/timing_gates", c.text).c_str());
        EXPECT_EQ(StartingGate.count, c.places) << c.name;
        EXPECT_EQ(TimingGates.checkpointCount, c.checkpoints) << c.name;
        // The array exists exactly when there are checkpoints, so a failed read must leave the
        // pointer null as well as the count zero.
        EXPECT_EQ(TimingGates.checkpoints != nullptr, c.checkpoints > 0) << c.name;
        EXPECT_EQ(Laps(), c.laps) << c.name;
        EXPECT_EQ(TimingGates.firstLapGates, c.firstGates) << c.name;
        EXPECT_EQ(TimingGates.normalLapGates, c.normalGates) << c.name;
        EXPECT_EQ(Statues.count, c.places) << c.name;
    }
}

TEST(TimingGates, StartPlacesAndTheirGates)
{
    TrackFixture track;
    track.Data("startgate.shp", ShapeOfRadius(1));
    TimingGatesRead(track.Data("t/timing_gates", "startinggate:\n"
                                                 "[ 40 1.5 30 ] 4.0\n"
                                                 "[ 20 0 30 ] -1.0\n" +
                                                     Checkpoints(1) + "firstlap: 0 normallap: 0")
                        .c_str());
    ASSERT_EQ(StartingGate.count, 2);
    const StartPlace& p = StartingGate.places[0];
    // Headings are brought into the range -Pi to Pi: 4.0 is past Pi and becomes about -2.283,
    // while -1.0 below stays as it is.
    EXPECT_NEAR(p.heading, 4.0 - 2 * Pi, 1e-5);
    EXPECT_FLOAT_EQ(StartingGate.places[1].heading, -1.0f);
    EXPECT_FLOAT_EQ(p.position[1], 1.5f);
    // The gate stands 3 ft ahead of the place, on the ground plus the place's y.
    const Statue* gate = StatueAt(p.statue);
    ASSERT_NE(gate, nullptr);
    // Forward is (-sin, -cos) of the heading. For 4.0 that puts the gate at x = 42.27, z = 31.96.
    EXPECT_NEAR(gate->x, 40 - 3 * sin(p.heading), 1e-4);
    EXPECT_NEAR(gate->z, 30 - 3 * cos(p.heading), 1e-4);
    // The fixture's ground rises 0.5 ft per foot of x, and the height is taken under the gate, not
    // under the place: 0.5 * 42.27 + 1.5 = 22.64.
    EXPECT_NEAR(gate->y, 0.5 * gate->x + 1.5, 1e-3);
    EXPECT_STREQ(gate->modelName, "@startgate.kw");
    EXPECT_STREQ(gate->textureName, "@startgate.ppm");
    ASSERT_NE(gate->shape, nullptr);
    EXPECT_EQ(StatueAt(StartingGate.places[1].statue)->shape->source, gate->shape->source);
}

TEST(TimingGates, LineStoreOfEverySection)
{
    TrackFixture track;
    TimingGatesRead(
        track.Data("t/timing_gates", Checkpoints(6) + "firstlap: 0 1 100002 2 3\nnormallap: 0 1 2 3 4 5 100000\n")
            .c_str());
    // The laps have 5 + 7 = 12 entries, and the two from 100000 up start no section, which leaves
    // 10.
    ASSERT_EQ(TimingSectionCount(), 10);
    ASSERT_NE(TimingGates.lines.slots, nullptr);
    ASSERT_NE(TimingGates.lines.chosenIds, nullptr);
    EXPECT_EQ(TimingGates.lines.idCounter, 0);
    // The last index is the final slot of the tenth section, so the whole store must be allocated
    // and initialised.
    for (int i : {0, 44, 45, 10 * LineSlotsPerSection - 1}) {
        const LineSlot& s = TimingGates.lines.slots[i];
        EXPECT_EQ(s.points, nullptr);
        EXPECT_EQ(s.count, 0);
        EXPECT_EQ(s.learnTime, LineTimeNone);
        EXPECT_EQ(s.learnTime2, LineTimeNone);
        EXPECT_EQ(s.bestTime, LineTimeNone);
        EXPECT_EQ(s.bestTime2, LineTimeNone);
        EXPECT_EQ(s.runs + s.sumTime + s.sumTime2 + s.failures + s.id, 0);
    }
    // There are three chosen ids to a section.
    for (int i = 0; i < 3 * 10; ++i)
        EXPECT_EQ(TimingGates.lines.chosenIds[i], 0);
    // A second read replaces the first one's arrays (ASan sees a leak).
    TimingGatesRead(track.Data("t/timing_gates", Checkpoints(1) + "firstlap: 0 normallap: 0\n").c_str());
    EXPECT_EQ(TimingSectionCount(), 2);
}

TEST(TimingGates, WriteReadsBack)
{
    TrackFixture track;
    track.Data("startgate.shp", ShapeOfRadius(1));
    // Both headings already lie within -Pi to Pi, so they come back unchanged.
    const std::string text = "startinggate:\n[1.5 2 3.25] 0.5\n[4 5 6] -3\n"
                             "checkpoints:\n12.5 [100 2 200] [0 0 -1]\n8 [300 0.125 -40] [0.6 0 0.8]\n"
                             "firstlap: 0 100001 1\nnormallap: 1 0\n";
    TimingGatesRead(track.Data("t/timing_gates", text).c_str());
    // The writer saves to the per-user folder, which is searched before the data folder, so the
    // later read of the same name gets the written file.
    ASSERT_EQ(TimingGatesWriteFolder("@t"), 1);
    const std::string written = track.Written("t/timing_gates");
    EXPECT_EQ(written, "startinggate:\n"
                       "[1.500000 2.000000 3.250000] 0.500000\n"
                       "[4.000000 5.000000 6.000000] -3.000000\n"
                       "checkpoints:\n"
                       "12.500000 [100.000000 2.000000 200.000000] [0.000000 0.000000 -1.000000]\n"
                       "8.000000 [300.000000 0.125000 -40.000000] [0.600000 0.000000 0.800000]\n"
                       "firstlap:\n0 100001 1 \nnormallap:\n1 0 \n");
    // What the writer wrote reads as what was read.
    TimingGatesRead("@t/timing_gates");
    EXPECT_EQ(StartingGate.count, 2);
    EXPECT_FLOAT_EQ(StartingGate.places[1].heading, -3.0f);
    EXPECT_EQ(TimingGates.checkpointCount, 2);
    EXPECT_FLOAT_EQ(TimingGates.checkpoints[1].radius, 8.0f);
    EXPECT_FLOAT_EQ(TimingGates.checkpoints[1].direction[2], 0.8f);
    // Entry 100001 keeps its offset through the round trip; without it, the gate would start a
    // section.
    EXPECT_EQ(Laps(), (std::vector<int>{0, 100001, 1, 1, 0}));
    EXPECT_EQ(SaveLeftoversIn(track.dir / "user/Trelmo/t"), 0);
}

TEST(TimingGates, DebugLineAndMissingFile)
{
    TrackFixture track;
    TestLog logging(track.dir / "log.txt");
    ScopedValue debug(DebugLevel, 1);
    TimingGatesRead(track.Data("t/timing_gates", Checkpoints(3) + "firstlap: 0 1 2 normallap: 2 100000\n").c_str());
    TimingGatesRead("@t/none");
    EXPECT_EQ(TimingGates.checkpointCount, 0);
    EXPECT_EQ(StartingGate.count, 0);
    VoskLog(nullptr);
    // The message counts lap entries, not gates that start a section: the normal lap "2 100000" is
    // reported as 2, though only one of them starts a section.
    EXPECT_NE(ReadWholeFile(track.dir / "log.txt").find("Found 3 timing gates, first lap has 3 gates, normal lap has 2"),
              std::string::npos);
}

TEST(TimingGates, HostileFiles)
{
    struct Case {
        const char* name;
        std::string text;
        int checkpoints;
        // Null where no warning text is looked for.
        const char* warning;
    } cases[] = {
        // The 257th checkpoint is taken for the next section word.
        {"300 checkpoints", Checkpoints(300) + "firstlap: 0 normallap: 0\n", 0, "more than 256 checkpoints"},
        {"negative indices", Checkpoints(3) + "firstlap: -1 -100000 -2147483647\nnormallap: -5\n", 3, nullptr},
        {"huge indices", Checkpoints(3) + "firstlap: 0 2147483647 normallap: 99999\n", 3, nullptr},
        {"cut in a checkpoint", "checkpoints:\n10 [1 2", 0, nullptr},
        {"words only", "startinggate: checkpoints: firstlap: normallap:", 0, nullptr},
        {"empty", "", 0, nullptr},
    };
    for (const Case& c : cases) {
        TrackFixture track;
        TimingGatesRead(track.Data("t/timing_gates", c.text).c_str());
        EXPECT_EQ(TimingGates.checkpointCount, c.checkpoints) << c.name;
        for (int i = 0; i < TimingGates.firstLapCount + TimingGates.normalLapCount; ++i) {
            // The remainder drops the no-section offset. It keeps the sign in C++, so an unlimited
            // -1 would stay -1 and fail here.
            int e = TimingGates.lapList[i] % LapNoSection;
            EXPECT_TRUE(e >= 0 && e < TimingGates.checkpointCount) << c.name;
        }
        if (c.warning) {
            // The fixture clears the console, so the count covers this case alone.
            EXPECT_EQ(ConsoleLinesWith(c.warning), 1) << c.name;
        }
    }
    TrackFixture track;
    TimingGatesRead(track.Data("t/timing_gates", Checkpoints(3) + "firstlap: -1 -100000 2147483647\nnormallap: -5\n").c_str());
    // The remainder test above cannot tell -100000 from 0, so exact values are checked here.
    // Negative entries become 0, and 2147483647 becomes 100002, the last of 3 checkpoints with the
    // offset kept.
    EXPECT_EQ(Laps(), (std::vector<int>{0, 0, 100002, 0}));
}

} // namespace
