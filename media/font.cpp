// Font images cut into cells, text widths, and digits painted into images.
#include "media/font.h"

#include "common/load_budget.h"
#include "media/image.h"
#include "media/texture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

Font MainFont;
Font NumberFont;
Font CondensedNumberFont;

namespace {

constexpr float DefaultAdvance = 2.0f / 3.0f;

// A view of the image while it is cut. The marker colour is a copy, so markers can still be
// recognised after pixel (0, 0) or others have been overwritten.
struct FontImage {
    const uint8_t* pixels;
    int width, height;
    uint8_t separator[4];

    // All four bytes must match, alpha included.
    int IsMarker(int x, int y) const
    {
        return memcmp(pixels + ((size_t)y * (size_t)width + (size_t)x) * 4, separator, 4) == 0;
    }
    // The first marker row below y in column 0, or the height.
    int NextRow(int y) const
    {
        for (int row = y + 1; row < height; row++)
            if (IsMarker(0, row))
                return row;
        return height;
    }
    // The first marker column after x in row y, or the width.
    int NextColumn(int x, int y) const
    {
        for (int column = x + 1; column < width; column++)
            if (IsMarker(column, y))
                return column;
        return width;
    }
};

} // namespace

// The font must be zeroed or filled by an earlier load, since its pixels are freed and its charge
// is released. Zeroing budgetBytes keeps a second clear from giving the same charge back twice.
void FontClear(Font* font)
{
    LoadBudgetRelease(LoadBudgetImageBytes, font->budgetOwner, font->budgetBytes);
    font->budgetBytes = 0;
    free(font->pixels);
    font->texture = 0;
    font->pixels = nullptr;
    font->width = font->height = 0;
    memset(font->rect, 0, sizeof font->rect);
    for (float& advance : font->advance)
        advance = DefaultAdvance;
}

// Walks the cells left to right and top to bottom, giving one to each character in turn. Expects
// at least one pixel and a cleared font: the old pixels pointer is overwritten, not freed.
void FontCut(Font* font, uint8_t* pixels, int width, int height, const char* characters)
{
    FontImage image{pixels, width, height, {pixels[0], pixels[1], pixels[2], pixels[3]}};
    int y0 = 0, y1 = image.NextRow(0);
    int x0 = 0, x1 = image.NextColumn(0, 0);
    for (const unsigned char* c = (const unsigned char*)characters; *c; c++) {
        // What lies between a row's last marker and the right edge is not a cell. With markers at
        // 0, 10 and 24 in a row 64 wide, the cells are 0 to 10 and 10 to 24, and the next
        // character starts a new row. A new row with no marker but the one in column 0 gives one
        // cell of the full width.
        if (x1 == width) {
            // After the bottom row the walk starts again at the top, so surplus characters share
            // cells instead of reading past the image.
            y0 = y1 == height ? 0 : y1;
            y1 = image.NextRow(y0);
            x0 = 0;
            x1 = image.NextColumn(0, y0);
        }
        float* rect = font->rect[*c];
        rect[0] = (float)x0 / (float)width;
        rect[1] = (float)y0 / (float)height;
        rect[2] = (float)x1 / (float)width;
        rect[3] = (float)y1 / (float)height;
        // A cell 10 wide and 16 high advances 0.625 line heights. y1 is always below y0 in the
        // image, by at least one row, so the division is sound.
        font->advance[*c] = (float)(x1 - x0) / (float)(y1 - y0);
        x0 = x1;
        x1 = image.NextColumn(x0, y0);
    }
    // The blank has no cell to measure and borrows the width of '-'; in a font without '-' that is
    // the default advance.
    font->advance[(unsigned char)' '] = font->advance[(unsigned char)'-'];

    // The top row of every cell row loses its markers; (0, 0) goes last, as
    // it names the marker colour.
    static constexpr uint8_t Clear[4] = {255, 255, 255, 0};
    for (int y = 0; y < height; y++) {
        // Only rows with a marker in column 0 are wiped; elsewhere a glyph may use the same colour
        // and keep it.
        if (y != 0 && !image.IsMarker(0, y))
            continue;
        for (int x = width - 1; x >= 0; x--)
            if ((x != 0 || y != 0) && image.IsMarker(x, y))
                memcpy(pixels + ((size_t)y * (size_t)width + (size_t)x) * 4, Clear, 4);
    }
    memcpy(pixels, Clear, 4);
    // Must follow the wiping, or the marker colour would be averaged into the smaller levels.
    MipChainBuildRgba(pixels, width, height);
    font->pixels = pixels;
    font->width = width;
    font->height = height;
}

void FontLoad(Font* font, const char* imageName, const char* characters)
{
    // Clearing first gives the old charge back before the new one is asked for.
    FontClear(font);
    uint8_t* pixels;
    int width, height, gameOwn;
    if (!ImageReadRgba(imageName, &pixels, &width, &height, &gameOwn))
        return;
    // MainFont keeps the chain as its texture, the others as pixels.
    int64_t bytes = MipChainPixels(width, height) * 4;
    // The owner is kept with the font, so FontClear releases from the account that was charged
    // even if another owner is current by then.
    LoadBudgetOwner owner = LoadBudgetOwnerNow();
    if (!LoadBudgetCharge(LoadBudgetImageBytes, owner, bytes, imageName, gameOwn)) {
        free(pixels);
        return;
    }
    FontCut(font, pixels, width, height, characters);
    font->budgetBytes = bytes;
    font->budgetOwner = owner;
}

