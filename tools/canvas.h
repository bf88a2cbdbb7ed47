// Painting the generator's RGB pictures (the model textures and the sky):
// raster images whose alpha stays 1, and their PNG and PPM bytes.
#pragma once

#include "tools/archive_writer.h"
#include "tools/raster.h"

#include <cstdint>
#include <string>
#include <vector>

RasterColour Mix(RasterColour a, RasterColour b, float t);
RasterColour Scale(RasterColour c, float s);

// Pixel rectangle [x0, x1) x [y0, y1) of cell (column, row).
struct PixelRect {
    int x0, y0, x1, y1;
};
PixelRect CanvasCell(const RasterImage& canvas, int column, int row, int columns, int rows);
// Calls paint(x, y, s, t) for every pixel of r, s and t running 0..1 across it.
template <typename Paint> void CanvasPaint(RasterImage& canvas, PixelRect r, Paint paint)
{
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x) {
            float s = ((float)(x - r.x0) + 0.5f) / (float)(r.x1 - r.x0);
            float t = ((float)(y - r.y0) + 0.5f) / (float)(r.y1 - r.y0);
            RasterAt(canvas, x, y) = paint(x, y, s, t, RasterAt(canvas, x, y));
        }
}
void CanvasFill(RasterImage& canvas, PixelRect r, RasterColour colour);
// Brightness grain of +-amount, the same on every run.
void CanvasGrain(RasterImage& canvas, PixelRect r, float amount, uint32_t seed);

// Repeatable noise in [0, 1) of integer coordinates.
float HashNoise(int x, int y, uint32_t seed);
// Smooth value noise of period-free coordinates, about 0..1.
float ValueNoise(float x, float y, uint32_t seed);

// RGB PNG; the texts become its options text (the game reads keys such as
// "[compress]" from it).
ByteVector CanvasPng(const RasterImage& canvas, const std::vector<std::string>& options = {});
ByteVector CanvasPpm(const RasterImage& canvas);  // binary "P6"
