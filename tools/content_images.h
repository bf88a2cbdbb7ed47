// The fonts, HUD images, title picture and animations the game loads at
// start-up or from its tracks.
#pragma once

#include "tools/archive_writer.h"
#include "tools/raster.h"

// Font image layout: cells of FontCellHeight pixels, each font pixel a
// FontPixelScale square, cells as wide as FontCellWidth of the glyph.
constexpr int FontImageSize = 256;
constexpr int FontCellHeight = 32;
constexpr int FontPixelScale = 3;
int FontCellWidth(int glyphColumns);

// "@font.png" as RGBA bytes of FontImageSize squared.
std::vector<uint8_t> FontImagePixels();
// "@numbers.png" (condensed 0) and "@numbers-condensed.png" (1): 512 x 128.
std::vector<uint8_t> NumberFontPixels(int condensed);
constexpr int NumberFontWidth = 512;
constexpr int NumberFontHeight = 128;

// Writes text with the bitmap font, each font pixel a scale x scale square
// whose top-left corner of the first capital is (x, y).
void RasterText(RasterImage& image, const char* text, float x, float y, float scale, RasterColour colour);

// Dusk over dirt hills, a rider in the air above a jump, and the name: the
// title picture "@title.ppm", and the desktop icon.
RasterImage TitlePicture();

void ContentFontImages(DataArchive& archive);
void ContentHudImages(DataArchive& archive);
void ContentAnimations(DataArchive& archive);
