// Antialiased RGBA painting: shapes covered on a 4 x 4 sample grid per
// pixel and blended over the picture.
#include "tools/raster.h"
#include "common/unit_math.h"

#include <algorithm>
#include <cmath>

RasterImage RasterMake(int width, int height, RasterColour fill)
{
    RasterImage image;
    image.width = width;
    image.height = height;
    // The width is widened to size_t first, so the pixel count is not worked out in int.
    image.pixels.assign((size_t)width * height, fill);
    return image;
}

// Rows lie one after another, so a pixel's index is y * width + x. Nothing is checked here: x and
// y must already lie inside the picture, as RasterBlend makes sure before it calls.
RasterColour& RasterAt(RasterImage& image, int x, int y) { return image.pixels[(size_t)y * image.width + x]; }

void RasterBlend(RasterImage& image, int x, int y, RasterColour colour, float coverage)
{
    // Pixels outside the picture and pixels without coverage are left as they are, so callers may
    // pass either.
    if (x < 0 || y < 0 || x >= image.width || y >= image.height || coverage <= 0)
        return;
    RasterColour& d = RasterAt(image, x, y);
    float a = colour.a * std::min(coverage, 1.0f);
    // Source-over for colours that are not premultiplied. Alpha 0.5 over alpha 0.5 gives 0.75, and
    // the new colour then weighs 0.5 / 0.75, two thirds, against one third for the old.
    float outA = a + d.a * (1 - a);
    // With nothing opaque on either side the division in mix would be by zero.
    if (outA <= 0) {
        d = {colour.r, colour.g, colour.b, 0};
        return;
    }
    auto mix = [&](float s, float t) { return (s * a + t * d.a * (1 - a)) / outA; };
    d = {mix(colour.r, d.r), mix(colour.g, d.g), mix(colour.b, d.b), outA};
}

void RasterFill(RasterImage& image, int x0, int y0, int x1, int y1, RasterColour colour,
                const std::function<bool(float, float)>& inside)
{
    // Clipping the box first keeps the loops within the picture; a box wholly outside it ends up
    // empty and paints nothing.
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, image.width);
    y1 = std::min(y1, image.height);
    for (int y = y0; y < y1; y++) {
        for (int x = x0; x < x1; x++) {
            int hits = 0;
            for (int sy = 0; sy < 4; sy++)
                for (int sx = 0; sx < 4; sx++)
                    hits += inside((float)x + ((float)sx + 0.5f) / 4, (float)y + ((float)sy + 0.5f) / 4);
            RasterBlend(image, x, y, colour, (float)hits / 16.0f);
        }
    }
}

void RasterDisc(RasterImage& image, float cx, float cy, float radius, RasterColour colour)
{
    // The box's far side is exclusive, hence the rounding up and the extra 1. The box only has to
    // enclose the shape, as surplus pixels get no hits.
    RasterFill(image, (int)std::floor(cx - radius), (int)std::floor(cy - radius), (int)std::ceil(cx + radius) + 1,
               (int)std::ceil(cy + radius) + 1, colour, [&](float x, float y) {
                   return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
               });
}

void RasterArcBand(RasterImage& image, float cx, float cy, float inner, float outer, float a0, float a1,
                   RasterColour colour)
{
    RasterFill(image, (int)std::floor(cx - outer), (int)std::floor(cy - outer), (int)std::ceil(cx + outer) + 1,
               (int)std::ceil(cy + outer) + 1, colour, [&](float x, float y) {
                   float dx = x - cx, dy = y - cy, r2 = dx * dx + dy * dy;
                   if (r2 < inner * inner || r2 > outer * outer)
                       return false;
                   // atan2 answers within -180 to 180, with right at 90 and left at -90, so a0 and
                   // a1 must lie in that range with a0 no greater than a1.
                   float angle = std::atan2(dx, -dy) * DegreesPerRadianFloat;  // clockwise from up
                   return angle >= a0 && angle <= a1;
               });
}

