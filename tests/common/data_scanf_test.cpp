#include "common/data_file.h"
#include "tests/support/hostile_bytes.h"
#include "tests/support/temp_dir.h"

#include <cfloat>
#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

// The table passes untyped slots; each conversion reads the type it expects.
#pragma GCC diagnostic ignored "-Wformat"
#pragma GCC diagnostic ignored "-Wformat-extra-args"

namespace {

union ScanSlot {
    int i;
    short h;
    float f;
    double d;
    long double ld;
    char s[1100];
};

// A stream over the given bytes, from a file of its own.
struct TextStream {
    TempDir dir;
    DataFileHolder stream;
    explicit TextStream(const std::string& bytes)
    {
        WriteWholeFile(dir / "input", bytes);
        stream.reset(DataFileOpen((dir / "input").c_str(), "rb"));
    }
    DataFile* get() const { return stream.get(); }
};

// The slots as text, one per kind letter: i int, h short, f float,
// d double, L long double, s text.
std::string Render(const char* kinds, ScanSlot* slots)
{
    std::string out;
    for (int k = 0; kinds[k]; ++k) {
        const ScanSlot& slot = slots[k];
        char number[64];
        switch (kinds[k]) {
        case 'i': snprintf(number, sizeof number, "%d", slot.i); break;
        case 'h': snprintf(number, sizeof number, "%d", slot.h); break;
        case 'f': snprintf(number, sizeof number, "%g", slot.f); break;
        case 'd': snprintf(number, sizeof number, "%g", slot.d); break;
        case 'L': snprintf(number, sizeof number, "%Lg", slot.ld); break;
        default: number[0] = 0; break;
        }
        out += k ? " " : "";
        out += number[0] ? std::string(number) : "[" + std::string(slot.s) + "]";
    }
    return out;
}

} // namespace

