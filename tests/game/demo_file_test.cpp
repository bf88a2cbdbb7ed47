#include "tests/game/demo_fixture.h"

#include "bike/bike_state.h"
#include "common/data_file.h"
#include "tests/support/console_watch.h"
#include "tests/support/fifo_writer.h"
#include "tests/support/gzip_padded.h"

#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <vector>

namespace {

const std::string TwoRiders = "ZQ05 2 0 3 1792\n"
                              "ravorireve\n"
                              "kx250f(2009)|@gear.png|@bike.png|@wheels.png|@helmet.png\n"
                              "12\n"
                              "crf450r||||\n"
                              "7\n";

std::string Riders(int count)
{
    std::string text = "ZQ05 " + std::to_string(count) + " 0 0 100\nravorireve\n";
    for (int i = 0; i < count; i++)
        text += "kx250f(2009)||||\n" + std::to_string(i) + "\n";
    return text;
}

}  // namespace

TEST_F(DemoTest, HeaderRead)
{
    ASSERT_EQ(Play(TwoRiders + std::string(2 * 39, '\0')), 1);
    EXPECT_EQ(DemoState.version, 5);
    EXPECT_EQ(DemoState.riderCount, 2);
    EXPECT_EQ(DemoState.firstFrameOffset, (int)TwoRiders.size());
    EXPECT_STREQ(DemoState.trackName, "ravorireve");
    EXPECT_EQ(RaceLength.timeLimitTicks, 0);
    EXPECT_EQ(RaceLength.extraLaps, 3);
    EXPECT_EQ(RaceClock.startTick, 1792);
    const DemoRider& first = DemoState.riders[0];
    EXPECT_STREQ(first.model, "kx250f(2009)");
    EXPECT_STREQ(first.ridingGear, "@gear.png");
    EXPECT_STREQ(first.bikeGraphics, "@bike.png");
    EXPECT_STREQ(first.wheelGraphics, "@wheels.png");
    EXPECT_STREQ(first.helmet, "@helmet.png");
    EXPECT_STREQ(first.number, "12");
    const DemoRider& second = DemoState.riders[1];
    EXPECT_STREQ(second.model, "crf450r");
    EXPECT_EQ(second.ridingGear, nullptr);
    EXPECT_EQ(second.helmet, nullptr);
    EXPECT_STREQ(second.number, "7");
}

// What a header line gives when it opens.
TEST_F(DemoTest, HeaderNumbers)
{
    struct Case {
        const char* line;
        int version, riders, timeLimit, extraLaps, dropTick;
    };
    const Case cases[] = {
        {"ZQ05 1 500", 5, 1, 500, 0, 1792},  // no extra laps, no drop tick
        {"ZQ05 1 500 2", 5, 1, 500, 2, 1792},
        {"ZQ4 1 0 0 100", 4, 1, 0, 0, 100},
        {"ZQ05 0 0 0 1800", 5, 0, 0, 0, 1800},
        // The longest race and latest drop the race arithmetic holds.
        {"ZQ05 1 11059200 1000 11059200", 5, 1, 11059200, 1000, 11059200},
        // Any blanks before a number, signs, and whatever follows on the line.
        {"ZQ 05\t+1  500 \r", 5, 1, 500, 0, 1792},
        {"ZQ5 1 500 2 x 7", 5, 1, 500, 2, 1792},
        {"ZQ5 1 500 2 100 9 9", 5, 1, 500, 2, 100},
        // A number past 32 bits wraps, as every integer the game reads.
        {"ZQ05 4294967297 500", 5, 1, 500, 0, 1792},
    };
    for (const Case& c : cases) {
        RaceLength = {77, 77};
        std::string riders = c.riders ? "kx250f(2009)||||\n1\n" : "";
        ASSERT_EQ(Play(std::string(c.line) + "\nravorireve\n" + riders), 1) << c.line;
        EXPECT_EQ(DemoState.version, c.version) << c.line;
        EXPECT_EQ(DemoState.riderCount, c.riders) << c.line;
        EXPECT_EQ(RaceLength.timeLimitTicks, c.timeLimit) << c.line;
        EXPECT_EQ(RaceLength.extraLaps, c.extraLaps) << c.line;
        EXPECT_EQ(RaceClock.startTick, c.dropTick) << c.line;
    }
    ASSERT_EQ(Play(Riders(RaceSlotCount)), 1);
    EXPECT_EQ(DemoState.riderCount, 160);
    EXPECT_STREQ(DemoState.riders[159].number, "159");
}

