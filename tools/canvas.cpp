// Painting RGB canvases for the generator: colour mixing, cells and
// rectangles filled per pixel, and grain.
#include "tools/canvas.h"

#include "tools/image_writers.h"

#include <cmath>

RasterColour Mix(RasterColour a, RasterColour b, float t)
{
    // t is not clamped: 0 gives a, 1 gives b, and values outside extrapolate.
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
RasterColour Scale(RasterColour c, float s) { return {c.r * s, c.g * s, c.b * s}; }

PixelRect CanvasCell(const RasterImage& canvas, int column, int row, int columns, int rows)
{
    // Multiplying before dividing leaves no gaps when the size does not divide evenly: width 10 in
    // 3 columns gives 0..3, 3..6 and 6..10.
    return {canvas.width * column / columns, canvas.height * row / rows, canvas.width * (column + 1) / columns,
            canvas.height * (row + 1) / rows};
}

void CanvasFill(RasterImage& canvas, PixelRect r, RasterColour colour)
{
    CanvasPaint(canvas, r, [&](int, int, float, float, RasterColour) { return colour; });
}

float HashNoise(int x, int y, uint32_t seed)
{
    // Unsigned arithmetic wraps, so negative coordinates and overflow are well defined.
    uint32_t h = (uint32_t)x * 374761393u + (uint32_t)y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // A float holds 24 bits exactly, so the largest result stays below 1.
    return (float)(h & 0xffffff) / 16777216.0f;
}

float ValueNoise(float x, float y, uint32_t seed)
{
    // floorf rounds down where a cast would round towards zero: -0.5 belongs to cell -1 with
    // fraction 0.5.
    int ix = (int)floorf(x), iy = (int)floorf(y);
    float fx = x - (float)ix, fy = y - (float)iy;
    // Flattens the slope at the lattice points so that cell borders do not show; 0.25 becomes
    // 0.15625.
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    float a = HashNoise(ix, iy, seed), b = HashNoise(ix + 1, iy, seed);
    float c = HashNoise(ix, iy + 1, seed), d = HashNoise(ix + 1, iy + 1, seed);
    return a + (b - a) * fx + (c - a) * fy + (a - b - c + d) * fx * fy;
}

void CanvasGrain(RasterImage& canvas, PixelRect r, float amount, uint32_t seed)
{
    // All three channels get one factor between 1 - amount and 1 + amount, which keeps the hue.
    CanvasPaint(canvas, r, [&](int x, int y, float, float, RasterColour c) {
        return Scale(c, 1 + amount * (2 * HashNoise(x, y, seed) - 1));
    });
}

ByteVector CanvasPng(const RasterImage& canvas, const std::vector<std::string>& options)
{
    return ImageWriterPng(RasterBytes(canvas, 3).data(), canvas.width, canvas.height, 3, options);
}

ByteVector CanvasPpm(const RasterImage& canvas)
{
    return ImageWriterPpm(RasterBytes(canvas, 3).data(), canvas.width, canvas.height);
}
