// The line store: sections, the "ct03" file both ways and against damage,
// expected times, the worst line and pruning.
#include "tests/robots/line_fixture.h"
#include "tests/support/console_watch.h"
#include "tests/support/hostile_bytes.h"
#include "tests/support/save_temporaries.h"

#include <filesystem>

namespace {

TEST_F(LineStoreTest, SectionIndexWrapsIntoTheNormalLap)
{
    // Three first lap sections, then two for the normal lap. From r = 3 on the index is 3 + (r -
    // 3) % 2, so r = 5 gives 3 and r = 6 gives 4.
    Make(3, 2);
    const int expected[] = {0, 1, 2, 3, 4, 3, 4, 3};
    for (int r = 0; r < 8; ++r)
        EXPECT_EQ(LineSectionIndex(r), expected[r]) << r;
    // Valid sections are 0 to 4 here, so these are the nearest indices outside either end.
    EXPECT_EQ(LineSectionSlots(5), nullptr);
    EXPECT_EQ(LineSectionSlots(-1), nullptr);
}

// With no normal lap section there is nothing for the index to wrap into, so no store is made and
// the calls below must cope with its absence.
TEST_F(LineStoreTest, NoStoreWithoutRealGatesOnBothLaps)
{
    Make(2, 0);
    EXPECT_FALSE(LineMemoryExists());
    EXPECT_EQ(LineSectionSlots(0), nullptr);
    EXPECT_EQ(LineSlotPickWorst(0), -1);
    LineMemoryLoad(1);
    // Still -1: a load without a store must not mark the skill as loaded, or a later save would
    // take it for the file to write.
    EXPECT_EQ(LineLoadedSkill, -1);
    // No result to compare for these three; the test passes if they return without touching slots
    // that do not exist.
    LineMemoryPrune();
    LineMemoryClear();
    LineAnalyzeAll();
}

// One call only asks whether c and d lie on different sides of the endless line through a and b.
// Two segments really cross when the call with the pairs swapped agrees, which is why each row has
// both answers.
TEST_F(LineStoreTest, SegmentsCrossBySides)
{
    struct Case {
        float a[3], b[3], c[3], d[3];
        int one, both;
    } cases[] = {
        {{0, 0, 0}, {10, 0, 0}, {5, 0, -5}, {5, 0, 5}, 1, 1},    // an X
        {{0, 0, 0}, {10, 0, 0}, {20, 0, -5}, {20, 0, 5}, 1, 0},  // c, d straddle the line only
        {{0, 0, 0}, {10, 0, 0}, {0, 0, 5}, {10, 0, 5}, 0, 0},    // parallel
        {{0, 0, 0}, {10, 0, 0}, {2, 0, 0}, {8, 0, 0}, 0, 0},     // collinear
        {{0, 0, 0}, {10, 0, 0}, {5, 0, 0}, {5, 0, -5}, 1, 1},    // c on the line counts as positive
        {{0, 9, 0}, {10, -9, 0}, {5, 3, -5}, {5, 7, 5}, 1, 1},   // y is ignored
    };
    for (const Case& k : cases) {
        // In the second row c and d straddle z = 0 at x = 20, giving 1, but a and b are both left
        // of x = 20, so the swapped call makes the pair 0.
        EXPECT_EQ(SegmentsCross(k.a, k.b, k.c, k.d), k.one);
        EXPECT_EQ(SegmentsCross(k.a, k.b, k.c, k.d) && SegmentsCross(k.c, k.d, k.a, k.b), k.both);
    }
}

// The fields of a slot line are point count, learnTime, learnTime2, runs, bestTime, bestTime2,
// sumTime, sumTime2 and failures. Too large statistics are halved together, so the averages
// survive: 70000 runs with sumTime 700000 become 35000 with 350000, still 10 a run. In the last
// row four halvings leave sumTime2 at 125000000, above the 100000000 cap, so a fifth is needed.
TEST_F(LineStoreTest, ReadNormalisesAndClampsStatistics)
{
    Make(1, 1);
    struct Case {
        const char* line;
        int runs, sumTime, sumTime2, failures, learnTime2;
    } cases[] = {
        {"1 10 20 70000 5 6 700000 140000000 9", 35000, 350000, 70000000, 4, 20},
        {"1 10 20 1 5 6 100 200 -1", 1, 100, 200, 0, 20},         // failures -1 would divide by zero
        {"1 -10 -20 -3 5 6 -100 -200 2", 0, 0, 0, 2, 0},
        {"1 10 20 10 5 6 1000 2000 200000", 2, 200, 400, 50000, 20},  // halved twice
        {"1 10 20 0 5 6 5 2100000000 0", 0, 5, 100000000, 0, 20},  // no runs to halve: capped
        {"1 10 20 200000 5 6 2000000000 2000000000 0", 6250, 62500000, 62500000, 0, 20},  // five passes
    };
    for (const Case& k : cases) {
        // No "ct03" header or slot count here, because LineSlotRead is called directly and starts
        // at the slot line.
        PutFile(0, std::string(k.line) + "\n[1 2 3] 4 5\n");
        DataFileHolder file(DataFileOpen(FileOf(0).c_str(), "rb"));
        ASSERT_TRUE(file);
        LineSlot& slot = Slot(0, 0);
        // Nonzero starting totals show that the reader adds its one point to both, 7 to 8 and 9 to
        // 10, rather than setting them.
        LinePointTotals held{7, 9};
        ASSERT_EQ(LineSlotRead(file.get(), &slot, &held), 1) << k.line;
        EXPECT_EQ(held.section, 8) << k.line;
        EXPECT_EQ(held.store, 10) << k.line;
        EXPECT_EQ(slot.runs, k.runs) << k.line;
        EXPECT_EQ(slot.sumTime, k.sumTime) << k.line;
        EXPECT_EQ(slot.sumTime2, k.sumTime2) << k.line;
        EXPECT_EQ(slot.failures, k.failures) << k.line;
        EXPECT_EQ(slot.learnTime2, k.learnTime2) << k.line;
        ASSERT_EQ(slot.count, 1);
        EXPECT_FLOAT_EQ(slot.points[0].z, 3);
        EXPECT_FLOAT_EQ(slot.points[0].lean, 5);
        // Every row reads into the same slot, so it has to be emptied before the next one.
        LineSlotReset(&slot);
    }
    // Each of the six lines read took the next id.
    EXPECT_EQ(TimingGates.lines.idCounter, 6);
}

// Saves three lines from scattered slots, clears the store and loads the file again. Used slots
// are packed to the front of their section on the way back, so anything that must survive has to
// be in the file and not in the slot index.
TEST_F(LineStoreTest, WrittenFileReadsBackWithNewIds)
{
    Make(2, 1);
    RunOptions.learn = 1;
    // Makes the load log each section's slot count, which the last check reads.
    DebugLevel = 1;
    Points(Slot(0, 0), Straight(1, 0, 3));
    Points(Slot(0, 7), Straight(2, 0, 2, 5, -12.5f));
    Slot(0, 7).runs = 6, Slot(0, 7).sumTime = 600, Slot(0, 7).sumTime2 = 1300, Slot(0, 7).failures = 2;
    Slot(0, 7).bestTime = 90, Slot(0, 7).bestTime2 = 200;
    Points(Slot(2, 44), {{-1.5f, 2.25f, 3.125f, 40, -0.5f}});
    Slot(2, 44).lastPicked = 77;
    // Moves the counter away from the ids the slots could have, so the 41, 42 and 43 below can
    // only come from the load.
    TimingGates.lines.idCounter = 40;

    // The save writes the file of the skill last loaded, so this stands in for a load of skill 1.
    LineLoadedSkill = 1;
    LineMemorySave(RunOptions.learn);
    ASSERT_TRUE(std::filesystem::exists(FileOf(1)));
    // No temporary file may stay behind beside the finished one.
    EXPECT_EQ(SaveLeftoversIn(std::filesystem::path(FileOf(1)).parent_path()), 0);
    std::string text = ReadWholeFile(FileOf(1));
    // The word and the number of sections, then section 0's count of used slots, then the first
    // line's point count.
    EXPECT_EQ(text.substr(0, 10), "ct03 3\n2\n3");
    // The two 1000000 are LineTimeNone for the learn times that were never set. Each point is its
    // position in brackets, then speed and lean.
    EXPECT_NE(text.find("2 1000000 1000000 6 90 200 600 1300 2\n[2.000000 0.000000 0.000000] -12.500000 0.000000\n"),
              std::string::npos);

    LineMemoryClear();
    EXPECT_EQ(Used(0) + Used(1) + Used(2), 0);
    EXPECT_EQ(Slot(2, 44).lastPicked, 77);  // never saved, never reset
    LineMemoryLoad(1);
    EXPECT_EQ(LineLoadedSkill, 1);
    ASSERT_EQ(Used(0), 2);
    EXPECT_EQ(Used(1), 0);
    ASSERT_EQ(Used(2), 1);
    // Read into slots 0, 1, ... in file order, with new ids in that order.
    EXPECT_EQ(Slot(0, 0).count, 3);
    // Was in slot 7; empty slots are not written, so it comes back right behind the line of slot
    // 0.
    EXPECT_EQ(Slot(0, 1).count, 2);
    EXPECT_EQ(Slot(0, 0).id, 41);
    EXPECT_EQ(Slot(0, 1).id, 42);
    EXPECT_EQ(Slot(2, 0).id, 43);
    const LineSlot& b = Slot(0, 1);
    EXPECT_EQ(b.runs, 6);
    EXPECT_EQ(b.sumTime2, 1300);
    EXPECT_EQ(b.failures, 2);
    EXPECT_EQ(b.bestTime, 90);
    EXPECT_EQ(b.learnTime2, LineTimeNone);
    EXPECT_FLOAT_EQ(b.points[1].z, -5);
    EXPECT_FLOAT_EQ(b.points[1].speed, -12.5f);
    EXPECT_FLOAT_EQ(Slot(2, 0).points[0].z, 3.125f);
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"0: 2", "1: 0", "2: 1"}));
}