// Refused files leave nothing open, no tables and the race untouched.
TEST_F(DemoTest, HeaderRefused)
{
    const std::string cases[] = {
        "ZQ06 1 0 0 1792\nravorireve\nkx250f(2009)||||\n1\n",
        "ZQ03 1 0 0 1792\nravorireve\nkx250f(2009)||||\n1\n",
        "ZQ05 1\nravorireve\nkx250f(2009)||||\n1\n",
        "ZQ05 1\n0\nravorireve\nkx250f(2009)||||\n1\n",  // the numbers all on the first line
        "QZ05 1 0 0 1792\nravorireve\nkx250f(2009)||||\n1\n",
        "ZQ05 1 0 0 1792\nravorireve\nkx250f(2009)||||\n1",    // number line unended
        "ZQ05 1 0 0 1792\nravorireve\nkx250f(2009)||||",        // rider line unended
        "ZQ05 2 0 0 1792\nravorireve\nkx250f(2009)||||\n1\n",   // a rider short
        "ZQ05 1 0 0 1792\nravorireve",                          // track line unended
        "ZQ05 1 0 0 1792\nelsewhere\nkx250f(2009)||||\n1\n",    // not a listed track
        "ZQ05 1 0 0 1792\n../ravorireve\nkx250f(2009)||||\n1\n",
        "ZQ05 -1 0 0 1792\nravorireve\n",
        "",
        Riders(RaceSlotCount + 1),
        "ZQ05 1 0 0 1792\nravorireve\n" + std::string(1100, 'k') + "\n1\n",  // longer than a line
        "ZQ05 1 0 0 1792" + std::string(1100, ' ') + "\nravorireve\nkx250f(2009)||||\n1\n",  // the header too
        // Race lengths and drop ticks past what the race arithmetic holds.
        "ZQ05 1 0 -2147483648 1792\nravorireve\nkx250f(2009)||||\n1\n",
        "ZQ05 1 0 1001 1792\nravorireve\nkx250f(2009)||||\n1\n",
        "ZQ05 1 11059201 0 1792\nravorireve\nkx250f(2009)||||\n1\n",
        "ZQ05 1 -1 0 1792\nravorireve\nkx250f(2009)||||\n1\n",
        "ZQ05 1 0 0 -1\nravorireve\nkx250f(2009)||||\n1\n",
        "ZQ05 1 0 0 11059201\nravorireve\nkx250f(2009)||||\n1\n",
    };
    auto refused = [&](const std::function<int()>& open, const std::string& what) {
        ASSERT_EQ(Play(TwoRiders), 1);
        RaceLength = {77, 77};
        RaceClock.startTick = 77;
        EXPECT_EQ(open(), 0) << what;
        EXPECT_EQ(DemoState.playback, nullptr);
        EXPECT_EQ(DemoState.riderCount, 0);
        EXPECT_EQ(DemoState.trackName, nullptr);
        EXPECT_EQ(DemoState.riders[0].model, nullptr);
        EXPECT_EQ(RaceLength.extraLaps, 77);
        EXPECT_EQ(RaceClock.startTick, 77);
    };
    for (const std::string& bytes : cases)
        refused([&] { return Play(bytes); }, bytes.substr(0, 40));
    // Whole demos past their bounds: a race demo (sparse, so no disk is
    // used), a time trial's ghost as a short gzip member.
    struct Past {
        std::string file;  // in the per-user folder
        bool ghost;
        int64_t bytes;
    };
    const Past past[] = {
        {"play.zqdemo", false, DemoFileBytesMax + 1},
        {"ravorireve/fastlap.zqdemo.gz", true, DemoLapFileBytesMax + 1},
    };
    for (const Past& p : past) {
        std::string path = user / ("Trelmo/" + p.file);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        if (p.ghost) {
            WriteWholeFile(path, GzipPadded(TwoRiders, p.bytes, '\0'));
        } else {
            WriteWholeFile(path, TwoRiders);
            std::filesystem::resize_file(path, (uintmax_t)p.bytes);
        }
        std::string name = p.ghost ? "@ravorireve/fastlap.zqdemo" : path;
        ConsoleWatch console;
        refused([&] {
            PlayDemoName = p.ghost ? nullptr : path.c_str();
            TimeTrial.active = p.ghost;
            return DemoPlaybackOpen();
        }, p.file);
        EXPECT_EQ(console.Lines(), std::vector<std::string>{"'" + name + "' is larger than " +
                                                            std::to_string(p.bytes - 1) + " bytes"});
        TimeTrial.active = 0;
        std::filesystem::remove(path);
    }
    PlayDemoName = "@demos/missing.zqdemo";
    EXPECT_EQ(DemoPlaybackOpen(), 0);
}

// A path given on the command line opens as given: a demo from a FIFO.
TEST_F(DemoTest, PlaysFromAFifo)
{
    std::string fifo = user / "fifo.zqdemo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer = FifoWriter(fifo, TwoRiders);
    PlayDemoName = fifo.c_str();
    EXPECT_EQ(DemoPlaybackOpen(), 1);
    EXPECT_EQ(DemoState.riderCount, 2);
    DemoPlaybackClose();
    writer.join();
}

