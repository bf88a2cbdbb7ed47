#include "tests/media/gl/gl_fixture.h"

#include "media/font.h"
#include "media/image.h"
#include "media/texture.h"
#include "tools/content_images.h"
#include "tools/font_bitmaps.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// MainFont from the generated "@font.png", uploaded as FontsLoad does.
void MainFontFromGenerator()
{
    std::vector<uint8_t> image = FontImagePixels();
    uint8_t* chain = MipChainAlloc(FontImageSize, FontImageSize, 4);
    memcpy(chain, image.data(), image.size());
    FontClear(&MainFont);
    FontCut(&MainFont, chain, FontImageSize, FontImageSize, FontMainCharacters);
    MainFont.texture = TextureCreateMipmapped(MainFont.pixels, MainFont.width, MainFont.height, 4);
    free(MainFont.pixels);
    MainFont.pixels = nullptr;
}

// One line is one font cell high, so the texture maps 1:1 onto the screen.
void TextAt(float x, float y, const char* text, void (*draw)(const char*) = TextDrawWhite)
{
    glLoadIdentity();
    glTranslatef(x, y, 0);
    glScalef((float)FontCellHeight, (float)FontCellHeight, 1);
    draw(text);
}

bool Lit(const std::vector<uint8_t>& screen, int x, int y) { return screen[((size_t)y * 256 + x) * 4] > 128; }

// Where the ink of character c, drawn with its cell's top-left corner at
// screen (x, top) (y up), lands: the centre of each font pixel.
void ExpectGlyph(const std::vector<uint8_t>& screen, int c, int x, int top)
{
    std::vector<std::string> rows = FontBitmap(c);
    for (int r = 0; r < FontBitmapRows; r++)
        for (int col = 0; col < (int)rows[r].size(); col++) {
            int px = x + 2 + FontPixelScale * col + 1, py = top - (3 + FontPixelScale * r + 1) - 1;
            EXPECT_EQ(Lit(screen, px, py), rows[r][col] == '#') << (char)c << " row " << r << " column " << col;
        }
}

TEST(TextGl, GlyphsLandOnTheirPixels)
{
    OPEN_GL_OR_SKIP(gl);
    MainFontFromGenerator();
    ASSERT_NE(MainFont.texture, 0u);
    TextAt(10, 200, "Ag");
    // A line feed first: the glyph starts one line lower.
    TextAt(10, 150, "\nW");
    std::vector<uint8_t> screen = GlReadScreen();
    ExpectGlyph(screen, 'A', 10, 232);
    ExpectGlyph(screen, 'g', 10 + FontCellWidth(5), 232);
    ExpectGlyph(screen, 'W', 10, 150);
    // The blend leaves the background where the font is clear.
    EXPECT_EQ(screen[((size_t)220 * 256 + 5) * 4 + 2], 128);
    // Nothing at all for blank text or without the font's texture.
    glClear(GL_COLOR_BUFFER_BIT);
    TextAt(10, 100, " \t\n ");
    unsigned texture = MainFont.texture;
    MainFont.texture = 0;
    TextAt(10, 100, "AAAA");
    MainFont.texture = texture;
    screen = GlReadScreen();
    for (size_t i = 0; i < screen.size(); i += 4)
        ASSERT_EQ(screen[i], 0) << i;
}

TEST(TextGl, BlanksTabsAndCarriageReturnsMoveThePen)
{
    OPEN_GL_OR_SKIP(gl);
    MainFontFromGenerator();
    auto cell = [](int c) { return FontCellWidth((int)FontBitmap(c)[0].size()); };
    TextAt(10, 200, "A B");
    TextAt(10, 150, "A\tB");
    TextAt(10, 100, "   \rW");
    std::vector<uint8_t> screen = GlReadScreen();
    // The blank is as wide as the hyphen; a tab goes to 8 of them.
    ExpectGlyph(screen, 'A', 10, 232);
    ExpectGlyph(screen, 'B', 10 + cell('A') + cell('-'), 232);
    ExpectGlyph(screen, 'B', 10 + 8 * cell('-'), 182);
    ExpectGlyph(screen, 'W', 10, 132);
    // Measured as drawn.
    EXPECT_FLOAT_EQ(TextWidth("A\tB") * FontCellHeight, (float)(8 * cell('-') + cell('B')));
    EXPECT_FLOAT_EQ(TextWidth("   \rW") * FontCellHeight, (float)cell('W'));
}

std::vector<int> Batches;
void CountBatch(int quads) { Batches.push_back(quads); }