// Takes the conditions for a write one at a time: learn off, then no skill loaded, then a path
// that cannot be opened as a file.
TEST_F(LineStoreTest, NothingWrittenWithoutLearn)
{
    Make(1, 1);
    Points(Slot(0, 0), Straight(1, 0, 3));
    // A valid skill, so that only the missing learn option can hold the save back.
    LineLoadedSkill = 0;
    LineMemorySave(RunOptions.learn);
    EXPECT_FALSE(std::filesystem::exists(FileOf(0)));
    RunOptions.learn = 1;
    LineLoadedSkill = -1;
    LineMemorySave(RunOptions.learn);  // no file requested yet
    EXPECT_FALSE(std::filesystem::exists(FileOf(0)));
    // A file that cannot be created (a folder in its place) is no error.
    std::filesystem::create_directories(FileOf(0));
    // Called directly because LineLoadedSkill is still -1, which would end LineMemorySave before
    // it tried the path.
    RacingLinesWrite(LineSkillFileNames[0], RunOptions.learn);
    EXPECT_TRUE(std::filesystem::is_directory(FileOf(0)));
}

// Reading ends at the first thing that does not convert or passes a bound. Lines completed before
// that stay, the broken line is dropped whole, and later sections stay empty even if their text is
// good. Surplus slots are the exception: they are read and dropped, and reading goes on.
TEST_F(LineStoreTest, HostileFilesStopWhereTheyStopConverting)
{
    const std::string slot = "2 10 20 0 1000000 1000000 0 0 0\n[0 0 0] 10 0\n[0 0 -5] 10 0\n";
    std::string fifty;
    for (int i = 0; i < 50; ++i)
        fifty += "1 10 20 0 1000000 1000000 0 0 0\n[" + std::to_string(i) + " 0 0] 10 0\n";
    auto line = [](int points) {
        std::string text = std::to_string(points) + " 10 20 0 1000000 1000000 0 0 0\n";
        for (int k = 0; k < points; ++k)
            text += "[0 0 0] 10 0\n";
        return text;
    };
    // 45 lines in each of 17 sections, as the default track has them, the
    // points spread evenly; the last line of lastPoints when given.
    auto learnt = [&](int points, int lastPoints = -1) {
        std::string text = "ct03 17\n";
        for (int i = 0; i < 17 * LineSlotsPerSection; ++i) {
            if (i % LineSlotsPerSection == 0)
                text += "45\n";
            // The first (points % 765) lines get one point more than the rest, so the total is
            // exact. With 765 * 71 points the remainder is 0 and each line has 71.
            int count = points / (17 * LineSlotsPerSection) + (i < points % (17 * LineSlotsPerSection));
            text += line(i + 1 < 17 * LineSlotsPerSection || lastPoints < 0 ? count : lastPoints);
        }
        return text;
    };
    // What the last line gets in an even spread of the file's bound, as the remainder never
    // reaches it. One point more there puts the file one past the bound; the line is refused
    // whole, leaving LinePointsPerFileMax - LastLine held.
    constexpr int LastLine = LinePointsPerFileMax / (17 * LineSlotsPerSection);
    // Full lines to the section's bound.
    std::string fullSection;
    for (int i = 0; i < LinePointsPerSectionMax / LinePointsPerSlotMax; ++i)
        fullSection += line(LinePointsPerSlotMax);
    const int sectionLines = LinePointsPerSectionMax / LinePointsPerSlotMax;
    // Two sections of a line each, then spaces to the given size.
    auto spaced = [&](int64_t bytes) {
        // The data is complete before the padding starts, so only the unpacked size can make the
        // load fail.
        std::string text = "ct03 2\n1\n" + slot + "1\n" + slot;
        return text + std::string((size_t)bytes - text.size(), ' ');
    };
    const std::string tooLarge = "'@linetrack/" + std::string(LineSkillFileNames[2]) + "' is larger than " +
                                 std::to_string(LineFileBytesMax) + " bytes";
    // used0 and used1 are the slots expected to be filled in sections 0 and 1; said is a console
    // message that must appear, not checked when empty.
    struct Case {
        const char* what;
        std::string text;
        int used0, used1;
        bool gzip = false;
        std::string said = {};
        int sections = 2;
        int64_t points = -1;  // held after, when set
    } cases[] = {
        {"wrong word", "ct04 2\n1\n" + slot + "0\n", 0, 0},
        {"wrong section count", "ct03 3\n1\n" + slot + "0\n0\n", 0, 0},
        {"empty", "", 0, 0},
        {"negative slot count", "ct03 2\n-1\n" + slot + "1\n" + slot, 0, 0},
        {"huge slot count", "ct03 2\n2000000000\n" + slot, 0, 0},
        {"negative point count", "ct03 2\n2\n" + slot + "-5 1 1 0 1 1 0 0 0\n1\n" + slot, 1, 0},
        {"huge point count", "ct03 2\n1\n2000000 1 1 0 1 1 0 0 0\n[0 0 0] 1 0\n1\n" + slot, 0, 0},
        {"cut point", "ct03 2\n2\n" + slot + "2 1 1 0 1 1 0 0 0\n[0 0 0] 1 0\n[1 2", 1, 0},
        {"cut slot line", "ct03 2\n1\n" + slot + "1\n2 1 1", 1, 0},
        {"failures -1", "ct03 2\n1\n2 10 20 1 1 1 100 200 -1\n[0 0 0] 1 0\n[0 0 1] 1 0\n0\n", 1, 0},
        {"a line past the points bound", "ct03 2\n1\n" + line(LinePointsPerSlotMax + 1) + "1\n" + slot, 0, 0,
         false,
         "Racing lines: a line of " + std::to_string(LinePointsPerSlotMax + 1) + " points, more than " +
             std::to_string(LinePointsPerSlotMax) + "; the rest of the file is not read"},
        {"a section at the points bound",
         "ct03 2\n" + std::to_string(sectionLines) + "\n" + fullSection + "1\n" + slot, sectionLines, 1},
        {"a section past the points bound",
         "ct03 2\n" + std::to_string(sectionLines + 1) + "\n" + fullSection + line(1) + "1\n" + slot, sectionLines,
         0, false,
         "Racing lines: more than " + std::to_string(LinePointsPerSectionMax) +
             " points in a section; the rest of the file is not read"},
        {"a fully learnt default track", learnt(17 * LineSlotsPerSection * 71), 45, 45, false, {}, 17,
         17 * LineSlotsPerSection * 71},
        {"the file at the points bound", learnt(LinePointsPerFileMax), 45, 45, false, {}, 17, LinePointsPerFileMax},
        {"the file past the points bound", learnt(LinePointsPerFileMax, LastLine + 1), 45, 45, false,
         "Racing lines: more than " + std::to_string(LinePointsPerFileMax) +
             " points in the file; the rest of it is not read",
         17, LinePointsPerFileMax - LastLine},
        {"gzip member unpacking past the bound", GzipBytes(spaced(LineFileBytesMax + 1)), 0, 0, true, tooLarge},
        {"gzip member unpacking to the bound", GzipBytes(spaced(LineFileBytesMax)), 1, 1, true},
        {"fifty slots", "ct03 2\n50\n" + fifty + "1\n" + slot, 45, 1},
    };
    for (const Case& k : cases) {
        Make(k.sections - 1, 1);
        // Both forms go, or a file from an earlier row could be read in place of this one.
        std::filesystem::remove(FileOf(2));
        std::filesystem::remove(FileOf(2) + ".gz");
        if (k.gzip)
            folders.Put(0, std::string("linetrack/") + LineSkillFileNames[2] + ".gz", k.text);
        else
            PutFile(2, k.text);
        // Must exist before the load, whose messages it collects.
        ConsoleWatch console;
        LineMemoryLoad(2);
        EXPECT_EQ(Used(0), k.used0) << k.what;
        EXPECT_EQ(Used(1), k.used1) << k.what;
        if (!k.said.empty()) {
            EXPECT_TRUE(console.Printed(k.said)) << k.what;
        }
        if (k.points >= 0) {
            EXPECT_EQ(LinePointsHeld(0).store, k.points) << k.what;
        }
        // Wherever reading stopped, no slot may be half filled: points exist exactly when count is
        // above 0. Failures must not be negative either, since runs 1 with failures -1 would make
        // the expected time divide by zero.
        for (int s = 0; s < k.sections; ++s)
            for (int i = 0; i < LineSlotsPerSection; ++i) {
                const LineSlot& a = Slot(s, i);
                EXPECT_EQ(a.count > 0, a.points != nullptr) << k.what;
                EXPECT_GE(a.failures, 0) << k.what;
                EXPECT_GE(LineSlotExpectedTime(&a), 0) << k.what;
            }
    }
    // The last: the dropped slots of the fifty were read through: the next section's
    // slot is the file's.
    EXPECT_FLOAT_EQ(Slot(1, 0).points[1].z, -5);
    // Each of the fifty lines has its own number as x, so 44 in the last slot shows that the first
    // 45 were kept.
    EXPECT_FLOAT_EQ(Slot(0, 44).points[0].x, 44);
}