void FontsLoad()
{
    FontLoad(&MainFont, "@font.png", FontMainCharacters);
    if (MainFont.pixels) {
        MainFont.texture = TextureCreateMipmapped(MainFont.pixels, MainFont.width, MainFont.height, 4);
        free(MainFont.pixels);
        // With the pointer null a later FontClear frees nothing here but still returns the charge,
        // which stands for the texture.
        MainFont.pixels = nullptr;
    }
    FontLoad(&NumberFont, "@numbers.png", "0123456789");
    FontLoad(&CondensedNumberFont, "@numbers-condensed.png", "0123456789");
}

float TextPenAdvance(float x, unsigned char c)
{
    if (c == '\r' || c == '\n')
        return 0;
    if (c == '\t') {
        float tab = 8 * MainFont.advance[(unsigned char)' '];
        // With a blank of 0.5 a tab spans 4: from x = 5 the pen goes to 8, and from 4, already on
        // a stop, also to 8. A zero width would divide by zero, so x then stays.
        return tab > 0 ? std::floor(x / tab) * tab + tab : x;
    }
    return x + MainFont.advance[c];
}

// A line break sets x back to 0, so text ending in one measures 0.
float TextWidth(const char* text)
{
    float x = 0;
    for (const unsigned char* c = (const unsigned char*)text; *c; c++)
        x = TextPenAdvance(x, *c);
    return x;
}

namespace {

struct GlyphCell {
    int sx, sy, w, h;
};

// Turns the texture coordinates back into pixels. A character without a cell has an all-zero rect,
// so it measures 0 and paints nothing.
GlyphCell NumberCell(const Font& font, unsigned char c)
{
    const float* r = font.rect[c];
    int sx = (int)(r[0] * (float)font.width), sy = (int)(r[1] * (float)font.height);
    return {sx, sy, (int)(r[2] * (float)font.width) - sx, (int)(r[3] * (float)font.height) - sy};
}

void NumberMeasure(const Font& font, const char* text, int* width, int* height)
{
    *width = 0;
    *height = 0;
    for (const unsigned char* c = (const unsigned char*)text; *c; c++) {
        GlyphCell cell = NumberCell(font, *c);
        *width += cell.w;
        *height = std::max(*height, cell.h);
    }
}

} // namespace

// Blends into the base level only; a caller that holds a MIP chain must rebuild the smaller
// levels. Nothing is clamped, so the colour and alpha must lie within 0 to 1.
void NumberPaint(uint8_t* pixels, int width, int height, float red, float green, float blue, float alpha,
                 const char* text)
{
    if (!NumberFont.pixels || !text || !*text)
        return;
    const Font* font = &NumberFont;
    int textWidth, textHeight;
    NumberMeasure(*font, text, &textWidth, &textHeight);
    // For an image 64 wide the limit is 72: text 72 wide keeps NumberFont, 73 switches.
    if ((width * 9) / 8 < textWidth && CondensedNumberFont.pixels) {
        font = &CondensedNumberFont;
        NumberMeasure(*font, text, &textWidth, &textHeight);
    }
    const double k = 0.003921569f;
    const double colour[4] = {red, green, blue, alpha};
    // Text wider than the image starts at a negative pen, such as 32 - 45 = -13 for 90 in 64, and
    // the bounds checks below cut it off at both sides.
    int penX = width / 2 - textWidth / 2, penY = height / 2 - textHeight / 2;
    for (const unsigned char* c = (const unsigned char*)text; *c; c++) {
        GlyphCell cell = NumberCell(*font, *c);
        for (int y = 0; y < cell.h; y++) {
            int fy = cell.sy + y, iy = penY + y;
            if (fy < 0 || fy >= font->height || iy < 0 || iy >= height)
                continue;
            for (int x = 0; x < cell.w; x++) {
                int fx = cell.sx + x, ix = penX + x;
                if (fx < 0 || fx >= font->width || ix < 0 || ix >= width)
                    continue;
                const uint8_t* glyph = font->pixels + ((size_t)fy * (size_t)font->width + (size_t)fx) * 4;
                uint8_t* out = pixels + ((size_t)iy * (size_t)width + (size_t)ix) * 4;
                double a = glyph[3] * k * colour[3];
                for (int ch = 0; ch < 4; ch++) {
                    // Alpha is blended with itself as the source: at a = 0.5 over an opaque pixel
                    // it becomes 0.25 + 0.5 = 0.75, stored as 191.
                    double s = ch == 3 ? a : glyph[ch] * k * colour[ch];
                    double d = out[ch] * k;
                    out[ch] = (uint8_t)(int)((s * a + d * (1 - a)) * 255);
                }
            }
        }
        penX += cell.w;
    }
}
