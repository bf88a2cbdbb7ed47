#include "common/data_file.h"
#include "tests/support/temp_dir.h"

#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>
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
    char piece[1200];
    for (int k = 0; kinds[k]; ++k) {
        const ScanSlot& slot = slots[k];
        switch (kinds[k]) {
        case 'i': snprintf(piece, sizeof piece, "%d", slot.i); break;
        case 'h': snprintf(piece, sizeof piece, "%d", slot.h); break;
        case 'f': snprintf(piece, sizeof piece, "%g", slot.f); break;
        case 'd': snprintf(piece, sizeof piece, "%g", slot.d); break;
        case 'L': snprintf(piece, sizeof piece, "%Lg", slot.ld); break;
        default: snprintf(piece, sizeof piece, "[%s]", slot.s); break;
        }
        out += (k ? " " : "") + std::string(piece);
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
        {"%f", ".", 1, "f", "0", -1},
        {"%f", "1e", 1, "f", "1", -1},
        {"%f", "4e+2x", 1, "f", "400", 'x'},
        {"%f", "1.2.3", 1, "f", "1.2", '.'},
        {"%f", "abc", 0, "", "", 'a'},
        {"%f", "+", 0, "", "", -1},
        {"%f", "e5x", 0, "", "", 'x'},
        {"%f", "-E+3;", 0, "", "", ';'},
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

int UlpDistance(float a, float b)
{
    int32_t x, y;
    memcpy(&x, &a, 4);
    memcpy(&y, &b, 4);
    return std::abs(x - y);
}

int64_t UlpDistance(double a, double b)
{
    int64_t x, y;
    memcpy(&x, &a, 8);
    memcpy(&y, &b, 8);
    return x > y ? x - y : y - x;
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
// "0x" for %x, no overflow, no inf or nan, one unit in the last place
// allowed for %f.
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
            EXPECT_LE(UlpDistance(expected, got), 1) << format << " on " << line;
            break;
        }
        case 'F': {
            double expected = 0, got = 0;
            ASSERT_EQ(sscanf(line, format, &expected, &libraryCount), 1) << line;
            ASSERT_EQ(DataFileScanf(f, format, &got, &ourCount), 1) << line;
            EXPECT_LE(UlpDistance(expected, got), 1) << format << " on " << line;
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