// The bounds the reader and the recorder share: a line in place of one
// slot, its points counted in place of the slot's, in the store's totals.
TEST_F(LineStoreTest, ALinePastABoundIsRefusedInPlaceOfTheLineItReplaces)
{
    // Thirteen sections, since the file's bound is more than twelve full sections can hold.
    Make(12, 1);
    // Section 0 one point past seven full lines; the store one point short
    // of the file bound past twelve full sections.
    std::vector<int> nearFull(7, LinePointsPerSlotMax);
    nearFull.push_back(1);
    // Both lines go into the section after the twelve full ones and bring the store to
    // LinePointsPerFileMax - 1.
    const std::vector<int> shortOfFile = {LinePointsPerSlotMax,
                                          LinePointsPerFileMax - 12 * LinePointsPerSectionMax - LinePointsPerSlotMax - 1};
    const int shortLine = shortOfFile[1];
    struct Case {
        const char* what;
        int fullSections;        // 0 .. n - 1 at the section bound
        std::vector<int> after;  // the lines of the section after them
        int section, slot, count;
        LineBound passed;
    } cases[] = {
        {"a line at the slot bound", 0, {}, 0, 0, LinePointsPerSlotMax, LineBoundNone},
        {"a line past it", 0, {}, 0, 0, LinePointsPerSlotMax + 1, LineBoundSlot},
        {"the section to its bound in a free slot", 0, nearFull, 0, 8, LinePointsPerSlotMax - 1, LineBoundNone},
        {"the section past it in a free slot", 0, nearFull, 0, 8, LinePointsPerSlotMax, LineBoundSection},
        {"the section to its bound in place of a line", 0, nearFull, 0, 7, LinePointsPerSlotMax, LineBoundNone},
        {"a full section, one more", 1, {}, 0, 8, 1, LineBoundSection},
        {"a full section, a line replaced by one as long", 1, {}, 0, 3, LinePointsPerSlotMax, LineBoundNone},
        {"the store to the file bound in a free slot", 12, shortOfFile, 12, 2, 1, LineBoundNone},
        {"the store past it in a free slot", 12, shortOfFile, 12, 2, 2, LineBoundFile},
        {"the store to it in place of a line", 12, shortOfFile, 12, 1, shortLine + 1, LineBoundNone},
        {"the store past it in place of a line", 12, shortOfFile, 12, 1, shortLine + 2, LineBoundFile},
    };
    for (const Case& k : cases) {
        LineMemoryClear();
        for (int s = 0; s < k.fullSections; ++s)
            for (int i = 0; i < LinePointsPerSectionMax / LinePointsPerSlotMax; ++i)
                Points(Slot(s, i), std::vector<LinePoint>(LinePointsPerSlotMax));
        for (size_t i = 0; i < k.after.size(); ++i)
            Points(Slot(k.fullSections, (int)i), std::vector<LinePoint>((size_t)k.after[i]));
        // The total tested is held - old count + new count. With nearFull, slot 7 holds 1 point,
        // so a full line there makes exactly eight full lines and passes; in free slot 8 nothing
        // is taken off and the same line is one point over.
        EXPECT_EQ(LineBoundPassed(LinePointsHeld(k.section), Slot(k.section, k.slot).count, k.count), k.passed)
            << k.what;
    }
}

