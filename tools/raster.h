// RGBA pictures painted by the generator with antialiased shapes: each
// pixel's coverage is measured on a 4 x 4 grid of samples and the colour is
// laid over what is there.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

struct RasterColour {
    float r, g, b, a = 1;  // 0..1, alpha not premultiplied
};

struct RasterImage {
    int width = 0, height = 0;
    std::vector<RasterColour> pixels;  // rows top to bottom
};

struct RasterPoint {
    float x, y;  // pixels, y down
};
using RasterPolyline = std::vector<RasterPoint>;

RasterImage RasterMake(int width, int height, RasterColour fill);
RasterColour& RasterAt(RasterImage& image, int x, int y);
// colour laid over the pixel with its alpha scaled by coverage.
void RasterBlend(RasterImage& image, int x, int y, RasterColour colour, float coverage);
// Paints every pixel of the box [x0, x1) x [y0, y1) by the share of its
// samples inside the shape.
void RasterFill(RasterImage& image, int x0, int y0, int x1, int y1, RasterColour colour,
                const std::function<bool(float x, float y)>& inside);
void RasterDisc(RasterImage& image, float cx, float cy, float radius, RasterColour colour);
// The band between two radii from angle a0 to a1 (degrees clockwise from up).
void RasterArcBand(RasterImage& image, float cx, float cy, float inner, float outer, float a0, float a1,
                   RasterColour colour);
void RasterRoundedRect(RasterImage& image, float x0, float y0, float x1, float y1, float radius, RasterColour colour);
// Lines of the given width along each polyline, with round ends.
void RasterStroke(RasterImage& image, const std::vector<RasterPolyline>& lines, float width, RasterColour colour);
// Points along an ellipse arc; angles in degrees, 0 to the right, 90 down.
RasterPolyline RasterArc(float cx, float cy, float rx, float ry, float a0, float a1);
// 8-bit bytes, channels 3 or 4.
std::vector<uint8_t> RasterBytes(const RasterImage& image, int channels);
