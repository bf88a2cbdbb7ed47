/*
 * Checks the console ring, heap sort, string interning, path joining and growable array through
 * their public calls. ConsoleRing and GameClock are globals that outlive a test, so the tests that
 * look at ring slots clear the ring first, and the timing test sets the clock. The sort tests
 * share a counting comparison and tagged elements, which show what the sort does with equal keys.
 */
#include "common/console.h"
#include "common/dyn_array.h"
#include "common/heap_sort.h"
#include "common/program_values.h"
#include "common/strings.h"
#include "tests/support/platform_state.h"
#include "tests/support/temp_dir.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <iterator>
#include <random>
#include <string>
#include <vector>

TEST(ConsolePrint, RingWrapsAtTheThousandAndFirstLine)
{
    ConsoleRing = {};  // as at start-up
    char text[32];
    for (int i = 0; i < 1001; ++i) {
        snprintf(text, sizeof text, "message %d", i);
        ConsolePrint(text);
    }
    // Messages 0 to 999 fill the slots in order; message 1000 takes slot 0 again and leaves head,
    // the next slot to write, at 1.
    EXPECT_STREQ(ConsoleRing.lines[999], "message 999");
    EXPECT_STREQ(ConsoleRing.lines[0], "message 1000");
    EXPECT_EQ(ConsoleRing.head, 1);
}

TEST(ConsolePrint, LongLinesAreCutInTheRingButLoggedWhole)
{
    ConsoleRing = {};
    LogStartsOver over;
    TempDir dir;
    std::string log = dir / "log.txt";
    std::string request = "VOSK_LOGFILE=" + log;
    VoskLog(request.c_str(), 0);

    std::string longText(200, 'x');
    ConsolePrint(longText.c_str());
    // A ring line keeps 127 characters and a terminator, so 73 of the 200 are dropped here.
    EXPECT_EQ(strlen(ConsoleRing.lines[0]), 127u);
    ConsolePrint("kept newline\n");
    EXPECT_STREQ(ConsoleRing.lines[1], "kept newline\n");
    ConsolePrint("");

    std::string logged = ReadWholeFile(log);
    EXPECT_NE(logged.find("] " + longText + "\n"), std::string::npos);
    // The "[" of the next entry follows at once, so a text with its own newline gets no second
    // one.
    EXPECT_NE(logged.find("] kept newline\n["), std::string::npos);
    EXPECT_EQ(logged.substr(logged.size() - 3), "] \n") << "an empty text is an empty line";
}

TEST(ConsolePrint, ShownCountStopsAtFiveAndHideTimeFollowsTheLast)
{
    GameClock = 10.0;
    for (int i = 0; i < 6; ++i) {
        GameClock += 0.25;
        ConsolePrint("m");
    }
    EXPECT_EQ(ConsoleRing.shownCount, 5);
    // The sixth print comes at 10.0 + 6 * 0.25 = 11.5, and the hide time is 2.0 past that.
    EXPECT_DOUBLE_EQ(ConsoleRing.hideTime, 13.5);
}

namespace {

struct Tagged {
    int key;
    char tag;
};

int CompareCalls;

int CompareTagged(const void* a, const void* b)
{
    ++CompareCalls;
    // The difference has the right sign only while it fits an int; the keys here are 1 or 0 to 49.
    return ((const Tagged*)a)->key - ((const Tagged*)b)->key;
}

std::string Tags(const std::vector<Tagged>& v)
{
    std::string s;
    for (const Tagged& t : v)
        s += t.tag;
    return s;
}

} // namespace

TEST(HeapSort, OrderOfEqualElementsFollowsTheSiftDown)
{
    std::vector<Tagged> one = {{1, 'A'}};
    CompareCalls = 0;
    HeapSort(one.data(), 1, sizeof(Tagged), CompareTagged);
    HeapSort(one.data(), 0, sizeof(Tagged), CompareTagged);
    EXPECT_EQ(CompareCalls, 0);

    std::vector<Tagged> two = {{1, 'A'}, {1, 'B'}};
    HeapSort(two.data(), 2, sizeof(Tagged), CompareTagged);
    EXPECT_EQ(Tags(two), "BA");

    // Equal keys do not keep their input order. Swapping the root with the last element turns ABC
    // into CB and a final A; a sift that leaves equals in place then swaps C and B, giving BCA.
    std::vector<Tagged> three = {{1, 'A'}, {1, 'B'}, {1, 'C'}};
    HeapSort(three.data(), 3, sizeof(Tagged), CompareTagged);
    EXPECT_EQ(Tags(three), "BCA");
}

