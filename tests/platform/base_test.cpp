/*
 * Checks the services that the audio drivers build on: the log, the option string, the clock,
 * interned strings, a growing array and a recursive mutex. The log and the options keep state for
 * the whole process, and the first use settles it: the first message decides whether there is a
 * log file, and the first option read fixes the option string. Tests that inspect the log
 * therefore construct LogStartsOver or TestLog before their first message, then judge by the file
 * read back. A replaceable clock makes the time prefixes exact.
 */
#include "platform/vosk_base.h"
#include "tests/support/platform_state.h"
#include "tests/support/temp_dir.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

// 3:04:05.678 as 11045678 ms. The log cuts it to hundredths, .67, and VoskTime splits it into
// 11045 s and 678000 us.
int64_t FixedClock() { return ((3 * 60 + 4) * 60 + 5) * 1000LL + 678; }

// The clock reads FixedClock while it lives.
struct FixedTime {
    FixedTime() { VoskTimeSetSource(FixedClock); }
    // Without this the clock would stand still for later tests, and a sleep that waits for a
    // deadline on it would not end.
    ~FixedTime() { VoskTimeSetSource(nullptr); }
};

// Only text ended by a newline counts: "a\nb" gives just "a". A message that lost its newline thus
// shows up as a wrong count.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

} // namespace

TEST(VoskLog, RequestCreatesFileAndWritesPrefixedFlushedLines)
{
    LogStartsOver over;
    TempDir dir;
    std::string name = dir / "log.txt";
    FixedTime time;
    std::string request = "VOSK_LOGFILE=" + name;
    VoskLog(request.c_str(), 0);
    VoskLog("hello %d\n", 5);
    // The log is still open here, so finding all three lines shows that each message reaches the
    // file at once.
    auto lines = Lines(ReadWholeFile(name));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "[3:04:05.67] Logfile \"" + name + "\" opened");
    EXPECT_EQ(lines[1], "[3:04:05.67] VOSK 0.31");
    EXPECT_EQ(lines[2], "[3:04:05.67] hello 5");

    // Later messages starting with the request text are ordinary messages.
    VoskLog("VOSK_LOGFILE=elsewhere\n");
    EXPECT_EQ(Lines(ReadWholeFile(name)).back(), "[3:04:05.67] VOSK_LOGFILE=elsewhere");

    // A null format closes the log for the rest of the run.
    VoskLog(nullptr);
    VoskLog("after close\n");
    // Three lines and the ordinary message make four; the text after the close is dropped and does
    // not reopen the file.
    EXPECT_EQ(Lines(ReadWholeFile(name)).size(), 4u);
}

// ">>" keeps what the file held, ">" empties it.
struct VoskLogMode : testing::TestWithParam<const char*> {};

