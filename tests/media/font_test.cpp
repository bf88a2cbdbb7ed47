#include "media/font.h"

#include "common/load_budget.h"
#include "media/image.h"
#include "tests/media/png_fixture.h"
#include "tests/support/console_watch.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint8_t Marker[4] = {255, 0, 255, 255};

// An RGBA chain buffer filled with one colour, markers put in by hand.
struct FontImageBuilder {
    int width, height;
    uint8_t* pixels;
    FontImageBuilder(int w, int h, const uint8_t fill[4]) : width(w), height(h), pixels(MipChainAlloc(w, h, 4))
    {
        for (int i = 0; i < w * h; i++)
            memcpy(pixels + i * 4, fill, 4);
        Set(0, 0, Marker);
    }
    void Set(int x, int y, const uint8_t rgba[4]) { memcpy(pixels + ((size_t)y * width + x) * 4, rgba, 4); }
    const uint8_t* At(int x, int y) const { return pixels + ((size_t)y * width + x) * 4; }
};

constexpr uint8_t Ink[4] = {10, 20, 30, 255};
constexpr uint8_t Clear[4] = {255, 255, 255, 0};

TEST(Font, CellsOfTheSixtyFourByThirtyTwoExample)
{
    FontImageBuilder image(64, 32, Ink);
    image.Set(16, 0, Marker);
    image.Set(40, 0, Marker);
    image.Set(0, 16, Marker);
    Font font{};
    FontClear(&font);
    uint8_t* pixels = image.pixels;
    FontCut(&font, pixels, 64, 32, "ABC");
    const struct {
        unsigned char c;
        float rect[4];
        float advance;
    } cases[] = {
        {'A', {0, 0, 16 / 64.f, 0.5f}, 1},
        {'B', {16 / 64.f, 0, 40 / 64.f, 0.5f}, 1.5f},
        {'C', {0, 0.5f, 1, 1}, 4},
        {'D', {0, 0, 0, 0}, 2 / 3.f},  // no cell
        {' ', {0, 0, 0, 0}, 2 / 3.f},  // as wide as a hyphen, which has none
    };
    for (const auto& c : cases) {
        for (int i = 0; i < 4; i++)
            EXPECT_FLOAT_EQ(font.rect[c.c][i], c.rect[i]) << c.c << i;
        EXPECT_FLOAT_EQ(font.advance[c.c], c.advance) << c.c;
    }
    // Markers became transparent white, the rest is untouched; the chain
    // was rebuilt from the changed base.
    for (auto [x, y] : {std::pair{0, 0}, {16, 0}, {40, 0}, {0, 16}})
        EXPECT_EQ(memcmp(image.At(x, y), Clear, 4), 0) << x << "," << y;
    EXPECT_EQ(memcmp(image.At(1, 0), Ink, 4), 0);
    EXPECT_EQ(font.pixels, pixels);
    EXPECT_EQ(font.width, 64);
    const uint8_t* level1 = pixels + 64 * 32 * 4;
    EXPECT_EQ(level1[0], 10);  // the clear corner weighs nothing
    EXPECT_EQ(level1[3], (255 * 3) >> 2);
    FontClear(&font);
}

TEST(Font, RowsWrapRepeatsAndHyphen)
{
    // Two cell rows of two closed cells each (markers at x = 4 and 8).
    FontImageBuilder image(16, 16, Ink);
    for (int y : {0, 8}) {
        image.Set(0, y, Marker);
        image.Set(4, y, Marker);
        image.Set(8, y, Marker);
    }
    Font font{};
    FontClear(&font);
    // After the last cell row the first follows again; a repeated character keeps its last cell.
    FontCut(&font, image.pixels, 16, 16, "ab-cdA");
    EXPECT_FLOAT_EQ(font.rect[(unsigned char)'b'][0], 4 / 16.f);
    EXPECT_FLOAT_EQ(font.rect[(unsigned char)'-'][1], 0.5f);
    EXPECT_FLOAT_EQ(font.rect[(unsigned char)'c'][0], 4 / 16.f);
    EXPECT_FLOAT_EQ(font.rect[(unsigned char)'c'][1], 0.5f);
    EXPECT_FLOAT_EQ(font.rect[(unsigned char)'d'][1], 0);
    EXPECT_FLOAT_EQ(font.rect[(unsigned char)'A'][0], 4 / 16.f);
    EXPECT_FLOAT_EQ(font.advance[(unsigned char)' '], 0.5f);
    FontClear(&font);
}

