// The generator's hand-drawn bitmap font: every printable ASCII character
// from '!' to '~' on a grid of font pixels, rows from the top of the
// capitals down (rows 0 to 6 above the baseline, 7 and 8 below it).
#pragma once

#include <string>
#include <vector>

constexpr int FontBitmapRows = 9;

// The rows of character c ('#' ink, '.' blank), all of one width; empty
// for characters outside '!'..'~'.
std::vector<std::string> FontBitmap(int c);
