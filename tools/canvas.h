// RGB pictures painted by the generator in floating point (the model
// textures and the sky), and their PNG and PPM bytes. They are raster
// images whose alpha stays 1.
#pragma once

#include "tools/archive_writer.h"
#include "tools/raster.h"

#include <cstdint>
#include <string>
#include <vector>

using Colour = RasterColour;
Colour Mix(Colour a, Colour b, float t);
Colour Scale(Colour c, float s);

using Canvas = RasterImage;
inline Canvas CanvasMake(int width, int height, Colour fill) { return RasterMake(width, height, fill); }
inline Colour& CanvasAt(Canvas& canvas, int x, int y) { return RasterAt(canvas, x, y); }

// Pixel rectangle [x0, x1) x [y0, y1) of cell (column, row).
struct PixelRect {
    int x0, y0, x1, y1;
};
PixelRect CanvasCell(const Canvas& canvas, int column, int row, int columns, int rows);
// Calls paint(x, y, s, t) for every pixel of r, s and t running 0..1 across it.
template <typename Paint> void CanvasPaint(Canvas& canvas, PixelRect r, Paint paint)
{
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x) {
            float s = (x - r.x0 + 0.5f) / (r.x1 - r.x0);
            float t = (y - r.y0 + 0.5f) / (r.y1 - r.y0);
            CanvasAt(canvas, x, y) = paint(x, y, s, t, CanvasAt(canvas, x, y));
        }
}
void CanvasFill(Canvas& canvas, PixelRect r, Colour colour);
// Brightness grain of +-amount, the same on every run.
void CanvasGrain(Canvas& canvas, PixelRect r, float amount, uint32_t seed);

// Repeatable noise in [0, 1) of integer coordinates.
float HashNoise(int x, int y, uint32_t seed);
// Smooth value noise of period-free coordinates, about 0..1.
float ValueNoise(float x, float y, uint32_t seed);

// RGB PNG; the texts become its options text (the game reads keys such as
// "[compress]" from it).
ByteVector CanvasPng(const Canvas& canvas, const std::vector<std::string>& options = {});
ByteVector CanvasPpm(const Canvas& canvas);  // binary "P6"