// Header texts come from outside: textures only as data names inside the
// game's folders, the number cut to three characters, absent pieces null.
TEST_F(DemoTest, RiderLineTexts)
{
    ASSERT_EQ(Play("ZQ05 3 0 0 1792\nravorireve\n"
                   "kx250f(2009)|@ok.png|/etc/passwd|@../up.png|!@full.png\n12345\n"
                   "crf450r|@a.png\n1\n"
                   "yz125|||@w.png|@h.png|extra\n\n"),
              1);
    const DemoRider* r = DemoState.riders;
    EXPECT_STREQ(r[0].ridingGear, "@ok.png");
    EXPECT_EQ(r[0].bikeGraphics, nullptr);
    EXPECT_EQ(r[0].wheelGraphics, nullptr);
    EXPECT_STREQ(r[0].helmet, "!@full.png");
    EXPECT_STREQ(r[0].number, "123");
    EXPECT_STREQ(r[1].ridingGear, "@a.png");
    EXPECT_EQ(r[1].bikeGraphics, nullptr);
    EXPECT_EQ(r[1].helmet, nullptr);
    EXPECT_STREQ(r[2].model, "yz125");
    EXPECT_STREQ(r[2].wheelGraphics, "@w.png");
    EXPECT_STREQ(r[2].helmet, "@h.png|extra");  // the last piece keeps the rest
    EXPECT_STREQ(r[2].number, "");
}

TEST_F(DemoTest, FrameSizes)
{
    EXPECT_EQ(DemoFrameSize(5), 39);
    EXPECT_EQ(DemoFrameSize(4), 26);
    EXPECT_EQ(DemoFrameSize(3), 0);
    EXPECT_EQ(DemoFrameSize(6), 0);
}

// Without replayed bikes every recorded rider's frame is passed over, so
// the file stays in step: 26 or 39 bytes a rider and tick.
TEST_F(DemoTest, FramesStrideByVersion)
{
    for (int version : {4, 5}) {
        std::string header = "ZQ0" + std::to_string(version) + " 3 0 0 1792\nravorireve\n";
        for (int i = 0; i < 3; i++)
            header += "kx250f(2009)||||\n1\n";
        ASSERT_EQ(Play(header + std::string(10 * 3 * 39, '\0')), 1);
        for (int tick = 0; tick < 4; tick++)
            DemoPlaybackTick();
        EXPECT_EQ(DataFileTell(DemoState.playback), (int32_t)header.size() + 4 * 3 * DemoFrameSize(version));
    }
}

// A time trial plays the track's fastest lap and records its last one.
TEST_F(DemoTest, FileNames)
{
    EXPECT_EQ(DemoRecordingName(), "@demos/default.zqdemo");
    EXPECT_EQ(DemoPlaybackName(), "@demos/default.zqdemo");
    TimeTrial.active = 1;
    EXPECT_EQ(DemoRecordingName(), "@ravorireve/lastlap.zqdemo");
    EXPECT_EQ(DemoPlaybackName(), "@ravorireve/fastlap.zqdemo");
    PlayDemoName = "@demos/chosen.zqdemo";
    EXPECT_EQ(DemoPlaybackName(), "@demos/chosen.zqdemo");
}

// Without riders the recording is the header alone; with a pending name it
// is renamed when it closes, but never over a demo already there.
TEST_F(DemoTest, RecordingRenamed)
{
    RaceLength = {3840, 2};
    RaceClock.startTick = 1800;
    DemoRecordOpen();
    ASSERT_NE(DemoState.recording, nullptr);
    DemoRecordTick();
    snprintf(DemoState.pendingName, sizeof DemoState.pendingName, "race1.zqdemo");
    DemoRecordClose();
    EXPECT_EQ(DemoState.recording, nullptr);
    EXPECT_EQ(DemoState.pendingName[0], 0);
    EXPECT_EQ(UserFile("demos/race1.zqdemo"), "ZQ05 0 3840 2 1800\nravorireve\n");
    EXPECT_FALSE(std::filesystem::exists(user / "Trelmo/demos/default.zqdemo"));

    RaceLength = {0, 5};
    DemoRecordOpen();
    snprintf(DemoState.pendingName, sizeof DemoState.pendingName, "race1.zqdemo");
    DemoRecordClose();
    EXPECT_EQ(UserFile("demos/race1.zqdemo"), "ZQ05 0 3840 2 1800\nravorireve\n");
    EXPECT_EQ(UserFile("demos/default.zqdemo"), "ZQ05 0 0 5 1800\nravorireve\n");
    EXPECT_EQ(DemoState.pendingName[0], 0);

    // Closing with nothing recording changes nothing.
    snprintf(DemoState.pendingName, sizeof DemoState.pendingName, "race2.zqdemo");
    DemoRecordClose();
    EXPECT_FALSE(std::filesystem::exists(user / "Trelmo/demos/race2.zqdemo"));
}