TEST(DataFileScanf, Conversions)
{
    struct Case {
        const char* format;
        const char* input;
        int result;
        const char* kinds;   // the slots to show afterwards
        const char* stored;  // how they read
        int next;            // the next byte of the stream afterwards
    } cases[] = {
        // integers
        {" %d %d", "  12 -7x", 2, "ii", "12 -7", 'x'},
        {"%d", "abc", 0, "", "", 'a'},
        {"%d", "", -1, "", "", -1},
        {"%d", "  \n ", -1, "", "", -1},
        {"%d", "-x", 0, "", "", 'x'},
        {"%d", "+17;", 1, "i", "17", ';'},
        {"%d", "2147483648", 1, "i", "-2147483648", -1},
        {"%d", "4294967297", 1, "i", "1", -1},
        {"%5d", "1234567", 1, "i", "12345", '6'},
        {"%2d", "-12", 1, "i", "-1", '2'},
        {"%hd", "70000", 1, "h", "4464", -1},
        {"%ld", "99", 1, "i", "99", -1},
        {"%i", "0x1F,", 1, "i", "31", ','},
        {"%i", "0X1f", 1, "i", "31", -1},
        {"%i", "017", 1, "i", "15", -1},
        {"%i", "08", 1, "i", "0", '8'},
        {"%i", "-42", 1, "i", "-42", -1},
        {"%i", "0xg", 0, "", "", 'g'},
        {"%2i", "0x1F", 0, "", "", '1'},
        {"%x", "0x1F", 1, "i", "0", 'x'},
        {"%x", "ff", 1, "i", "255", -1},
        {"%X", "-1A", 1, "i", "-26", -1},
        {"%x", "ffffffff", 1, "i", "-1", -1},
        {"%o", "777 ", 1, "i", "511", ' '},
        {"%o", "78", 1, "i", "7", '8'},
        {"%*d %d", "1 2", 1, "i", "2", -1},
        // decimal numbers
        {"%f", "-1.5e2", 1, "f", "-150", -1},
        {"%f", "2.5E-1", 1, "f", "0.25", -1},
        {"%f", ".5", 1, "f", "0.5", -1},
        {"%f", "3.", 1, "f", "3", -1},
        {"%f", "1e", 1, "f", "1", -1},
        {"%f", "4e+2x", 1, "f", "400", 'x'},
        {"%f", "1.2.3", 1, "f", "1.2", '.'},
        {"%f", "abc", 0, "", "", 'a'},
        {"%f", "+", 0, "", "", -1},
        {"%f", "e5x", 0, "", "", 'x'},
        {"%f", "-E+3;", 0, "", "", ';'},
        // a point alone counts as a digit seen: it reads as 0
        {"%f", ".", 1, "f", "0", -1},
        {"%f", ".e5x", 1, "f", "0", 'x'},
        {"%f", "-.;", 1, "f", "-0", ';'},
        {"%2f", "-.5", 1, "f", "-0", '5'},
        {"%d%f", "7.x", 2, "if", "7 0", 'x'},
        {"%f", "-.0", 1, "f", "-0", -1},
        {"%lf", ".", 1, "d", "0", -1},
        {"%Lf", "-.e", 1, "L", "-0", -1},
        {"%lf", "0.125", 1, "d", "0.125", -1},
        {"%Lf", "1e4000", 1, "L", "1e+4000", -1},
        {"%llf", "2.5", 1, "L", "2.5", -1},
        {"%qf", "-0.75", 1, "L", "-0.75", -1},
        {"%lf", "1e-5000", 1, "d", "0", -1},
        {"%3f", "12345", 1, "f", "123", '4'},
        // texts and sets
        {"%s", "  word next", 1, "s", "[word]", ' '},
        {"%3s", "abcdef", 1, "s", "[abc]", 'd'},
        {"%s", "   ", -1, "", "", -1},
        {"%c", " x", 1, "s", "[ ]", 'x'},
        {"%3c", "ab", -1, "", "", -1},
        {"%c", "", -1, "", "", -1},
        {" \"%1023[^\"]\"", "  \"Big Air\" rest", 1, "s", "[Big Air]", ' '},
        {" \"%1023[^\"]\"", "\"open", -1, "s", "[open]", -1},
        {"%[a-c-]", "ab-cd", 1, "s", "[ab-c]", 'd'},
        {"%[]x]", "]x]y", 1, "s", "[]x]]", 'y'},
        {"%[^]a]", "bc]", 1, "s", "[bc]", ']'},
        {"%3[a-z]", "abcdef", 1, "s", "[abc]", 'd'},
        {"%[a]", "b", 0, "", "", 'b'},
        {"%[a]", "", -1, "", "", -1},
        {"%d%[a]", "5", 1, "i", "5", -1},
        {"%[\x80-\xff]", "\xe9\xa0z", 1, "s", "[\xe9\xa0]", 'z'},
        // literals, counts and the end of the format
        {"%d,%d", "5;6", -1, "i", "5", ';'},
        {"x%d", "y5", -1, "", "", 'y'},
        {"%%%d", "%5", 1, "i", "5", -1},
        {"%%", "5", -1, "", "", '5'},
        {"%d ", "5   x", 1, "i", "5", 'x'},
        {"%*[^\n]%n", "# comment\nnext", 0, "i", "9", '\n'},
        {" %f%n", "   1.5", 1, "fi", "1.5 6", -1},
        {"%d%hn", "123", 1, "ih", "123 3", -1},
        {"%d %e", "4 5", 1, "i", "4", '5'},
        {"%d %u", "4 5", 1, "i", "4", '5'},
        {"%d%", "4", 1, "i", "4", -1},
    };
    for (const Case& c : cases) {
        TextStream text(c.input);
        ASSERT_TRUE(text.get());
        ScanSlot slots[3];
        memset(slots, 0, sizeof slots);
        int result = DataFileScanf(text.get(), c.format, &slots[0], &slots[1], &slots[2]);
        EXPECT_EQ(result, c.result) << c.format << " on " << c.input;
        EXPECT_EQ(Render(c.kinds, slots), c.stored) << c.format << " on " << c.input;
        EXPECT_EQ(DataFileGetc(text.get()), c.next) << c.format << " on " << c.input;
    }
}