TEST(HeapSort, SortsRandomArrays)
{
    std::mt19937 random(7);
    for (int n : {2, 3, 17, 100, 1001}) {
        std::vector<Tagged> v(n);
        for (Tagged& t : v)
            t.key = (int)(random() % 50);
        HeapSort(v.data(), n, sizeof(Tagged), CompareTagged);
        EXPECT_TRUE(std::is_sorted(v.begin(), v.end(), [](const Tagged& a, const Tagged& b) { return a.key < b.key; }));
    }
}

TEST(HeapSort, WideElementsMoveWhole)
{
    // Many words and a tail: each element's bytes stay together.
    struct Wide {
        int key;
        unsigned char body[95];
    };
    std::mt19937 random(3);
    std::vector<Wide> v(40);
    for (Wide& w : v) {
        w.key = (int)(random() % 9);
        // Each body byte is derived from the key, for example 57 for key 8, so bytes that land in
        // an element with another key show up below.
        std::fill(std::begin(w.body), std::end(w.body), (unsigned char)(w.key * 7 + 1));
    }
    HeapSort(v.data(), (int)v.size(), sizeof(Wide),
             [](const void* a, const void* b) { return ((const Wide*)a)->key - ((const Wide*)b)->key; });
    for (size_t k = 0; k < v.size(); k++) {
        if (k > 0) {
            EXPECT_LE(v[k - 1].key, v[k].key);
        }
        for (unsigned char c : v[k].body)
            ASSERT_EQ(c, (unsigned char)(v[k].key * 7 + 1)) << k;
    }
}

TEST(InternString, EqualTextsShareOnePointer)
{
    std::string a = "Rider", b = "Rider";
    // The two strings have separate buffers, so equal pointers can only come from comparing the
    // text.
    EXPECT_EQ(InternString(a.c_str()), InternString(b.c_str()));
    EXPECT_NE(InternString(a.c_str()), a.c_str());
    EXPECT_NE(InternString("rider"), InternString("Rider"));
}

TEST(PathJoin, NormalisesSlashes)
{
    struct Case {
        const char* first;
        const char* second;
        const char* expected;
    };
    const Case cases[] = {
        {"C:\\Games\\Trelmo\\", "/", "C:/Games/Trelmo/"},
        {"data/", "/tracks", "data/tracks"},
        {"a//b///", "c", "a/b/c"},
        {"", "x", "x"},
        {"home\\user", "\\\\file.txt", "home/user/file.txt"},
    };
    for (const Case& c : cases) {
        char* joined = PathJoin(c.first, c.second);
        ASSERT_NE(joined, nullptr);
        EXPECT_STREQ(joined, c.expected);
        free(joined);
    }
    EXPECT_EQ(PathJoin(nullptr, "x"), nullptr);
    EXPECT_EQ(PathJoin("x", nullptr), nullptr);
}

TEST(DynArray, GrowsByDoublingAndPopsToZero)
{
    DynArray array;
    ASSERT_TRUE(DynArrayCreate(&array, sizeof(double)));
    for (int i = 0; i < 33; ++i) {
        double d = i;
        DynArrayAppend(&array, &d);
    }
    EXPECT_EQ(array.capacity, 64);
    EXPECT_EQ(*(double*)DynArrayAt(&array, 32), 32.0);
    // Index 33 equals the count, so it is refused although the capacity of 64 has room for it.
    EXPECT_EQ(DynArrayAt(&array, 33), nullptr);
    EXPECT_EQ(DynArrayAt(&array, -1), nullptr);
    // Seven more pops than elements: those on the empty array must leave the count at 0.
    for (int i = 0; i < 40; ++i)
        DynArrayPop(&array);
    EXPECT_EQ(array.count, 0);
    DynArrayFree(&array);
}
