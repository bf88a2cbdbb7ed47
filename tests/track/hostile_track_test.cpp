// Damaged and hostile track files: the ranges of start places and
// checkpoints at both ends, names outside the data folders, an oversized
// gzip member, and a seeded sweep of mutations of the shipped track's
// object files.
#include "tests/track/track_fixture.h"

#include "common/data_file.h"
#include "media/scene_values.h"
#include "track/lighting.h"
#include "track/track_files.h"
#include "tests/support/generated_data.h"
#include "tests/support/hostile_bytes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A valid checkpoint section with one checkpoint. Put after a start gate section, it shows that a
// refused place does not stop the checkpoints from being read.
const std::string Laps = "checkpoints:\n10 [0 0 5] [0 0 -1]\nfirstlap: 0 normallap: 0\n";

// Gives an empty string for a count of zero or less.
std::string Repeated(const std::string& record, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += record;
    return text;
}

} // namespace

// Each case reads one timing_gates text, then compares how many places and checkpoints were kept
// and which warning was printed. A refused record is skipped on its own, and the records around it
// are still taken.
TEST(HostileTrack, StartPlaceAndCheckpointRanges)
{
    struct Case {
        std::string text;
        int places, checkpoints;
        const char* refusal;  // null: all taken
    };
    // The limit is 524288 in both directions and is itself allowed; 524289 is refused. 1e39 is
    // beyond what a float can hold. The number in a warning counts records from 1 in file order:
    // with a good place first and a bad one second, it names place 2. The last two cases show that
    // a checkpoint is refused for its first number as well as for a component of its last vector.
    const Case cases[] = {
        {"startinggate:\n[1e39 0 1e39] 1e39\n[1 0 1] 0\n" + Laps, 1, 1,
         "Warning: 'timing_gates' start place 1 out of range; skipped"},
        {"startinggate:\n[2147483647 2147483647 2147483647] 2147483647\n" + Laps, 0, 1,
         "Warning: 'timing_gates' start place 1 out of range; skipped"},
        {"startinggate:\n[524288 -524288 524288] 524288\n" + Laps, 1, 1, nullptr},
        {"startinggate:\n[1 0 1] 0\n[524289 0 0] 0\n" + Laps, 1, 1,
         "Warning: 'timing_gates' start place 2 out of range; skipped"},
        {"checkpoints:\n10 [0 0 5] [0 0 -1]\n524289 [0 0 5] [0 0 -1]\nfirstlap: 0 normallap: 0\n", 0, 1,
         "Warning: 'timing_gates' checkpoint 2 out of range; skipped"},
        {"checkpoints:\n10 [0 0 5] [0 0 -1]\n10 [0 0 5] [0 -1e39 -1]\nfirstlap: 0 normallap: 0\n", 0, 1,
         "Warning: 'timing_gates' checkpoint 2 out of range; skipped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A new fixture for each case, since the counts and console lines below are totals that
        // must not include an earlier case.
        TrackFixture track;
        track.Data("startgate.shp", ShapeOfRadius(1));
        TimingGatesRead(track.Data("t/timing_gates", c.text).c_str());
        EXPECT_EQ(StartingGate.count, c.places);
        EXPECT_EQ(TimingGates.checkpointCount, c.checkpoints);
        // Where everything is taken, no range warning of any kind may appear.
        if (c.refusal)
            EXPECT_EQ(ConsoleLinesWith(c.refusal), 1);
        else
            EXPECT_EQ(ConsoleLinesWith("out of range"), 0);
    }
}

// Applies the same limits to statues, billboards and flaggers, and adds the caps on how many
// records one file may hold.
TEST(HostileTrack, ObjectPositionRanges)
{
    // The two entries that open a flaggers file. They add two billboards and no flagger, so with
    // one marshal kept the totals are 3 billboards and 1 flagger, and with TrackRecordsMax
    // marshals there are TrackRecordsMax + 2 billboards.
    const std::string leaders = "[ 100 0 200 ] [ 110 0 200 ] 5 6 2.5\n@s1.png @s2.png @s3.png @s4.png @s5.png\n"
                                "[ 40 1 20 ] 4 4\n@l1.png @l2.png @l3.png @l4.png\n";
    struct Case {
        const char* file;
        std::string text;
        const char* refusal;
        int statues, billboards, flaggers;
    };
    // A record outside the range is skipped and the read goes on, except that a refused starter
    // leaves nothing from its file. A record past the cap ends the read with the earlier ones
    // kept. A malformed record right after a full count is reported as bad, not as one too many,
    // so a record is parsed before it is counted against the cap.
    const Case cases[] = {
        {"statues", "[ 1e39 0 1 ] 0 @a.kw @a.png @a.shp\n[ 524288 0 -524288 ] 524288 @a.kw @a.png @a.shp\n",
         "Warning: 'statues' record 1 out of range; skipped", 1, 0, 0},
        {"statues", HostileRepeated("[ 1 0 1 ] 0 null null null\n", StatueFileMax + 1),
         "Warning: more than 16384 statues in 'statues', the rest is not read", StatueFileMax, 0, 0},
        {"billboards", "[ 1 0 1 ] 2 3 @t.png\n[ 1 0 1 ] 524289 3 @t.png\n",
         "Warning: 'billboards' record 2 out of range; skipped", 0, 1, 0},
        {"flaggers", "[ 100 0 200 ] [ 110 0 200 ] 5 6 1e39\n@s1.png @s2.png @s3.png @s4.png @s5.png\n",
         "Warning: 'flaggers' starter 1 out of range; skipped", 0, 0, 0},
        {"flaggers", leaders + "[ 10 0 2147483647 ] 5 5 0 1 2 3 @idle.png @alert.png\n[ 20 0 10 ] 5 5 0 1 2 3 @i.png @a.png\n",
         "Warning: 'flaggers' marshal 1 out of range; skipped", 0, 3, 1},
        // Records past the count end the read; at the count all are taken.
        {"billboards", Repeated("[ 1 0 1 ] 2 3 @t.png\n", TrackRecordsMax + 1),
         "Warning: 'billboards' holds more than 65536 records; the rest is not read", 0, TrackRecordsMax, 0},
        {"billboards", Repeated("[ 1 0 1 ] 2 3 @t.png\n", TrackRecordsMax) + "[ 1 0 1 ] 2 3\n",
         "Warning: bad record in 'billboards', the rest is not read", 0, TrackRecordsMax, 0},
        {"flaggers", leaders + Repeated("[ 20 0 10 ] 5 5 0 1 2 3 @i.png @a.png\n", TrackRecordsMax + 1),
         "Warning: 'flaggers' holds more than 65536 records; the rest is not read", 0, TrackRecordsMax + 2,
         TrackRecordsMax},
    };
    for (const Case& c : cases) {
        // Some texts run to more than a million characters, so the trace shows only the start.
        SCOPED_TRACE(c.text.substr(0, 200));
        TrackFixture track;
        // The name must be the real one: the warnings quote it, and the choice of reader below
        // goes by it.
        std::string path = track.Data(std::string("t/") + c.file, c.text);
        if (std::string(c.file) == "statues")
            StatuesRead(path.c_str());
        else if (std::string(c.file) == "billboards")
            BillboardsRead(path.c_str());
        else
            FlaggersRead(path.c_str(), 4);
        EXPECT_EQ(ConsoleLinesWith(c.refusal), 1);
        EXPECT_EQ(Statues.count, c.statues);
        EXPECT_EQ(Billboards.count, c.billboards);
        EXPECT_EQ(Flaggers.count, c.flaggers);
    }
}

TEST(HostileTrack, OversizedGatesAndOutsideNamesAreRefused)
{
    TrackFixture track;
    // The spaces alone make 1048576 bytes, so with the checkpoint text the content is just over
    // the limit, while the packed file is tiny. The limit therefore has to apply to the unpacked
    // size.
    track.Data("t/timing_gates.gz", GzipBytes(Laps + std::string(1 << 20, ' ')));
    TimingGatesRead("@t/timing_gates");
    // The valid checkpoint lies at the very start, yet it is not taken: an oversized file is
    // refused whole, not cut at the limit.
    EXPECT_EQ(TimingGates.checkpointCount, 0);
    EXPECT_EQ(ConsoleLinesWith("'@t/timing_gates' is larger than 1048576 bytes"), 1);

    // Two absolute paths, one in a sky line and one in a flare element. Each gets its own warning,
    // so the first refusal does not hide the second.
    LightingRead(track.Data("t/lighting", "sky_env /etc/hostname\nflare_element [0 0] [1 1 1] 1 /dev/stdin\n"
                                          "flare_point [0 0 0]\n")
                     .c_str());
    EXPECT_EQ(Lighting.skyEnvironment, 0u);
    EXPECT_EQ(ConsoleLinesWith("Warning: refused name '/etc/hostname'"), 1);
    EXPECT_EQ(ConsoleLinesWith("Warning: refused name '/dev/stdin'"), 1);
}

// Mutations of the shipped object files read or are refused with a
// message; a crash or sanitizer report fails, a hang meets the timeout.
TEST(HostileTrack, MutationSweepOfTheShippedFiles)
{
    // The seed is fixed for each file, so a failing mutation comes back on the next run.
    struct Sweep {
        const char* file;
        unsigned seed;
        void (*read)(const char* path);
    };
    // FlaggersRead takes a second argument, so a lambda without captures wraps it to fit the plain
    // function pointer.
    const Sweep sweeps[] = {
        {"timing_gates", 4610, TimingGatesRead},
        {"statues", 4611, StatuesRead},
        {"billboards", 4612, BillboardsRead},
        {"flaggers", 4613, [](const char* path) { FlaggersRead(path, 8); }},
        {"lighting", 4614, LightingRead},
    };
    for (const Sweep& sweep : sweeps) {
        SCOPED_TRACE(sweep.file);
        std::string original;
        {
            // The inner block closes the file and ends the generated data before the first
            // TrackFixture is made.
            GeneratedData data;
            DataFileHolder file(DataFileOpen((std::string("@ravorireve/") + sweep.file).c_str(), "rb"));
            // Ends the test if the shipped file cannot be opened; otherwise the sweep would mutate
            // an empty string and prove nothing.
            ASSERT_TRUE(file);
            char block[4096];
            // Stops at the end of the file or at an error. Appending by length keeps any zero
            // bytes.
            for (int got; (got = DataFileRead(file.get(), block, sizeof block)) > 0;)
                original.append(block, (size_t)got);
        }
        for (const std::string& bytes : HostileMutations(original, sweep.seed, 300)) {
            // Made anew for every mutation, so a failure depends on that one text and not on what
            // an earlier one left behind.
            TrackFixture track;
            sweep.read(track.Data(std::string("t/") + sweep.file, bytes).c_str());
        }
    }
}