TEST(DataFileScanf, TextWidthsAndCharactersWithoutTerminator)
{
    TextStream text(std::string(1500, 'w') + " c");
    ScanSlot slot;
    memset(slot.s, '#', sizeof slot.s);
    EXPECT_EQ(DataFileScanf(text.get(), "%1023s", slot.s), 1);
    EXPECT_EQ(strlen(slot.s), 1023u);
    EXPECT_EQ(slot.s[1024], '#');
    EXPECT_EQ(DataFileScanf(text.get(), "%*s %c", slot.s), 1);
    EXPECT_EQ(slot.s[0], 'c');
    EXPECT_EQ(slot.s[1], 'w');  // no terminating zero after a character
}

TEST(DataFileScanf, ReadIntAndSkipComments)
{
    TextStream text("  # first comment\n#\n  # after a lone hash\n  -12 # trailing\n\n# more\n7 x");
    DataFile* f = text.get();
    EXPECT_EQ(DataFileSkipComments(f), 0);
    // A '#' with nothing behind it on its line ends the skipping.
    EXPECT_EQ(DataFileGetc(f), '\n');
    DataFileSkipComments(f);
    EXPECT_EQ(DataFileReadInt(f), -12);
    DataFileSkipComments(f);
    EXPECT_EQ(DataFileReadInt(f), 7);
    DataFileSkipComments(f);
    EXPECT_EQ(DataFileReadInt(f), INT_MIN);
    EXPECT_EQ(DataFileGetc(f), 'x');
    EXPECT_EQ(DataFileReadInt(f), INT_MIN);
}

namespace {

// A value's bytes as text, so that -0 and 0 differ and long double padding
// is left out.
template <typename T>
std::string Bits(T value)
{
    unsigned char bytes[sizeof(T)];
    memcpy(bytes, &value, sizeof bytes);
    size_t used = std::is_same_v<T, long double> ? 10 : sizeof(T);
    std::string text;
    char hex[3];
    for (size_t i = used; i-- > 0;) {
        snprintf(hex, sizeof hex, "%02x", bytes[i]);
        text += hex;
    }
    return text;
}

// A number text the two scanners read alike for the conversion.
std::string RandomNumber(std::mt19937& random, char conversion)
{
    auto pick = [&](int n) { return (int)(random() % (uint32_t)n); };
    std::string text;
    if (pick(3) == 0)
        text += pick(2) ? "-" : "+";
    auto digits = [&](int count, const char* set, int base) {
        for (int i = 0; i < count; ++i)
            text += set[pick(base)];
    };
    switch (conversion) {
    case 'd': digits(1 + pick(9), "0123456789", 10); break;
    case 'x': digits(1 + pick(7), "0123456789abcdefABCDEF", 22); break;
    case 'i':
        switch (pick(3)) {
        case 0: text += std::to_string(1 + pick(99999999)); break;
        case 1: text += "0"; digits(pick(10), "01234567", 8); break;
        default: text += pick(2) ? "0x" : "0X"; digits(1 + pick(7), "0123456789abcdefABCDEF", 22); break;
        }
        break;
    default: {
        int length = 1 + pick(17);
        int point = pick(length + 2) - 1;  // -1: no point
        for (int i = 0; i < length; ++i) {
            if (i == point)
                text += '.';
            text += (char)('0' + pick(10));
        }
        if (point == length)
            text += '.';
        if (pick(2))
            text += (pick(2) ? "e" : "E") + std::string(pick(3) == 0 ? "-" : pick(2) ? "+" : "") +
                    std::to_string(pick(21));
        break;
    }
    }
    return text;
}

} // namespace

