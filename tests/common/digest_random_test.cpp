/*
 * Checks the RIPEMD-160 digest and the random number generator against known answers. Digests go
 * through init, any number of updates and final before they are turned into hex or compared with
 * it. The generator keeps its state in one global, so its tests seed it or set it before they
 * draw, and are compared with std::mt19937 number by number.
 */
#include "common/random.h"
#include "common/ripemd160.h"

#include <gtest/gtest.h>
#include <random>
#include <string>

namespace {

std::string DigestOf(const std::string& text)
{
    Ripemd160Context context;
    Ripemd160Init(&context);
    Ripemd160Update(&context, text.data(), text.size());
    Ripemd160Final(&context);
    // A digest of 20 bytes makes 40 hex digits, plus the terminating zero.
    char hex[41];
    DigestToHex(context.digest, hex);
    return hex;
}

} // namespace

TEST(Ripemd160, PublishedVectors)
{
    // The 80 digits fill one 64-byte block and leave 16 bytes for the next.
    std::string eight;
    for (int i = 0; i < 8; ++i)
        eight += "1234567890";
    const std::pair<std::string, const char*> cases[] = {
        {"", "9c1185a5c5e9fc54612808977ee8f548b2258d31"},
        {"a", "0bdc9d2d256b3ee9daae347be6f4dc835a467ffe"},
        {"abc", "8eb208f7e05d987a9b044a8e98c6b087f15a0bfc"},
        {"message digest", "5d0689ef49d2fae572b881b123a85ffa21595f36"},
        {"abcdefghijklmnopqrstuvwxyz", "f71c27109c692c1b56bbdceb5b9d2865b3708dbc"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "12a053384a9c0c88e405a06c27dcf49ada62eb2b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "b0e20b6e3116640286ed3a87a5713079b21f5189"},
        {eight, "9b752e45573d4b39f4dbd3323cab82bf63326bfb"},
        {std::string(1000000, 'a'), "52783243c1697bdbe16d37f97f68f08325dc1528"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(DigestOf(text), expected) << text.substr(0, 40);
}

TEST(Ripemd160, SplitUpdatesGiveTheSameDigest)
{
    // Padding adds at least 9 bytes: 55 + 9 fills one block exactly, while 56 needs a second. The
    // other lengths lie around a full block, and 130 is two blocks and 2 bytes.
    for (size_t length : {55u, 56u, 63u, 64u, 65u, 130u}) {
        std::string text;
        for (size_t i = 0; i < length; ++i)
            text += (char)('a' + i % 26);
        std::string whole = DigestOf(text);
        // The first part goes in at once and the rest byte by byte, so a block is completed from
        // every possible fill. A split of 0 also makes an empty update.
        for (size_t split = 0; split <= length; ++split) {
            Ripemd160Context context;
            Ripemd160Init(&context);
            Ripemd160Update(&context, text.data(), split);
            for (size_t i = split; i < length; ++i)
                Ripemd160Update(&context, text.data() + i, 1);
            Ripemd160Final(&context);
            char hex[41];
            DigestToHex(context.digest, hex);
            ASSERT_EQ(whole, hex) << "length " << length << " split " << split;
        }
    }
}

TEST(DigestMatchHex, AcceptsEitherCaseAndIgnoresTheRest)
{
    Ripemd160Context context;
    Ripemd160Init(&context);
    Ripemd160Update(&context, "abc", 3);
    Ripemd160Final(&context);
    EXPECT_TRUE(DigestMatchHex("8eb208f7e05d987a9b044a8e98c6b087f15a0bfc", context.digest));
    EXPECT_TRUE(DigestMatchHex("8EB208F7E05D987A9B044A8E98C6B087F15A0BFC trailing", context.digest));
    EXPECT_FALSE(DigestMatchHex("8eb208f7e05d987a9b044a8e98c6b087f15a0bfd", context.digest));
    // With 39 digits the text is one short. The next two bring it back to 40 characters with a
    // space or a sign, which a lenient number parser would skip.
    EXPECT_FALSE(DigestMatchHex("8eb208f7e05d987a9b044a8e98c6b087f15a0bf", context.digest));
    EXPECT_FALSE(DigestMatchHex(" 8eb208f7e05d987a9b044a8e98c6b087f15a0bf", context.digest));
    EXPECT_FALSE(DigestMatchHex("+8eb208f7e05d987a9b044a8e98c6b087f15a0bf", context.digest));
    EXPECT_FALSE(DigestMatchHex("", context.digest));
}

TEST(Random, MatchesTheReferenceSequence)
{
    RandomSeed(5489);
    std::mt19937 reference(5489);
    // The generator works on 624 words at a time, so 20000 outputs renew its state many times
    // over.
    for (int i = 1; i <= 20000; ++i) {
        uint32_t got = RandomNext();
        ASSERT_EQ(got, reference()) << "output " << i;
        if (i == 1) {
            EXPECT_EQ(got, 3499211612u);
        }
        // The C++ standard names this value as the 10000th output of a default-seeded
        // std::mt19937, whose seed is 5489.
        if (i == 10000) {
            EXPECT_EQ(got, 4123659995u);
        }
    }
}

TEST(Random, ZerosBeforeTheFirstSeed)
{
    // The state is global, so it is put back at the end for whatever draws next.
    const Mt19937State before = RandomState;
    RandomState = {};  // unseeded, as at start-up
    EXPECT_EQ(RandomNext(), 0u);
    // Seeding after a draw must start the sequence afresh, with nothing left of the earlier
    // position.
    RandomSeed(1);
    std::mt19937 reference(1);
    EXPECT_EQ(RandomNext(), reference());
    RandomState = before;
}