void RasterRoundedRect(RasterImage& image, float x0, float y0, float x1, float y1, float radius, RasterColour colour)
{
    RasterFill(image, (int)std::floor(x0), (int)std::floor(y0), (int)std::ceil(x1) + 1, (int)std::ceil(y1) + 1, colour,
               [&](float x, float y) {
                   if (x < x0 || x > x1 || y < y0 || y > y1)
                       return false;
                   // dx and dy measure how far the sample reaches into a corner's strip and are 0
                   // between the strips, so only corners are rounded. With corner (0, 0) and
                   // radius 5, sample (2, 1) gives 3 and 4, just inside; (1, 1) gives 4 and 4,
                   // outside.
                   float dx = std::max({x0 + radius - x, 0.0f, x - (x1 - radius)});
                   float dy = std::max({y0 + radius - y, 0.0f, y - (y1 - radius)});
                   return dx * dx + dy * dy <= radius * radius;
               });
}

namespace {

float SegmentDistance(RasterPoint p, RasterPoint a, RasterPoint b)
{
    float vx = b.x - a.x, vy = b.y - a.y, wx = p.x - a.x, wy = p.y - a.y;
    float length = vx * vx + vy * vy;
    // The projection onto the segment is clamped to its ends, which is what makes stroke ends and
    // joints round. A segment of no length falls back to the distance from a.
    float t = length > 0 ? std::clamp((wx * vx + wy * vy) / length, 0.0f, 1.0f) : 0.0f;
    float dx = wx - t * vx, dy = wy - t * vy;
    return std::sqrt(dx * dx + dy * dy);
}

} // namespace

void RasterStroke(RasterImage& image, const std::vector<RasterPolyline>& lines, float width, RasterColour colour)
{
    // The bounds start inside out, so without any points the box stays empty and RasterFill paints
    // nothing.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const RasterPolyline& line : lines)
        for (RasterPoint p : line) {
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
    float half = width / 2;
    RasterFill(image, (int)std::floor(x0 - half) - 1, (int)std::floor(y0 - half) - 1, (int)std::ceil(x1 + half) + 2,
               (int)std::ceil(y1 + half) + 2, colour, [&](float x, float y) {
                   // A sample counts once however many segments cover it, so a translucent colour
                   // is not laid twice where lines of the same call cross or join.
                   for (const RasterPolyline& line : lines) {
                       // A single point has no segment for the loop below, so it is drawn as a dot
                       // of the stroke's width.
                       if (line.size() == 1 && SegmentDistance({x, y}, line[0], line[0]) <= half)
                           return true;
                       for (size_t i = 1; i < line.size(); i++)
                           if (SegmentDistance({x, y}, line[i - 1], line[i]) <= half)
                               return true;
                   }
                   return false;
               });
}

RasterPolyline RasterArc(float cx, float cy, float rx, float ry, float a0, float a1)
{
    // Steps of about 6 degrees, at least four: a 90 degree arc gets 15 steps and 16 points, both
    // ends included. An a1 below a0 runs the arc the other way.
    int steps = std::max(4, (int)(std::fabs(a1 - a0) / 6));
    RasterPolyline line;
    for (int i = 0; i <= steps; i++) {
        float angle = (a0 + (a1 - a0) * (float)i / (float)steps) * RadiansPerDegreeFloat;
        line.push_back({cx + rx * std::cos(angle), cy + ry * std::sin(angle)});
    }
    return line;
}

std::vector<uint8_t> RasterBytes(const RasterImage& image, int channels)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(image.pixels.size() * (size_t)channels);
    // Clamping comes before the cast so that values out of range cannot wrap; 0.5 becomes 128.
    auto byte = [](float v) { return (uint8_t)std::lround(std::clamp(v, 0.0f, 1.0f) * 255); };
    for (const RasterColour& c : image.pixels) {
        bytes.push_back(byte(c.r));
        bytes.push_back(byte(c.g));
        bytes.push_back(byte(c.b));
        // For other channel counts alpha is dropped and the colours are written unweighted by it.
        if (channels == 4)
            bytes.push_back(byte(c.a));
    }
    return bytes;
}
