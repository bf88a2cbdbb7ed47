// The bounded string printf, EndsWith and the little-endian byte order.
#include "common/little_endian.h"
#include "common/string_printf.h"
#include "common/strings.h"

#include <gtest/gtest.h>
#include <string>

// The bound counts the terminator: 5 leaves room for "abcd" out of "abcdefgh", while 1 and 0 both
// give an empty string.
TEST(StringPrintf, CutsAtTheBoundLessItsTerminatorAndAtAnEmbeddedNul)
{
    struct Case {
        size_t bound;
        const char* text;
        std::string want;
    } cases[] = {
        {5, "abcdefgh", "abcd"}, {5, "abcd", "abcd"}, {1, "abc", ""}, {0, "abc", ""}, {64, "ab", "ab"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StringPrintf(c.bound, "%s", c.text), c.want) << c.bound << " " << c.text;
    // The zero passed to %c lands as a NUL after the 'a', so the result ends there and loses the
    // 'b', though 16 leaves ample room.
    EXPECT_EQ(StringPrintf(16, "a%cb", 0), "a");
    EXPECT_EQ(StringPrintf(16, "%d:%02d", 3, 7), "3:07");
}

TEST(EndsWith, TailsIncludingTheEmptyOne)
{
    EXPECT_TRUE(EndsWith("terrain.hf.gz", ".gz"));
    EXPECT_TRUE(EndsWith("abc", ""));
    EXPECT_TRUE(EndsWith("", ""));
    EXPECT_TRUE(EndsWith("abc", "abc"));
    EXPECT_FALSE(EndsWith("bc", "abc"));
    EXPECT_FALSE(EndsWith("", "a"));
    EXPECT_FALSE(EndsWith("abc.qrbx", ".qrb"));
}

TEST(LittleEndian, LowestByteFirstAndOnlyTheCountWritten)
{
    // The fifth byte is a guard: a four-byte put that wrote one too many would change 0xAA.
    uint8_t bytes[5] = {0, 0, 0, 0, 0xAA};
    // Three bytes go out as 78 56 34 and the top 0x12 is dropped, hence 0x345678 when read back.
    LittleEndianPut(bytes, 0x12345678u, 3);
    EXPECT_EQ(bytes[0], 0x78);
    EXPECT_EQ(bytes[2], 0x34);
    EXPECT_EQ(bytes[3], 0);
    EXPECT_EQ(LittleEndianGet(bytes, 3), 0x345678u);
    LittleEndianPut(bytes, 0xFFFFFFFFu, 4);
    EXPECT_EQ(LittleEndianGet(bytes, 4), 0xFFFFFFFFu);
    EXPECT_EQ(bytes[4], 0xAA);
}