// glibc's sscanf and ours agree wherever the two are defined alike: no
// "0x" for %x, no overflow, no inf or nan; %f to the bit.
TEST(DataFileScanf, AgreesWithTheCLibraryOnNumbers)
{
    std::mt19937 random(20240611);
    const char conversions[] = {'d', 'i', 'x', 'f', 'F'};  // F: %lf
    std::string input;
    struct Line {
        std::string format;
        char conversion;
    };
    std::vector<Line> lines;
    std::vector<std::string> texts;
    for (int n = 0; n < 4000; ++n) {
        char conversion = conversions[random() % 5];
        std::string number = RandomNumber(random, conversion);
        std::string format = "%";
        // A width may cut integers anywhere, decimals only among their
        // mantissa digits.
        if (random() % 3 == 0) {
            size_t cut = number.size();
            if (conversion == 'f' || conversion == 'F') {
                size_t e = number.find_first_of("eE");
                size_t firstDigit = number.find_first_of("0123456789");
                cut = std::min(e == std::string::npos ? number.size() : e, firstDigit + 1 + random() % 4);
            } else {
                // glibc reads a bare "0x" as 0; the game's scanner finds no digit.
                size_t x = number.find_first_of("xX");
                size_t shortest = x == std::string::npos ? 1 : x + 2;
                cut = shortest + random() % (number.size() - shortest + 1);
            }
            format += std::to_string(cut);
        }
        format += conversion == 'F' ? "lf" : std::string(1, conversion);
        std::string line = std::string(random() % 3, ' ') + number + ",;) \t"[random() % 5] + "\n";
        input += line;
        texts.push_back(line);
        lines.push_back({format + "%n", conversion});
    }
    TextStream text(input);
    DataFile* f = text.get();
    int checked = 0;
    for (size_t n = 0; n < lines.size(); ++n) {
        const char* format = lines[n].format.c_str();
        const char* line = texts[n].c_str();
        int libraryCount = -1, ourCount = -1;
        char rest[128];
        switch (lines[n].conversion) {
        case 'f': {
            float expected = 0, got = 0;
            ASSERT_EQ(sscanf(line, format, &expected, &libraryCount), 1) << line;
            ASSERT_EQ(DataFileScanf(f, format, &got, &ourCount), 1) << line;
            EXPECT_EQ(Bits(expected), Bits(got)) << format << " on " << line;
            break;
        }
        case 'F': {
            double expected = 0, got = 0;
            ASSERT_EQ(sscanf(line, format, &expected, &libraryCount), 1) << line;
            ASSERT_EQ(DataFileScanf(f, format, &got, &ourCount), 1) << line;
            EXPECT_EQ(Bits(expected), Bits(got)) << format << " on " << line;
            break;
        }
        default: {
            unsigned expected = 0, got = 0;
            int libraryResult = sscanf(line, format, &expected, &libraryCount);
            int ourResult = DataFileScanf(f, format, &got, &ourCount);
            ASSERT_EQ(ourResult, libraryResult) << format << " on " << line;
            if (libraryResult != 1) {
                // Only a sign, cut off by the width: what a failure leaves
                // consumed is not comparable.
                ASSERT_NE(DataFileGets(f, rest, sizeof rest), nullptr);
                ++checked;
                continue;
            }
            EXPECT_EQ(got, expected) << format << " on " << line;
            break;
        }
        }
        EXPECT_EQ(ourCount, libraryCount) << format << " on " << line;
        ASSERT_NE(DataFileGets(f, rest, sizeof rest), nullptr);
        EXPECT_EQ(std::string(rest), std::string(line + libraryCount)) << format;
        ++checked;
    }
    EXPECT_EQ(checked, 4000);
}