TEST(TextGl, ThreeHundredGlyphsInTwoBatches)
{
    OPEN_GL_OR_SKIP(gl);
    MainFontFromGenerator();
    TextDrawSetBatchHook(CountBatch);
    std::string text;
    for (int i = 0; i < 300; i++)
        text += i % 30 == 29 ? '\n' : (char)('!' + i % 90);
    Batches.clear();
    TextAt(0, 250, std::string(text.begin(), text.end()).c_str());
    // Line feeds draw nothing: 290 glyphs.
    EXPECT_EQ(Batches, (std::vector<int>{256, 34}));
    Batches.clear();
    TextAt(0, 250, std::string(300, 'x').c_str());
    EXPECT_EQ(Batches, (std::vector<int>{256, 44}));
    Batches.clear();
    TextAt(0, 250, std::string(256, 'x').c_str());
    EXPECT_EQ(Batches, (std::vector<int>{256}));
    TextDrawSetBatchHook(nullptr);
}

// The leftmost and rightmost lit columns of the screen's rows y0..y1.
std::pair<int, int> LitColumns(const std::vector<uint8_t>& screen, int y0, int y1)
{
    int left = 256, right = -1;
    for (int y = y0; y < y1; y++)
        for (int x = 0; x < 256; x++)
            if (Lit(screen, x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return {left, right};
}

void DrawCentred(const char* text) { TextDrawCentred(1, 1, 1, 1, 0, 256.0f / FontCellHeight, text); }
void DrawRight(const char* text) { TextDrawRightShadowed(1, 1, 1, 1, 200.0f / FontCellHeight, text); }

TEST(TextGl, CentredAndRightAlignedPlacement)
{
    OPEN_GL_OR_SKIP(gl);
    MainFontFromGenerator();
    float width = TextWidth("HH") * FontCellHeight;  // two 19-pixel cells
    EXPECT_FLOAT_EQ(width, 2.0f * (float)FontCellWidth(5));
    TextAt(0, 220, "HH", DrawCentred);
    TextAt(0, 120, "HH", DrawRight);
    std::vector<uint8_t> screen = GlReadScreen();
    // Each line spans one cell from its y upwards.
    auto centred = LitColumns(screen, 220, 252);
    int start = (int)((256 - width) / 2);
    EXPECT_EQ(centred.first, start + 2);
    EXPECT_EQ(centred.second, start + FontCellWidth(5) + 2 + 14);
    // Right aligned: the last cell ends at 200, its ink three pixels before.
    auto right = LitColumns(screen, 120, 152);
    EXPECT_EQ(right.second, 200 - 3);
    // The shadow lies 2 pixels right and below: black at half alpha beside
    // the H's right stroke.
    const uint8_t* shadow = &screen[((size_t)(152 - 3 - 3 * 3 - 2) * 256 + right.second + 2) * 4];
    EXPECT_EQ(shadow[0], 0);
    EXPECT_NEAR(shadow[2], 64, 2);
}

// A number plate as bike assembly makes it: white with black digits
// painted from the generated digit fonts.
TEST(TextGl, NumberPlateTexture)
{
    OPEN_GL_OR_SKIP(gl);
    for (auto [font, condensed] : {std::pair{&NumberFont, 0}, std::pair{&CondensedNumberFont, 1}}) {
        std::vector<uint8_t> image = NumberFontPixels(condensed);
        uint8_t* chain = MipChainAlloc(NumberFontWidth, NumberFontHeight, 4);
        memcpy(chain, image.data(), image.size());
        FontClear(font);
        FontCut(font, chain, NumberFontWidth, NumberFontHeight, "0123456789");
    }
    const uint8_t white[3] = {255, 255, 255}, black[3] = {0, 0, 0};
    TextureId plate = TextureCreateNumbered("42", 128, 128, white, black);
    ASSERT_NE(plate, 0u);
    std::vector<uint8_t> base = GlTextureBytes(plate, 0);
    auto at = [&](int x, int y) { return &base[((size_t)y * 128 + x) * 4]; };
    // The middle of the 4's stem and of the 2's base are solid black.
    int inked = 0;
    for (int y = 0; y < 128; y++)
        for (int x = 0; x < 128; x++)
            inked += at(x, y)[3] == 255 && at(x, y)[0] == 0;
    EXPECT_GT(inked, 1000);
    EXPECT_EQ(at(0, 0)[3], 0);
    EXPECT_EQ(at(64, 10)[0], 255);  // above the digits: the white background, transparent
    EXPECT_EQ(at(64, 10)[3], 0);
    // Centred: ink spans about the same margin left and right.
    int left = 128, right = -1;
    for (int y = 0; y < 128; y++)
        for (int x = 0; x < 128; x++)
            if (at(x, y)[3] > 128) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    EXPECT_NEAR(left, 127 - right, 3);
    // Four digits are wider than 9/8 of the plate: condensed, still inside.
    TextureId wide = TextureCreateNumbered("1234", 128, 128, white, black);
    base = GlTextureBytes(wide, 0);
    for (int y = 0; y < 128; y++) {
        EXPECT_EQ(at(1, y)[3], 0);
        EXPECT_EQ(at(126, y)[3], 0);
    }
}

} // namespace
