// "@font.png": the hand-drawn bitmap font cut by marker pixels, and the two
// digit fonts the number plates are painted with.
#include "tools/content_images.h"

#include "media/font.h"
#include "media/image.h"
#include "tools/font_bitmaps.h"
#include "tools/image_writers.h"
#include "tools/stroke_digits.h"

#include <cstring>
#include <string_view>

namespace {

constexpr uint8_t FontMarker[4] = {255, 0, 255, 255};
constexpr uint8_t FontInk[4] = {255, 255, 255, 255};
constexpr uint8_t FontBlank[4] = {255, 255, 255, 0};

void PutPixel(std::vector<uint8_t>& pixels, int width, int x, int y, const uint8_t rgba[4])
{
    memcpy(&pixels[((size_t)y * width + x) * 4], rgba, 4);
}

} // namespace

// The marker column, a blank column, the glyph, three blank columns.
int FontCellWidth(int glyphColumns) { return FontPixelScale * glyphColumns + 4; }

std::vector<uint8_t> FontImagePixels()
{
    const int size = FontImageSize;
    std::vector<uint8_t> pixels((size_t)size * size * 4);
    for (size_t i = 0; i < pixels.size(); i += 4)
        memcpy(&pixels[i], FontBlank, 4);
    int x = 0, y = 0;
    for (unsigned char c : std::string_view(FontMainCharacters)) {
        std::vector<std::string> rows = FontBitmap(c);
        if (rows.empty())
            GeneratorFail("the font has no glyph '%c'", c);
        int cell = FontCellWidth((int)rows[0].size());
        // A cell is closed by the next marker, which must lie inside the image.
        if (x + cell >= size) {
            x = 0;
            y += FontCellHeight;
        }
        if (y + FontCellHeight > size)
            GeneratorFail("the font does not fit its image");
        PutPixel(pixels, size, x, y, FontMarker);
        for (int r = 0; r < FontBitmapRows; r++)
            for (int col = 0; col < (int)rows[r].size(); col++)
                if (rows[r][col] == '#')
                    for (int dy = 0; dy < FontPixelScale; dy++)
                        for (int dx = 0; dx < FontPixelScale; dx++)
                            PutPixel(pixels, size, x + 2 + FontPixelScale * col + dx,
                                     y + 3 + FontPixelScale * r + dy, FontInk);
        x += cell;
        PutPixel(pixels, size, x, y, FontMarker);
    }
    // Every cell row, the last one too, ends where the next marker row of
    // column 0 begins.
    for (int row = FontCellHeight; row <= y + FontCellHeight && row < size; row += FontCellHeight)
        PutPixel(pixels, size, 0, row, FontMarker);
    return pixels;
}

std::vector<uint8_t> NumberFontPixels(int condensed)
{
    const int cell = condensed ? 30 : 40;
    const float digitHeight = 70, stroke = condensed ? 8.0f : 9.0f;
    const float digitWidth = (float)cell - stroke - 1;
    RasterImage image = RasterMake(NumberFontWidth, NumberFontHeight, {0, 0, 0, 0});
    for (int d = 0; d < 10; d++) {
        float x0 = (float)(d * cell) + ((float)cell - digitWidth) / 2;
        float top = (NumberFontHeight - digitHeight) / 2;
        RasterStroke(image, StrokeDigit(d, x0, top, digitHeight, digitWidth / (StrokeDigitAspect * digitHeight)),
                     stroke, {0, 0, 0, 1});
    }
    std::vector<uint8_t> pixels = RasterBytes(image, 4);
    // Markers along the top row: every cell begins at one and the last is
    // closed by one.
    for (int d = 0; d <= 10; d++)
        PutPixel(pixels, NumberFontWidth, d * cell, 0, FontMarker);
    return pixels;
}

void RasterText(RasterImage& image, const char* text, float x, float y, float scale, RasterColour colour)
{
    for (const char* c = text; *c; c++) {
        std::vector<std::string> rows = FontBitmap(*c);
        int columns = rows.empty() ? 4 : (int)rows[0].size();
        for (int r = 0; r < (int)rows.size(); r++)
            for (int col = 0; col < columns; col++)
                if (rows[r][col] == '#') {
                    float px = x + (float)col * scale, py = y + (float)r * scale;
                    RasterFill(image, (int)px, (int)py, (int)(px + scale) + 1, (int)(py + scale) + 1, colour,
                               [&](float sx, float sy) { return sx >= px && sx < px + scale && sy >= py && sy < py + scale; });
                }
        x += (float)(columns + 1) * scale;
    }
}

namespace {

// Cuts the image as the game will and checks that every character gets the
// cell it was drawn in: a layout fault fails the build, not the game.
void FontImageCheck(const std::vector<uint8_t>& font)
{
    uint8_t* chain = MipChainAlloc(FontImageSize, FontImageSize, 4);
    memcpy(chain, font.data(), font.size());
    Font cut{};
    FontClear(&cut);
    FontCut(&cut, chain, FontImageSize, FontImageSize, FontMainCharacters);
    for (unsigned char c : std::string_view(FontMainCharacters)) {
        float expected = (float)FontCellWidth((int)FontBitmap(c)[0].size()) / FontCellHeight;
        if (cut.advance[c] != expected || cut.rect[c][3] - cut.rect[c][1] != (float)FontCellHeight / FontImageSize)
            GeneratorFail("font cell of '%c' is cut wrongly", c);
    }
    FontClear(&cut);
}

} // namespace

void ContentFontImages(DataArchive& archive)
{
    std::vector<uint8_t> font = FontImagePixels();
    FontImageCheck(font);
    ArchiveAdd(archive, "font.png", ImageWriterPng(font.data(), FontImageSize, FontImageSize, 4));
    std::vector<uint8_t> numbers = NumberFontPixels(0);
    ArchiveAdd(archive, "numbers.png", ImageWriterPng(numbers.data(), NumberFontWidth, NumberFontHeight, 4));
    std::vector<uint8_t> condensed = NumberFontPixels(1);
    ArchiveAdd(archive, "numbers-condensed.png",
               ImageWriterPng(condensed.data(), NumberFontWidth, NumberFontHeight, 4));
}