TEST(Font, MissingImageLeavesTheFontEmpty)
{
    Font font{};
    font.advance[(unsigned char)'x'] = 5;
    FontLoad(&font, "/nonexistent/font.png", "x");
    EXPECT_EQ(font.pixels, nullptr);
    EXPECT_FLOAT_EQ(font.advance[(unsigned char)'x'], 2 / 3.f);
    EXPECT_FLOAT_EQ(font.rect[(unsigned char)'x'][2], 0);
}

// A loaded font holds its chain against the image budget; one that does
// not fit stays empty, as a missing one, after the budget's line.
TEST(Font, ChargedToTheImageBudget)
{
    TempDir dir;
    PngPicture picture;
    picture.width = 8;
    picture.height = 4;
    picture.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    picture.rows.assign(8 * 4 * 4, 200);
    const std::string path = dir / "font.png";
    ASSERT_TRUE(PngFixture(path, picture));
    const LoadBudgetRow& budget = LoadBudgetRows[LoadBudgetImageBytes];
    const int64_t bytes = MipChainPixels(8, 4) * 4;
    // Others hold all but one byte less than the font needs.
    const int64_t others =
        budget.bound[LoadOwnerStartup] - LoadBudgetUsed(LoadBudgetImageBytes, LoadOwnerStartup) - bytes + 1;
    ASSERT_TRUE(LoadBudgetCharge(LoadBudgetImageBytes, LoadOwnerStartup, others, "others", 0));
    Font font{};
    ConsoleWatch console;
    FontLoad(&font, path.c_str(), "ab");
    EXPECT_EQ(font.pixels, nullptr);
    EXPECT_FLOAT_EQ(font.rect[(unsigned char)'b'][2], 0);
    EXPECT_EQ(console.Lines(), (std::vector<std::string>{"'" + path + "' would take the start-up image budget past " +
                                                         std::to_string(budget.bound[LoadOwnerStartup]) + " bytes; not loaded"}));
    LoadBudgetRelease(LoadBudgetImageBytes, LoadOwnerStartup, 1);
    FontLoad(&font, path.c_str(), "ab");
    ASSERT_NE(font.pixels, nullptr);
    EXPECT_EQ(LoadBudgetUsed(LoadBudgetImageBytes, LoadOwnerStartup), budget.bound[LoadOwnerStartup]);
    // Loading again and clearing give the charge back.
    FontLoad(&font, path.c_str(), "ab");
    EXPECT_EQ(LoadBudgetUsed(LoadBudgetImageBytes, LoadOwnerStartup), budget.bound[LoadOwnerStartup]);
    FontClear(&font);
    EXPECT_EQ(LoadBudgetUsed(LoadBudgetImageBytes, LoadOwnerStartup), budget.bound[LoadOwnerStartup] - bytes);
    LoadBudgetRelease(LoadBudgetImageBytes, LoadOwnerStartup, others - 1);
}

// MainFont with cells a (width 1), b (2), '-' (0.5).
void MainFontForWidths()
{
    FontImageBuilder image(32, 8, Ink);
    for (int x : {8, 24, 28})
        image.Set(x, 0, Marker);
    FontClear(&MainFont);
    FontCut(&MainFont, image.pixels, 32, 8, "ab-");
}

