// RIPEMD-160: the two parallel lines of the compression function, the
// block buffer and the final padding.
#include "common/ripemd160.h"

#include "common/little_endian.h"

#include <cstring>
#include <utility>

namespace {

// The message word each of the 80 steps takes, one row per round of 16. Every row holds 0 to 15
// once, so each line uses the whole block in every round.
constexpr int RipemdWordLeft[80] = {
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
    7, 4, 13, 1, 10, 6, 15, 3, 12, 0, 9, 5, 2, 14, 11, 8,
    3, 10, 14, 4, 9, 15, 8, 1, 2, 7, 0, 6, 13, 11, 5, 12,
    1, 9, 11, 10, 0, 8, 12, 4, 13, 3, 7, 15, 14, 5, 6, 2,
    4, 0, 5, 9, 7, 12, 2, 10, 14, 1, 3, 8, 11, 6, 15, 13};
constexpr int RipemdWordRight[80] = {
    5, 14, 7, 0, 9, 2, 11, 4, 13, 6, 15, 8, 1, 10, 3, 12,
    6, 11, 3, 7, 0, 13, 5, 10, 14, 15, 8, 12, 4, 9, 1, 2,
    15, 5, 1, 3, 7, 14, 6, 9, 11, 8, 12, 2, 10, 0, 4, 13,
    8, 6, 4, 1, 3, 11, 15, 0, 5, 12, 2, 13, 9, 7, 10, 14,
    12, 15, 10, 4, 1, 5, 8, 7, 6, 2, 13, 14, 0, 3, 9, 11};
// Rotation per step, laid out like the word tables; all lie between 5 and 15.
constexpr int RipemdShiftLeft[80] = {
    11, 14, 15, 12, 5, 8, 7, 9, 11, 13, 14, 15, 6, 7, 9, 8,
    7, 6, 8, 13, 11, 9, 7, 15, 7, 12, 15, 9, 11, 7, 13, 12,
    11, 13, 6, 7, 14, 9, 13, 15, 14, 8, 13, 6, 5, 12, 7, 5,
    11, 12, 14, 15, 14, 15, 9, 8, 9, 14, 5, 6, 8, 6, 5, 12,
    9, 15, 5, 11, 6, 8, 13, 12, 5, 12, 13, 14, 11, 8, 5, 6};
constexpr int RipemdShiftRight[80] = {
    8, 9, 9, 11, 13, 15, 15, 5, 7, 7, 8, 11, 14, 14, 12, 6,
    9, 13, 15, 7, 12, 8, 9, 11, 7, 7, 12, 7, 6, 15, 13, 11,
    9, 7, 15, 11, 8, 6, 6, 14, 12, 13, 5, 14, 13, 13, 7, 5,
    15, 5, 8, 11, 14, 14, 6, 14, 6, 9, 12, 9, 12, 5, 15, 8,
    8, 5, 12, 9, 12, 5, 14, 6, 8, 13, 6, 5, 15, 13, 11, 11};
constexpr uint32_t RipemdConstLeft[5] = {0x00000000, 0x5A827999, 0x6ED9EBA1, 0x8F1BBCDC, 0xA953FD4E};
constexpr uint32_t RipemdConstRight[5] = {0x50A28BE6, 0x5C4DD124, 0x6D703EF3, 0x7A6D76E9, 0x00000000};

// n must be 1 to 31: with 0 the right shift would be by 32, which is undefined for a 32-bit value.
inline uint32_t RipemdRol(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

template <int F>
inline uint32_t RipemdF(uint32_t x, uint32_t y, uint32_t z)
{
    if constexpr (F == 0)
        return x ^ y ^ z;
    else if constexpr (F == 1)
        return (x & y) | (~x & z);
    else if constexpr (F == 2)
        return (x | ~y) ^ z;
    else if constexpr (F == 3)
        return (x & z) | (y & ~z);
    else
        return x ^ (y | ~z);
}

// One step of either line. The five working words rotate through v by
// index, so with J a constant every access is a fixed register after
// unrolling.
template <int J, bool Right>
inline __attribute__((always_inline)) void RipemdStep(uint32_t (&v)[5], const uint32_t* x)
{
    // The roles move down one index per step: step 0 has a at v[0], step 1 has a at v[4] and b at
    // v[0], so the word just written is the next step's b. The outer % 5 turns 5 back into 0 when
    // J is a multiple of 5.
    constexpr int a = (5 - J % 5) % 5, b = (a + 1) % 5, c = (a + 2) % 5, d = (a + 3) % 5, e = (a + 4) % 5;
    constexpr int round = J / 16;
    // The right line takes the five functions in reverse: round 0 uses F 4 and round 4 uses F 0.
    uint32_t f = Right ? RipemdF<4 - round>(v[b], v[c], v[d]) : RipemdF<round>(v[b], v[c], v[d]);
    uint32_t word = x[Right ? RipemdWordRight[J] : RipemdWordLeft[J]];
    uint32_t k = Right ? RipemdConstRight[round] : RipemdConstLeft[round];
    int s = Right ? RipemdShiftRight[J] : RipemdShiftLeft[J];
    v[a] = RipemdRol(v[a] + f + word + k, s) + v[e];
    // f has already read the unrotated c; the rotated word is the next step's d.
    v[c] = RipemdRol(v[c], 10);
}

// The comma fold runs J from 0 to 79 in order. Left and right steps can alternate because the
// lines share only the message words, which they don't change.
template <size_t... J>
inline __attribute__((always_inline)) void RipemdLines(uint32_t (&left)[5], uint32_t (&right)[5], const uint32_t* x,
                                                       std::index_sequence<J...>)
{
    ((RipemdStep<J, false>(left, x), RipemdStep<J, true>(right, x)), ...);
}

void RipemdCompressBlock(Ripemd160Context* context, const unsigned char* block)
{
    // Assembling the words from bytes makes the result independent of the host's byte order and of
    // the block's alignment.
    uint32_t words[16];
    for (int i = 0; i < 16; ++i)
        words[i] = LittleEndianGet(block + 4 * i, 4);
    Ripemd160Transform(context, words);
}

// Gives -1 for any other character, the terminating zero included, which is what stops
// DigestMatchHex on a short text.
int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

// Must run before the first Update. The block needs no clearing, as a fill of 0 marks it empty.
void Ripemd160Init(Ripemd160Context* context)
{
    context->state[0] = 0x67452301;
    context->state[1] = 0xEFCDAB89;
    context->state[2] = 0x98BADCFE;
    context->state[3] = 0x10325476;
    context->state[4] = 0xC3D2E1F0;
    context->countLow = 0;
    context->countHigh = 0;
    context->fill = 0;
}

void Ripemd160Transform(Ripemd160Context* context, const uint32_t words[16])
{
    uint32_t* h = context->state;
    uint32_t left[5] = {h[0], h[1], h[2], h[3], h[4]};
    uint32_t right[5] = {h[0], h[1], h[2], h[3], h[4]};
    RipemdLines(left, right, words, std::make_index_sequence<80>());
    // 80 is a multiple of 5, so the roles are back at their starting indices and left[2] is c
    // again. The sum waits in t because the old h[0] is still needed for h[4].
    uint32_t t = h[1] + left[2] + right[3];
    h[1] = h[2] + left[3] + right[4];
    h[2] = h[3] + left[4] + right[0];
    h[3] = h[4] + left[0] + right[1];
    h[4] = h[0] + left[1] + right[2];
    h[0] = t;
}

void Ripemd160Update(Ripemd160Context* context, const void* bytes, size_t length)
{
    const unsigned char* p = (const unsigned char*)bytes;
    uint32_t low = context->countLow + (uint32_t)length;
    // A low word that wrapped is smaller than before: 0xFFFFFFF0 plus 32 gives 0x10, so the high
    // word gains 1.
    context->countHigh += (uint32_t)((uint64_t)length >> 32) + (low < context->countLow);
    context->countLow = low;

    // Tops up a partly filled block first. With fill 60 and 10 new bytes, 4 complete the block and
    // the other 6 are kept below.
    if (context->fill) {
        size_t take = 64 - (size_t)context->fill;
        if (take > length)
            take = length;
        memcpy(context->block + context->fill, p, take);
        context->fill += (int)take;
        p += take;
        length -= take;
        // Still not full: going on would reset fill and lose the buffered bytes.
        if (context->fill < 64)
            return;
        RipemdCompressBlock(context, context->block);
        context->fill = 0;
    }
    for (; length >= 64; p += 64, length -= 64)
        RipemdCompressBlock(context, p);
    // Fewer than 64 bytes remain, so fill stays within 0 to 63 between calls.
    memcpy(context->block, p, length);
    context->fill = (int)length;
}

void Ripemd160Final(Ripemd160Context* context)
{
    // Taken before padding, because the Update calls below add the padding to the counts as well.
    uint64_t bits = ((uint64_t)context->countHigh << 32 | context->countLow) << 3;
    unsigned char pad[72] = {0x80};
    // Pads to 56 bytes modulo 64, leaving room for the length. A fill of 10 takes 46 bytes; a fill
    // of 56 takes 64 and spills into another block. The 0x80 byte is always included, as the
    // length is at least 1.
    size_t padLength = context->fill < 56 ? 56 - (size_t)context->fill : 120 - (size_t)context->fill;
    unsigned char lengthBytes[8];
    for (int i = 0; i < 8; ++i)
        lengthBytes[i] = (unsigned char)(bits >> (8 * i));
    Ripemd160Update(context, pad, padLength);
    // These 8 bytes bring the fill from 56 to 64, so Update compresses the last block and nothing
    // stays buffered.
    Ripemd160Update(context, lengthBytes, 8);
    for (int i = 0; i < 5; ++i)
        for (int b = 0; b < 4; ++b)
            context->digest[4 * i + b] = (unsigned char)(context->state[i] >> (8 * b));
}

// Digits of either case match. Each is checked before the next is read, so a text that ends early
// returns 0 without reading past its terminator.
int DigestMatchHex(const char* text, const unsigned char digest[20])
{
    for (int i = 0; i < 20; ++i) {
        int high = HexDigitValue(text[2 * i]);
        if (high < 0)
            return 0;
        int low = HexDigitValue(text[2 * i + 1]);
        if (low < 0)
            return 0;
        if ((high << 4 | low) != digest[i])
            return 0;
    }
    return 1;
}

void DigestToHex(const unsigned char digest[20], char text[41])
{
    static constexpr char digits[] = "0123456789abcdef";
    for (int i = 0; i < 20; ++i) {
        // High half first: the byte 0xA7 becomes 'a' then '7'.
        text[2 * i] = digits[digest[i] >> 4];
        text[2 * i + 1] = digits[digest[i] & 15];
    }
    text[40] = 0;
}