// A line with runs takes its mean, sumTime2 / runs; without runs it takes learnTime2 and a quarter
// more, 400 giving 500. Failures add 640 * failures / (runs + failures): 4 of 8 add 320, 1 of 1
// adds 640. With neither runs nor failures nothing is added, so there is no division by zero.
TEST_F(LineStoreTest, ExpectedTimes)
{
    struct Case {
        int runs, learnTime2, sumTime2, failures, expected;
    } cases[] = {
        {0, 400, 0, 1, 1140},  // 500 + 640
        {4, 0, 2000, 4, 820},  // 500 + 320
        {0, 400, 0, 0, 500},
        {3, 0, 900, 0, 300},
        {0, LineTimeNone, 0, 0, 1250000},
    };
    for (const Case& k : cases) {
        LineSlot slot{};
        slot.runs = k.runs, slot.learnTime2 = k.learnTime2, slot.sumTime2 = k.sumTime2, slot.failures = k.failures;
        EXPECT_EQ(LineSlotExpectedTime(&slot), k.expected) << k.runs << " " << k.failures;
    }
}

// The pick goes by expected time, after a quarter is taken off for a line whose start no other
// line shares. Lines with more runs than failures are held back until there are more than 22 of
// them, and -1 means there is no candidate.
TEST_F(LineStoreTest, WorstLineFavoursUnsharedStartsAndSparesGoodLines)
{
    Make(1, 1);
    EXPECT_EQ(LineSlotPickWorst(0), -1);
    // Three lines from one start, one from a start of its own; the slowest
    // by expected time is the lone one, but a quarter off puts it behind.
    Points(Slot(0, 0), Straight(0, 0, 3));
    Points(Slot(0, 1), Straight(1, 0, 3));
    Points(Slot(0, 2), Straight(0.5f, 0.5f, 3));
    Points(Slot(0, 3), Straight(20, 0, 3));
    Slot(0, 0).learnTime2 = 400;  // 500
    Slot(0, 1).learnTime2 = 480;  // 600
    Slot(0, 2).learnTime2 = 440;  // 550
    Slot(0, 3).learnTime2 = 560;  // 700, unshared: 525
    // Slot 3 counts as 525, below the 600 of slot 1 and the 550 of slot 2.
    EXPECT_EQ(LineSlotPickWorst(0), 1);
    Slot(0, 1).learnTime2 = 400;
    Slot(0, 2).learnTime2 = 400;  // all 500, ties keep the lowest index
    Slot(0, 3).learnTime2 = 400;
    EXPECT_EQ(LineSlotPickWorst(0), 0);
    // A line with more runs than failures is no candidate while 22 or fewer
    // such lines exist.
    for (int i = 0; i < 3; ++i)
        Slot(0, i).runs = 5, Slot(0, i).sumTime2 = 5000 * (i + 1);
    // The other three now expect 1000, 2000 and 3000 but are spared as good lines, so the quickest
    // line is the only candidate.
    EXPECT_EQ(LineSlotPickWorst(0), 3);
    // One run without failure makes this a good line too, leaving nothing to pick.
    Slot(0, 3).runs = 1;
    EXPECT_EQ(LineSlotPickWorst(0), -1);
    // Twenty more good lines make 24, over the limit of 22, so the sparing ends and slot 2 with
    // its 3000 is the slowest.
    for (int i = 4; i < 24; ++i) {
        Points(Slot(0, i), Straight((float)i * 10, 0, 3));
        Slot(0, i).runs = 1, Slot(0, i).sumTime2 = 100;
    }
    EXPECT_EQ(LineSlotPickWorst(0), 2);  // 23 good lines: every one may go
}