// Long mantissas, long exponents and the edges of each type's range read
// as the C library's correctly rounded conversions read them.
TEST(DataFileScanf, DecimalsAgreeWithStrtodAtTheEdges)
{
    const std::string zeros(5000, '0');
    const std::string nines(20000, '9');
    const std::string tiesBelow = "9007199254740993" + std::string(13000, '0');
    const std::string cases[] = {
        // long mantissas that overflow any type before their exponent
        "1" + zeros + "e-4990",
        "-1" + zeros + "e-4990",
        "1" + zeros + "." + zeros + "e-4995",
        "0." + zeros + "1e5001",
        "." + zeros + "25e5000",
        nines + "e-20000",
        nines + "." + nines,
        // halfway between two doubles, and a digit far behind that decides
        "9007199254740993",
        tiesBelow,
        tiesBelow + "1",
        tiesBelow + "1e-13001",
        "16777217",
        "16777217." + std::string(12500, '0') + "1",
        // long exponents
        "1e" + std::string(400, '0') + "1",
        "1e-" + std::string(400, '0') + "1",
        "1e99999999999999999999",
        "1e-99999999999999999999",
        "0e99999999999",
        "-0." + zeros,
        // the edges of float, double and long double
        "3.4028234663852886e38", "3.4028235677973366e38", "3.4028235677973367e38",
        "1.1754943508222875e-38", "1.4012984643248171e-45", "7.006492321624085e-46", "7.006492321624086e-46",
        "1.7976931348623157e308", "1.7976931348623158e308", "1.797693134862315807937289714053e308",
        "2.2250738585072011e-308", "2.2250738585072012e-308", "4.9406564584124654e-324",
        "2.4703282292062327e-324", "2.4703282292062328e-324",
        "1.18973149535723176502e4932", "1.18973149535723176509e4932", "1.2e4932",
        "3.64519953188247460253e-4951", "1.8225997659412373e-4951", "1.8225997659412374e-4951", "1e-4952",
        "0.1", "-2.5e-3", "123456789012345678901234567890",
    };
    for (const std::string& number : cases) {
        SCOPED_TRACE(number.substr(0, 60));
        TextStream text(number + " " + number + " " + number);
        float f = 0;
        double d = 0;
        long double ld = 0;
        ASSERT_EQ(DataFileScanf(text.get(), "%f %lf %Lf", &f, &d, &ld), 3);
        EXPECT_EQ(Bits(f), Bits(strtof(number.c_str(), nullptr)));
        EXPECT_EQ(Bits(d), Bits(strtod(number.c_str(), nullptr)));
        EXPECT_EQ(Bits(ld), Bits(strtold(number.c_str(), nullptr)));
    }
}

namespace {

std::string Printed(const char* format, auto... values)
{
    char text[1200];
    snprintf(text, sizeof text, format, values...);
    return text;
}

// More digits just before the exponent.
std::string WithTail(std::string number, const char* tail)
{
    size_t e = number.find_first_of("eE");
    return number.insert(e == std::string::npos ? number.size() : e, tail);
}

// A positive finite value of any magnitude, subnormals included.
template <typename T>
T RandomFinite(std::mt19937_64& random)
{
    using Word = std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>;
    for (;;) {
        auto bits = (Word)(random() >> (65 - 8 * sizeof(T)));
        T value;
        memcpy(&value, &bits, sizeof value);
        if (std::isfinite(value))
            return value;
    }
}

// A decimal text of one of six shapes.
std::string RandomDecimal(std::mt19937_64& random, int shape)
{
    auto pick = [&](int n) { return (int)(random() % (uint64_t)n); };
    std::string number = pick(3) == 0 ? "-" : "";
    switch (shape) {
    case 0: {
        // up to 20 digits about the bounds of exact double arithmetic:
        // mantissas about 2^24, 2^53 and 10^19, powers about 10^±22
        static const uint64_t bounds[] = {(uint64_t)1 << 24, (uint64_t)1 << 53, 10000000000000000000u};
        std::string digits;
        if (pick(4) == 0) {
            digits = std::to_string(bounds[pick(3)] - 2 + (uint64_t)pick(5));
        } else {
            int length = 1 + pick(20);
            for (int i = 0; i < length; ++i)
                digits += (char)('0' + pick(10));
        }
        int point = pick((int)digits.size() + 2) - 1;  // -1: none
        if (point >= 0)
            digits.insert((size_t)point, ".");
        number += (pick(4) == 0 ? point >= 0 ? "000" : "0.000" : "") + digits;
        if (pick(3))
            number += (pick(2) ? "e" : "E") + std::to_string(pick(61) - 30);
        break;
    }
    case 1:
        // any double, subnormals included, to 1 to 26 digits
        number += Printed("%.*e", pick(26), RandomFinite<double>(random));
        break;
    case 2:
        number += Printed("%.*e", pick(12), (double)RandomFinite<float>(random));
        break;
    case 3: {
        // halfway between two floats: exactly, a little above, a little
        // below, and rounded to 16 digits, which a double may hold as the
        // halfway point itself
        float low = RandomFinite<float>(random);
        double high = low == FLT_MAX ? 0x1p128 : (double)nextafterf(low, INFINITY);
        double half = ((double)low + high) / 2;
        switch (pick(4)) {
        case 0: number += Printed("%.160e", half); break;
        case 1: number += WithTail(Printed("%.160e", half), "1"); break;
        case 2: number += Printed("%.160e", nextafter(half, 0.0)); break;
        default: number += Printed("%.15e", half); break;
        }
        break;
    }
    case 4: {
        // the same between two doubles, up to 767 digits
        double low = RandomFinite<double>(random);
        long double high = low == DBL_MAX ? 0x1p1024L : (long double)nextafter(low, INFINITY);
        long double half = ((long double)low + high) / 2;
        switch (pick(4)) {
        case 0: number += Printed("%.800Le", half); break;
        case 1: number += WithTail(Printed("%.800Le", half), "1"); break;
        case 2: number += Printed("%.800Le", nextafterl(half, 0.0L)); break;
        default: number += Printed("%.*Le", 16 + pick(4), half); break;
        }
        break;
    }
    default: {
        // long mantissas, and powers past every type's range both ways
        int length = 1 + pick(900);
        for (int i = 0; i < length; ++i)
            number += (char)('0' + pick(10));
        if (pick(2))
            number.insert(number.size() - (size_t)pick(length), ".");
        number += "e" + std::to_string(pick(10000) - 5000 - length);
        break;
    }
    }
    return number;
}

} // namespace

