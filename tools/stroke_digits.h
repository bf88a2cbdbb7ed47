// Digits drawn as strokes, for number plates, the gear digits and the rev
// counter's scale.
#pragma once

#include "tools/raster.h"

// The plain width of a digit is StrokeDigitAspect times its height.
constexpr float StrokeDigitAspect = 0.6f;

// The lines of digit d (0..9) in the box of the given height whose top-left
// corner is (x, y), its width StrokeDigitAspect * height * widthScale. The
// stroke's own width is the caller's; keep half of it as margin.
std::vector<RasterPolyline> StrokeDigit(int digit, float x, float y, float height, float widthScale = 1);