// A round of the prune empties the line that crosses the most others, if there is one, and then
// the worst of those left. Rounds go on while the used count is above 43, and each takes 2 off
// that count.
TEST_F(LineStoreTest, PruneThinsCrowdedFirstLapSections)
{
    Make(1, 1);
    // 45 parallel lines in both sections: none crosses another.
    for (int s = 0; s < 2; ++s)
        for (int i = 0; i < LineSlotsPerSection; ++i) {
            Points(Slot(s, i), Straight((float)i * 3, 0, 4));
            Slot(s, i).learnTime2 = 100 + i;
        }
    Slot(0, 20).learnTime2 = 900;  // the slowest goes
    LineMemoryPrune();
    // Nothing crosses, so the round empties only the worst line. It still counts as two, 45 to 43,
    // so no second round follows and 44 lines stay.
    EXPECT_EQ(Used(0), 44);
    EXPECT_EQ(Slot(0, 20).count, 0);
    EXPECT_EQ(Used(1), 45);  // the normal lap is never pruned

    // One line across all the others goes first, then the worst.
    Points(Slot(0, 20), {{-10, 0, -15, 30, 0}, {200, 0, -15, 30, 0}});
    // The quickest line of all, so only its crossings can be the reason it goes.
    Slot(0, 20).learnTime2 = 50;
    ASSERT_EQ(Used(0), 45);
    LineMemoryPrune();
    // This time both halves of the round find a line, and two slots are emptied.
    EXPECT_EQ(Used(0), 43);
    EXPECT_EQ(Slot(0, 20).count, 0);
    EXPECT_EQ(Slot(0, 44).count, 0);  // learnTime2 144: the slowest left
}

} // namespace
