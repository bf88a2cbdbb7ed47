#include "tools/canvas.h"

#include "tools/image_writers.h"

#include <cmath>

namespace {

uint8_t CanvasByte(float value)
{
    float v = value < 0 ? 0 : (value > 1 ? 1 : value);
    return (uint8_t)lrintf(v * 255.0f);
}

} // namespace

Colour Mix(Colour a, Colour b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Colour Scale(Colour c, float s) { return {c.r * s, c.g * s, c.b * s}; }

Canvas CanvasMake(int width, int height, Colour fill)
{
    Canvas canvas;
    canvas.width = width;
    canvas.height = height;
    canvas.pixels.assign((size_t)width * height, fill);
    return canvas;
}

Colour& CanvasAt(Canvas& canvas, int x, int y) { return canvas.pixels[(size_t)y * canvas.width + x]; }

PixelRect CanvasCell(const Canvas& canvas, int column, int row, int columns, int rows)
{
    return {canvas.width * column / columns, canvas.height * row / rows, canvas.width * (column + 1) / columns,
            canvas.height * (row + 1) / rows};
}

void CanvasFill(Canvas& canvas, PixelRect r, Colour colour)
{
    CanvasPaint(canvas, r, [&](int, int, float, float, Colour) { return colour; });
}

float HashNoise(int x, int y, uint32_t seed)
{
    uint32_t h = (uint32_t)x * 374761393u + (uint32_t)y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xffffff) / 16777216.0f;
}

float ValueNoise(float x, float y, uint32_t seed)
{
    int ix = (int)floorf(x), iy = (int)floorf(y);
    float fx = x - ix, fy = y - iy;
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    float a = HashNoise(ix, iy, seed), b = HashNoise(ix + 1, iy, seed);
    float c = HashNoise(ix, iy + 1, seed), d = HashNoise(ix + 1, iy + 1, seed);
    return a + (b - a) * fx + (c - a) * fy + (a - b - c + d) * fx * fy;
}

void CanvasGrain(Canvas& canvas, PixelRect r, float amount, uint32_t seed)
{
    CanvasPaint(canvas, r, [&](int x, int y, float, float, Colour c) {
        return Scale(c, 1 + amount * (2 * HashNoise(x, y, seed) - 1));
    });
}

std::vector<uint8_t> CanvasBytes(const Canvas& canvas)
{
    std::vector<uint8_t> rgb;
    rgb.reserve(canvas.pixels.size() * 3);
    for (const Colour& c : canvas.pixels) {
        rgb.push_back(CanvasByte(c.r));
        rgb.push_back(CanvasByte(c.g));
        rgb.push_back(CanvasByte(c.b));
    }
    return rgb;
}

ByteVector CanvasPng(const Canvas& canvas)
{
    return ImageWriterPng(CanvasBytes(canvas).data(), canvas.width, canvas.height, 3);
}

ByteVector CanvasPpm(const Canvas& canvas) { return ImageWriterPpm(CanvasBytes(canvas).data(), canvas.width, canvas.height); }