TEST(Font, TextWidthWithTabsAndLineFeeds)
{
    MainFontForWidths();
    const struct {
        const char* text;
        float width;
    } cases[] = {
        {"", 0},
        {"ab", 3},
        {"a b", 1 + 0.5f + 2},
        {"ab\na", 1},  // the last line only
        {"abab\r", 0},
        {"\t", 4},     // 8 blanks of 0.5
        {"a\t", 4},
        {"\t\t", 8},   // on a tab stop a tab moves a full step
        {"bb\tb", 10},
        {"\x80", 2 / 3.f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(TextWidth(c.text), c.width) << c.text;
}

// NumberFont: ten 8 x 16 digit cells in a 128 x 16 image, each glyph
// opaque white below its marker row; CondensedNumberFont the same at 4 px.
void NumberFontsLoad(bool condensed)
{
    for (auto [font, cell] : {std::pair{&NumberFont, 8}, std::pair{&CondensedNumberFont, 4}}) {
        FontClear(font);
        if (font == &CondensedNumberFont && !condensed)
            continue;
        const uint8_t white[4] = {255, 255, 255, 255};
        FontImageBuilder image(128, 16, white);
        for (int x = 0; x < 128; x++)
            image.Set(x, 0, Clear);
        for (int d = 0; d <= 10; d++)
            image.Set(d * cell, 0, Marker);
        FontCut(font, image.pixels, 128, 16, "0123456789");
    }
}

std::vector<uint8_t> Plate(int w, int h)
{
    std::vector<uint8_t> plate((size_t)w * h * 4);
    for (size_t i = 0; i < plate.size(); i += 4) {
        plate[i] = 0;
        plate[i + 1] = 0;
        plate[i + 2] = 80;
        plate[i + 3] = 255;
    }
    return plate;
}

// The painted columns of a plate's middle row.
std::string PaintedColumns(const std::vector<uint8_t>& plate, int w, int h)
{
    std::string columns;
    for (int x = 0; x < w; x++)
        columns += plate[((size_t)(h / 2) * w + x) * 4] == 255 ? '#' : '.';
    return columns;
}

TEST(Font, NumberPaintCentresAndCondenses)
{
    NumberFontsLoad(true);
    std::vector<uint8_t> plate = Plate(64, 32);
    NumberPaint(plate.data(), 64, 32, 1, 1, 1, 1, "12");
    // 16 x 16 of digits from (24, 8): the glyphs below their marker row.
    EXPECT_EQ(PaintedColumns(plate, 64, 32), std::string(24, '.') + std::string(16, '#') + std::string(24, '.'));
    for (int y = 0; y < 32; y++) {
        const uint8_t* p = &plate[((size_t)y * 64 + 30) * 4];
        bool painted = y >= 9 && y < 24;
        EXPECT_EQ(p[0], painted ? 255 : 0) << y;
        EXPECT_EQ(p[2], painted ? 255 : 80) << y;
        EXPECT_EQ(p[3], 255) << y;
    }
    // Nine digits are 72 wide, not above 64 * 9 / 8: normal digits, clipped.
    plate = Plate(64, 32);
    NumberPaint(plate.data(), 64, 32, 1, 1, 1, 1, "123456789");
    EXPECT_EQ(PaintedColumns(plate, 64, 32), std::string(64, '#'));
    // Ten are 80 wide: the condensed digits, 40 wide from x = 12.
    plate = Plate(64, 32);
    NumberPaint(plate.data(), 64, 32, 1, 1, 1, 1, "1234567890");
    EXPECT_EQ(PaintedColumns(plate, 64, 32), std::string(12, '.') + std::string(40, '#') + std::string(12, '.'));
    // Half alpha blends half way; a colour tints the glyph.
    plate = Plate(64, 32);
    NumberPaint(plate.data(), 64, 32, 1, 0, 1, 0.5f, "0");
    const uint8_t* p = &plate[((size_t)16 * 64 + 30) * 4];
    EXPECT_NEAR(p[0], 127, 1);
    EXPECT_NEAR(p[1], 0, 1);
    EXPECT_NEAR(p[2], 167, 1);
}

TEST(Font, NumberPaintWithoutFonts)
{
    NumberFontsLoad(false);
    std::vector<uint8_t> plate = Plate(64, 32), before = plate;
    NumberPaint(plate.data(), 64, 32, 1, 1, 1, 1, "1234567890");  // no condensed digits: clipped normal ones
    EXPECT_EQ(PaintedColumns(plate, 64, 32), std::string(64, '#'));
    FontClear(&NumberFont);
    plate = before;
    NumberPaint(plate.data(), 64, 32, 1, 1, 1, 1, "12");
    EXPECT_EQ(plate, before);
    NumberFontsLoad(false);
    NumberPaint(plate.data(), 64, 32, 1, 1, 1, 1, "");
    EXPECT_EQ(plate, before);
    // A plate smaller than the digits only gets what fits.
    std::vector<uint8_t> tiny = Plate(4, 4);
    NumberPaint(tiny.data(), 4, 4, 1, 1, 1, 1, "88");
}

} // namespace
