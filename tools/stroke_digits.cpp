// Digits drawn as strokes, at any size.
#include "tools/stroke_digits.h"

namespace {

// In a box 0.6 wide and 1 high, y down; angles in degrees, 90 down.
std::vector<RasterPolyline> UnitDigit(int digit)
{
    switch (digit) {
    case 0:
        return {RasterArc(0.3f, 0.5f, 0.3f, 0.5f, 0, 360)};
    case 1:
        return {{{0.1f, 0.2f}, {0.34f, 0}, {0.34f, 1}}, {{0.1f, 1}, {0.56f, 1}}};
    case 2: {
        // Angles past 360 carry on round: 385 ends 25 degrees below the right-hand side, from
        // where the stroke slants to the bottom left corner.
        RasterPolyline line = RasterArc(0.3f, 0.29f, 0.29f, 0.29f, 190, 385);
        line.push_back({0, 1});
        line.push_back({0.6f, 1});
        return {line};
    }
    case 3: {
        // The upper arc ends at y 0.52 and the lower one starts at 0.48, so the two strokes
        // overlap in the middle.
        RasterPolyline top = RasterArc(0.3f, 0.26f, 0.27f, 0.26f, 205, 450);
        RasterPolyline bottom = RasterArc(0.3f, 0.74f, 0.3f, 0.26f, 270, 515);
        return {top, bottom};
    }
    case 4:
        return {{{0.44f, 1}, {0.44f, 0}, {0, 0.7f}, {0.6f, 0.7f}}};
    case 5: {
        RasterPolyline line = {{0.56f, 0}, {0.08f, 0}, {0.04f, 0.46f}};
        // The bowl starts near (0.08, 0.44), close to the end of the line before it, so both join
        // into one stroke.
        RasterPolyline bowl = RasterArc(0.29f, 0.68f, 0.31f, 0.32f, 228, 495);
        line.insert(line.end(), bowl.begin(), bowl.end());
        return {line};
    }
    case 6: {
        // Runs backwards, from the top down to (0, 0.68), where it meets the left side of the
        // bowl.
        RasterPolyline stem = RasterArc(0.62f, 0.68f, 0.62f, 0.68f, 262, 180);
        return {stem, RasterArc(0.3f, 0.69f, 0.3f, 0.31f, 0, 360)};
    }
    case 7:
        return {{{0, 0}, {0.6f, 0}, {0.18f, 1}}};
    case 8:
        return {RasterArc(0.3f, 0.245f, 0.25f, 0.245f, 0, 360), RasterArc(0.3f, 0.725f, 0.3f, 0.275f, 0, 360)};
    case 9: {
        // The 6's stem turned half round: it leaves the bowl's right side and ends at the bottom
        // left.
        RasterPolyline stem = RasterArc(-0.02f, 0.32f, 0.62f, 0.68f, 0, 82);
        return {stem, RasterArc(0.3f, 0.31f, 0.3f, 0.31f, 0, 360)};
    }
    }
    // Any other number draws nothing.
    return {};
}

} // namespace

std::vector<RasterPolyline> StrokeDigit(int digit, float x, float y, float height, float widthScale)
{
    std::vector<RasterPolyline> lines = UnitDigit(digit);
    for (RasterPolyline& line : lines)
        for (RasterPoint& p : line)
            p = {x + p.x * height * widthScale, y + p.y * height};
    return lines;
}
