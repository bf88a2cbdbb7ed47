// What the texture manager decides without GL: wrap flags from names,
// border colours, detail reduction, power-of-two resampling, number plates
// and which names from outside are accepted.
#include "common/data_names.h"
#include "common/memory.h"
#include "media/font.h"
#include "media/image.h"
#include "media/texture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// The dot is part of each search text, so a tag counts only when a dot follows it at once:
// "mud-hrepeat.png" repeats along S, while "mud-hrepeat-vrepeat.png" repeats along T alone. The
// search is case-sensitive and covers the whole key. No tag gives 0.
int TextureWrapFlags(const char* key)
{
    int flags = 0;
    if (strstr(key, "-hrepeat."))
        flags = TextureRepeatS;
    if (strstr(key, "-vrepeat."))
        flags |= TextureRepeatT;
    if (strstr(key, "-repeat."))
        flags = TextureRepeatS | TextureRepeatT;
    return flags;
}

void TextureBorderColour(const uint8_t* pixels, int width, int height, int channels, float colour[4])
{
    colour[0] = colour[1] = colour[2] = colour[3] = 0;
    // Four-channel images and empty ones keep the all-zero colour set above. Alpha stays 0 for the
    // others too, as only the first three components are filled in below.
    if (channels == 4 || width < 1 || height < 1)
        return;
    int counts[512] = {};
    auto count = [&](int x, int y) {
        const uint8_t* p = pixels + ((size_t)y * (size_t)width + (size_t)x) * (size_t)channels;
        // Each channel is cut down to 0 to 7, which gives 8 x 8 x 8 bins; only 255 itself reaches
        // 7. A pixel of 255, 128, 0 becomes 7, 3, 0 and counts in bin 7 * 64 + 3 * 8 + 0 = 472.
        // Three bytes are read, so a pixel needs at least three channels.
        counts[(p[0] * 7 / 255) * 64 + (p[1] * 7 / 255) * 8 + p[2] * 7 / 255]++;
    };
    // Corners count twice, as each lies on a row and a column.
    for (int x = 0; x < width; x++) {
        count(x, 0);
        count(x, height - 1);
    }
    for (int y = 0; y < height; y++) {
        count(0, y);
        count(width - 1, y);
    }
    int best = 0;
    // The strict comparison lets the lowest bin win a tie.
    for (int bin = 1; bin < 512; bin++)
        if (counts[bin] > counts[best])
            best = bin;
    // Takes the bin number apart again: 472 gives 7, 3, 0 and so the colour 1, 3/7, 0.
    colour[0] = (float)(best / 64) / 7;
    colour[1] = (float)(best / 8 % 8) / 7;
    colour[2] = (float)(best % 8) / 7;
}

const uint8_t* TextureSkipLevels(const uint8_t* pixels, int* width, int* height, int channels, int levels)
{
    // Both sides must be at least 129 before a level is dropped, so no halving leaves a side under
    // 64. With levels at 4, 1024 x 512 goes to 512 x 256, then to 256 x 128, and stops there.
    for (int i = 0; i < levels && *width >= 129 && *height >= 129; i++) {
        pixels += (size_t)*width * (size_t)*height * (size_t)channels;
        *width = std::max(*width / 2, 1);
        *height = std::max(*height / 2, 1);
    }
    // Points into the caller's chain, so it is not a block to free and lasts only as long as
    // pixels does.
    return pixels;
}

// Rounds each side up to a power of two and returns 1 when that differs from the size given: 300 x
// 200 gives 512 x 256 and 1, while 256 x 128 gives itself and 0.
int TexturePowerOfTwoSize(int width, int height, int* powerWidth, int* powerHeight)
{
    int64_t w = 1, h = 1;
    while (w < width)
        w *= 2;
    while (h < height)
        h *= 2;
    // Rounding up may not make an image larger than any reader hands out.
    while (w * h > ImagePixelsMax || w > ImageSideMax || h > ImageSideMax) {
        // Halving the longer side, or the width when they are equal, keeps both sides powers of
        // two while the size comes under the limits.
        if (w >= h)
            w /= 2;
        else
            h /= 2;
    }
    *powerWidth = (int)w;
    *powerHeight = (int)h;
    return w != width || h != height;
}