TEST_P(VoskLogMode, AppendsOrTruncates)
{
    bool append = std::string(GetParam()) == ">>";
    LogStartsOver over;
    TempDir dir;
    std::string name = dir / "log.txt";
    WriteWholeFile(name, "old line\n");
    std::string request = std::string("VOSK_LOGFILE=") + GetParam() + name;
    VoskLog(request.c_str(), 0);
    VoskLogClose();
    auto lines = Lines(ReadWholeFile(name));
    // Opening writes two lines, the file name and the version, so an appended file has three with
    // the old one.
    ASSERT_EQ(lines.size(), append ? 3u : 2u);
    if (append) {
        EXPECT_EQ(lines[0], "old line");
    }
    EXPECT_NE(lines[append ? 1 : 0].find("Logfile \"" + name + "\" opened"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Requests, VoskLogMode, testing::Values(">>", ">"));

TEST(VoskLog, EnvironmentWinsOverRequest)
{
    TempDir dir;
    std::string fromEnv = dir / "env.txt";
    std::string fromRequest = dir / "request.txt";
    TestLog log(fromEnv);
    std::string request = "VOSK_LOGFILE=" + fromRequest;
    VoskLog(request.c_str(), 0);
    VoskLog("line\n");
    VoskLogClose();
    EXPECT_FALSE(std::filesystem::exists(fromRequest));
    // Two opening lines and "line": the request itself is used up and not logged, even when the
    // environment names the file.
    EXPECT_EQ(Lines(ReadWholeFile(fromEnv)).size(), 3u);
}

TEST(VoskLog, WithoutNameNothingIsOpenedAndLaterRequestsAreIgnored)
{
    LogStartsOver over;
    TempDir dir;
    std::string name = dir / "late.txt";
    // With no name known, this first message settles that there is no log, and the request below
    // comes too late.
    VoskLog("first message\n");
    std::string request = "VOSK_LOGFILE=" + name;
    VoskLog(request.c_str(), 0);
    EXPECT_FALSE(std::filesystem::exists(name));
}

TEST(VoskLog, ErrorLogsAndKeepsTheText)
{
    LogStartsOver over;
    EXPECT_STREQ(VoskLastError(), "Unknown");
    // Static because the pointer itself is kept, not a copy: the check below compares addresses,
    // and the error text can be asked for after this test ends.
    static const char text[] = "device lost\n";
    VoskError(text);
    EXPECT_EQ(VoskLastError(), text);
}

TEST(VoskOptions, Table)
{
    struct Case {
        const char* options;
        const char* name;
        bool isBool;
        int defaultValue;
        int expected;
    };
    // The first match wins, so 8000 beats 9000. A value that cannot be read gives the default, the
    // words are case-sensitive ("Yes" is not "yes"), and the name must follow the bracket
    // directly, so "xdsnd" does not match "dsnd".
    const Case cases[] = {
        {"[sound-rate:44100]", "sound-rate", false, 22050, 44100},
        {"[sound-rate:fast]", "sound-rate", false, 22050, 22050},
        {"[sound-rate: -12]", "sound-rate", false, 0, -12},
        {"[sound-rate:8000][sound-rate:9000]", "sound-rate", false, 0, 8000},
        {"", "sound-rate", false, 22050, 22050},
        {"[dsnd:no]", "dsnd", true, 1, 0},
        {"[dsnd:off]", "dsnd", true, 1, 0},
        {"[dsnd:yes]", "dsnd", true, 0, 1},
        {"[dsnd:on]", "dsnd", true, 0, 1},
        {"[dsnd:Yes]", "dsnd", true, 0, 0},
        {"[dsnd:yesplease]", "dsnd", true, 1, 1},
        {"junk [threaded:yes] more", "threaded", true, 0, 1},
        {"[waveout:no]", "dsnd", true, 1, 1},
        {"[xdsnd:no]", "dsnd", true, 1, 1},
    };
    for (const Case& c : cases) {
        int got = c.isBool ? VoskOptionBoolIn(c.options, c.name, c.defaultValue)
                           : VoskOptionIntIn(c.options, c.name, c.defaultValue);
        EXPECT_EQ(got, c.expected) << c.options << " " << c.name;
    }
}

TEST(VoskOptions, ReadFromEnvironmentOnce)
{
    TestOptions options("[sound-channels:8]");
    EXPECT_EQ(VoskOptionInt("sound-channels", 16), 8);
    // The variable really changes, as the last argument allows overwriting, yet the answer stays 8
    // because the string was read by the call above.
    setenv("VOSK_OPTIONS", "[sound-channels:4]", 1);
    EXPECT_EQ(VoskOptionInt("sound-channels", 16), 8);
}

TEST(VoskOptions, UnrecognizedSettingIsLogged)
{
    LogStartsOver over;
    TempDir dir;
    std::string name = dir / "log.txt";
    std::string request = "VOSK_LOGFILE=" + name;
    VoskLog(request.c_str(), 0);
    // The log must be open by now, or the complaint would have nowhere to go.
    VoskOptionIntIn("[sound-rate:fast]", "sound-rate", 22050);
    EXPECT_NE(ReadWholeFile(name).find("] unrecognized setting for sound-rate\n"), std::string::npos);
}

TEST(VoskTime, SleepLastsAtLeastItsDuration)
{
    for (int us : {1500, 10000}) {
        auto start = std::chrono::steady_clock::now();
        VoskSleepFor(0, us);
        auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
        // The clock counts milliseconds, so the deadline is met to within one.
        EXPECT_GE(took.count(), us - 1000);
    }
}

TEST(VoskTime, SplitsMilliseconds)
{
    FixedTime time;
    int s, us;
    EXPECT_EQ(VoskTime(&s, &us), 1);
    EXPECT_EQ(s, 11045);
    EXPECT_EQ(us, 678000);
}

TEST(VoskIntern, OneCopyPerText)
{
    // Inserted out of order, prefixes and the empty text among them.
    const char* texts[] = {"b", "a", "ab", "", "abc", "B", "a b"};
    const char* first[7];
    for (int i = 0; i < 7; ++i) {
        first[i] = VoskIntern(texts[i]);
        ASSERT_NE(first[i], nullptr);
        EXPECT_STREQ(first[i], texts[i]);
    }
    // A second pass, after all seven are in, so later insertions must neither move nor hide
    // earlier ones.
    for (int i = 0; i < 7; ++i) {
        // The copy has another address, so a match shows that the lookup goes by text and not by
        // pointer.
        std::string copy = texts[i];
        EXPECT_EQ(VoskIntern(copy.c_str()), first[i]) << texts[i];
        for (int j = 0; j < i; ++j)
            EXPECT_NE(first[i], first[j]) << texts[i] << " / " << texts[j];
    }
}

TEST(VoskArray, DoublesAtTheSeventeenthAppend)
{
    VoskArray array;
    ASSERT_EQ(VoskArrayCreate(&array, sizeof(int)), 1);
    for (int i = 0; i < 16; ++i)
        ASSERT_EQ(VoskArrayAppend(&array, &i), 1);
    EXPECT_EQ(array.capacity, 16);
    // A null item appends a zeroed element. As the seventeenth, it also forces the growth from 16
    // to 32, and element 15 below shows that the old contents were carried over.
    ASSERT_EQ(VoskArrayAppend(&array, nullptr), 1);
    EXPECT_EQ(array.capacity, 32);
    EXPECT_EQ(array.count, 17);
    EXPECT_EQ(((int*)array.data)[15], 15);
    EXPECT_EQ(((int*)array.data)[16], 0);
    VoskArrayFree(&array);
}

TEST(VoskMutex, MayBeTakenAgainByItsHolder)
{
    VoskMutex* mutex = VoskMutexCreate();
    ASSERT_NE(mutex, nullptr);
    // The holder is a thread of its own, so a mutex that is not recursive
    // fails the test instead of hanging it.
    std::promise<int> holding;
    std::atomic<int> release{0};
    std::thread holder([&] {
        // Each successful lock returns 1, so the sum is 2. One unlock follows, which leaves a
        // single hold until release is set.
        int taken = VoskMutexLock(mutex) + VoskMutexLock(mutex);
        VoskMutexUnlock(mutex);
        holding.set_value(taken);
        while (!release)
            VoskSleepFor(0, 1000);
        VoskMutexUnlock(mutex);
    });
    auto held = holding.get_future();
    if (held.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "the holder could not take its mutex again";
        // The holder is stuck in its second lock, so joining it would hang, and leaving the scope
        // would destroy a joinable thread and terminate. This exit runs no destructors.
        std::_Exit(1);
    }
    EXPECT_EQ(held.get(), 2);

    // One hold is left: nobody else gets it until the holder lets go.
    std::atomic<int> taken{0};
    std::thread other([&] {
        VoskMutexLock(mutex);
        taken = 1;
        VoskMutexUnlock(mutex);
    });
    // Gives the other thread 50 ms to reach its lock. If it wrongly got the mutex, taken would be
    // 1 by then.
    VoskSleepFor(0, 50000);
    EXPECT_EQ(taken.load(), 0);
    release = 1;
    // Both threads must have finished before the mutex is closed, since each still unlocks it on
    // its way out.
    holder.join();
    other.join();
    EXPECT_EQ(taken.load(), 1);
    VoskMutexClose(mutex);
}
