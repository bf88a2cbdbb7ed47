// Bitmap fonts cut from a font image by marker pixels, text measured and
// drawn in units of the line height, and digits painted into images.
#pragma once

#include "common/load_budget.h"

#include <cstdint>

struct Font {
    unsigned int texture;  // GL texture name, 0 when not uploaded
    uint8_t* pixels;       // RGBA with its MIP chain, or null
    int32_t width, height;
    float rect[256][4];    // s0, t0, s1, t1 of each character's cell
    float advance[256];    // cell width over cell height; 2/3 without a cell
    int64_t budgetBytes;   // charged to the image budget by FontLoad
    LoadBudgetOwner budgetOwner;  // of that charge
};

// MainFont's characters, in the order the font image's cells hold them:
// '!' (33) to '~' (126) in code order.
constexpr char FontMainCharacters[] =
    "!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~";
static_assert(sizeof FontMainCharacters == 95 && FontMainCharacters[0] == 33 && FontMainCharacters[93] == 126);

extern Font MainFont;
extern Font NumberFont;
extern Font CondensedNumberFont;

// Empties the font, reads the image (ImageReadRgba) and cuts it; a missing
// image leaves the font empty, and so does one that does not fit in the
// image budget (its texture or pixels are charged while the font holds
// them).
void FontLoad(Font* font, const char* imageName, const char* characters);
// The cutting itself over an RGBA chain buffer the font then owns: cells
// from the marker pixels (the colour of pixel (0, 0)), markers made
// transparent white, the chain rebuilt.
void FontCut(Font* font, uint8_t* pixels, int width, int height, const char* characters);
// Empties a font, frees its pixels (not its texture) and gives back its
// charge.
void FontClear(Font* font);
// The three fonts at start-up, with the GL context current.
void FontsLoad();

// Width of the text's last line with MainFont, in line heights.
float TextWidth(const char* text);
// Where MainFont's pen stands after c, from x: x plus c's advance (the
// blank's too); a tab goes to the next multiple of 8 blanks; a carriage
// return or line feed goes back to 0. TextWidth and TextDraw both walk so.
float TextPenAdvance(float x, unsigned char c);

// Line 0 spans y 0 to 1 of the current modelview, from x = 0. Leaves
// blending and modulated 2D texturing on with MainFont's texture bound.
void TextDraw(float red, float green, float blue, float alpha, const char* text);
void TextDrawWhite(const char* text);
// A black copy at half the alpha, moved by (+1/16, -1/16), then the text.
void TextDrawShadowed(float red, float green, float blue, float alpha, const char* text);
void TextDrawShadowedWhite(const char* text);
void TextDrawCentred(float red, float green, float blue, float alpha, float left, float right, const char* text);
void TextDrawCentredShadowed(float red, float green, float blue, float alpha, float left, float right,
                             const char* text);
void TextDrawRightShadowed(float red, float green, float blue, float alpha, float right, const char* text);

// Quads per draw call.
constexpr int TextBatchQuads = 256;
// Tests watch the batches; null stops.
void TextDrawSetBatchHook(void (*hook)(int quads));

// Paints the digits centred into an RGBA image with the colour, with
// NumberFont, or CondensedNumberFont when the text is wider than 9/8 of the
// image.
void NumberPaint(uint8_t* pixels, int width, int height, float red, float green, float blue, float alpha,
                 const char* text);