uint8_t* ImageResample(const uint8_t* pixels, int width, int height, int channels, int powerWidth, int powerHeight)
{
    uint8_t* chain = MipChainAlloc(powerWidth, powerHeight, channels);
    for (int y = 0; y < powerHeight; y++) {
        // Picks the nearest source row at or before the exact position. From 300 to 512 rows, y =
        // 511 gives 299, so the index stays inside the source. The product is taken in 64 bits to
        // keep it from overflowing.
        int sy = (int)((int64_t)y * height / powerHeight);
        for (int x = 0; x < powerWidth; x++) {
            int sx = (int)((int64_t)x * width / powerWidth);
            memcpy(chain + ((size_t)y * (size_t)powerWidth + (size_t)x) * (size_t)channels,
                   pixels + ((size_t)sy * (size_t)width + (size_t)sx) * (size_t)channels, (size_t)channels);
        }
    }
    MipChainBuild(chain, powerWidth, powerHeight, channels, 0);
    return chain;
}

// Takes over pixels: the result is either that same block or a new one, with the old one freed.
// The caller must go on with the returned pointer and the updated width and height only.
uint8_t* ImageReduceDetail(uint8_t* pixels, int* width, int* height, int channels, int detailLevels)
{
    int w = *width, h = *height;
    const uint8_t* level = TextureSkipLevels(pixels, &w, &h, channels, detailLevels);
    int pw, ph;
    uint8_t* result;
    if (!TexturePowerOfTwoSize(w, h, &pw, &ph)) {
        if (level == pixels)
            return pixels;
        // level lies inside the old block, where free could not take it, so the rest of the chain
        // moves to a block of its own.
        size_t bytes = (size_t)MipChainPixels(w, h) * (size_t)channels;
        result = (uint8_t*)MustMalloc(bytes);
        memcpy(result, level, bytes);
    } else {
        result = ImageResample(level, w, h, channels, pw, ph);
        w = pw;
        h = ph;
    }
    // Freed only now, since level pointed into this block while it was copied or resampled.
    free(pixels);
    *width = w;
    *height = h;
    return result;
}

uint8_t* NumberPlatePixels(const char* text, int width, int height, const uint8_t background[3],
                           const uint8_t foreground[3])
{
    uint8_t* pixels = MipChainAlloc(width, height, 4);
    size_t count = (size_t)width * (size_t)height;
    for (size_t i = 0; i < count; i++) {
        pixels[i * 4 + 0] = pixels[i * 4 + 1] = pixels[i * 4 + 2] = 255;
        pixels[i * 4 + 3] = 0;
    }
    NumberPaint(pixels, width, height, 1, 1, 1, 1, text);
    // White (untouched) becomes the background, painted digits the
    // foreground, edges a blend of the two.
    for (size_t i = 0; i < count; i++) {
        for (int c = 0; c < 3; c++) {
            float t = (float)pixels[i * 4 + c] / 255;
            pixels[i * 4 + c] = (uint8_t)(int)(t * (float)(background[c] - foreground[c]) + (float)foreground[c]);
        }
    }
    // The smaller levels are built once the colours are final, and the edges are cleared after
    // that, because building would overwrite what was cleared in them.
    MipChainBuild(pixels, width, height, 4, 0);
    // Every level's outermost pixels are transparent, so clamping shows none
    // of the plate beyond its edge.
    static constexpr uint8_t Clear[4] = {255, 255, 255, 0};
    uint8_t* level = pixels;
    for (int w = width, h = height; w >= 1 && h >= 1; w /= 2, h /= 2) {
        for (int x = 0; x < w; x++) {
            memcpy(level + (size_t)x * 4, Clear, 4);
            memcpy(level + ((size_t)(h - 1) * (size_t)w + (size_t)x) * 4, Clear, 4);
        }
        for (int y = 0; y < h; y++) {
            memcpy(level + (size_t)y * (size_t)w * 4, Clear, 4);
            memcpy(level + ((size_t)y * (size_t)w + (size_t)(w - 1)) * 4, Clear, 4);
        }
        // The levels lie one after another without gaps, so the next starts right after this one's
        // w * h pixels of four bytes.
        level += (size_t)w * (size_t)h * 4;
    }
    return pixels;
}

int TextureNameIsAcceptable(const char* name)
{
    if (!name)
        return 0;
    // One leading '!' may stand before the '@'. "!@a.png" is judged by "a.png", while "!!@a.png"
    // and "a.png" are refused.
    if (name[0] == '!')
        name++;
    return name[0] == '@' && DataNameIsSafe(name + 1);
}