// Seeded texts of every shape read by "%f", "%lf" and "%Lf" as strtof,
// strtod and strtold read them, each to the bit and to its last byte.
TEST(DataFileScanf, DecimalsAgreeWithStrtodOnManyShapes)
{
    std::mt19937_64 random(20250101);
    std::vector<std::string> numbers;
    std::string input;
    for (int n = 0; n < 3000; ++n) {
        numbers.push_back(RandomDecimal(random, n % 6));
        const std::string& number = numbers.back();
        input += "\n" + number + " " + number + "\t" + number;
    }
    TextStream text(input);
    for (const std::string& number : numbers) {
        SCOPED_TRACE(number.substr(0, 80));
        float f = 0;
        double d = 0;
        long double ld = 0;
        int consumed = 0;
        ASSERT_EQ(DataFileScanf(text.get(), " %f %lf %Lf%n", &f, &d, &ld, &consumed), 3);
        EXPECT_EQ(consumed, (int)(3 * number.size() + 3));
        EXPECT_EQ(Bits(f), Bits(strtof(number.c_str(), nullptr)));
        EXPECT_EQ(Bits(d), Bits(strtod(number.c_str(), nullptr)));
        EXPECT_EQ(Bits(ld), Bits(strtold(number.c_str(), nullptr)));
    }
}

// White space in a gzip member is skipped across its decoded pieces, after
// a byte peeked first too, and the byte after it is the field's.
TEST(DataFileScanf, WhiteSpaceOfAGzipMemberAcrossItsPieces)
{
    const std::string text = std::string(3000, ' ') + "\t\n\v\f\r" + std::string(5000, '\n') + "42 x";
    for (int peek = 0; peek < 2; ++peek) {
        TempDir dir;
        WriteWholeFile(dir / "input.gz", GzipBytes(text));
        DataFileHolder stream(DataFileOpen((dir / "input").c_str(), "rb"));
        ASSERT_TRUE(stream);
        if (peek) {
            EXPECT_EQ(DataFilePeekc(stream.get()), ' ');
        }
        int value = 0;
        char word[8] = "";
        EXPECT_EQ(DataFileScanf(stream.get(), "%d %7s", &value, word), 2);
        EXPECT_EQ(value, 42);
        EXPECT_STREQ(word, "x");
        EXPECT_EQ(DataFileGetc(stream.get()), -1);
    }
}
