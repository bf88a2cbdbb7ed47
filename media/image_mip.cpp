// Pixel buffers with room for their MIP chain, and the chain builders.
#include "common/memory.h"
#include "media/image.h"

#include <algorithm>

// Sizes, allocates and fills buffers that hold an image followed directly by its smaller levels,
// each side halved and rounded down but not below 1, until 1 x 1. With the base level at the start
// of such a buffer, MipChainBuild walks it, and MipReduce picks a reducer that reads one level and
// writes the next right behind it. The sizing and the walk halve alike, so the writes end where
// the allocation does.
int ImageSizeValid(int64_t width, int64_t height, int64_t pixelsMax)
{
    return width >= 1 && height >= 1 && width <= ImageSideMax && height <= ImageSideMax &&
           width * height <= pixelsMax;
}

// The total starts at 1 for the final 1 x 1 level, which the loop leaves out: 5 x 3 gives 15 + 2 +
// 1 = 18.
int64_t MipChainPixels(int width, int height)
{
    int64_t w = width, h = height, total = 1;
    while (w * h > 1) {
        total += w * h;
        w = std::max<int64_t>(w / 2, 1);
        h = std::max<int64_t>(h / 2, 1);
    }
    return total;
}

uint8_t* MipChainAlloc(int width, int height, int channels)
{
    return (uint8_t*)MustMalloc((size_t)MipChainPixels(width, height) * (size_t)channels);
}

// Halves a line of four-channel pixels; the last pixel of an odd count is dropped, so 5 give 2.
void MipReduceLine(uint8_t* pixels, int count, int flags)
{
    uint8_t* out = pixels + (size_t)count * 4;
    for (int i = 0; i < count / 2; i++) {
        const uint8_t* p0 = pixels + (size_t)i * 8;
        const uint8_t* p1 = p0 + 4;
        unsigned a0 = p0[3], a1 = p1[3], sum = a0 + a1;
        uint8_t* o = out + (size_t)i * 4;
        // Colours are weighted by alpha so that a transparent pixel's hidden colour does not bleed
        // in: 200 at alpha 255 beside 0 at alpha 0 gives 200, not 100. A sum of 0 would divide by
        // zero, and at 510 the weights are equal, so both take the plain average.
        for (int c = 0; c < 3; c++)
            o[c] = (uint8_t)(sum > 0 && sum < 510 ? (p0[c] * a0 + p1[c] * a1) / sum : (p0[c] + p1[c]) >> 1);
        o[3] = (uint8_t)((flags & MipKeepMaxAlpha) ? std::max(a0, a1) : sum >> 1);
    }
}

namespace {

// Expects both sides to be 2 or more: a side of 1 would halve to 0 and write nothing, so MipReduce
// sends such levels to the line form.
void ReduceRgbaBlock(uint8_t* pixels, int width, int height, int flags)
{
    int ow = width / 2, oh = height / 2;
    size_t stride = (size_t)width * 4;
    uint8_t* out = pixels + stride * (size_t)height;
    for (int y = 0; y < oh; y++) {
        const uint8_t* p0 = pixels + (size_t)(2 * y) * stride;
        const uint8_t* p2 = p0 + stride;
        uint8_t* o = out + (size_t)y * (size_t)ow * 4;
        for (int x = 0; x < ow; x++, p0 += 8, p2 += 8, o += 4) {
            const uint8_t* p1 = p0 + 4;
            const uint8_t* p3 = p2 + 4;
            unsigned a0 = p0[3], a1 = p1[3], a2 = p2[3], a3 = p3[3];
            unsigned sum = a0 + a1 + a2 + a3;
            if (sum > 0 && sum < 1020) {
                for (int c = 0; c < 3; c++)
                    o[c] = (uint8_t)((p0[c] * a0 + p1[c] * a1 + p2[c] * a2 + p3[c] * a3) / sum);
            } else {
                for (int c = 0; c < 3; c++)
                    o[c] = (uint8_t)((p0[c] + p1[c] + p2[c] + p3[c]) >> 2);
            }
            o[3] = (uint8_t)((flags & MipKeepMaxAlpha) ? std::max({a0, a1, a2, a3}) : sum >> 2);
        }
    }
}

// Averages each channel on its own and rounds down. The flags do not reach it, so MipKeepMaxAlpha
// affects four-channel images only.
void ReducePlain(uint8_t* pixels, int width, int height, int channels)
{
    uint8_t* out = pixels + (size_t)width * (size_t)height * (size_t)channels;
    if (width == 1 || height == 1) {
        // A column and a row are both a line of pixels in memory.
        int count = std::max(width, height);
        for (int i = 0; i < count / 2; i++)
            for (int c = 0; c < channels; c++)
                out[(size_t)i * channels + c] =
                    (uint8_t)((pixels[(size_t)(2 * i) * channels + c] + pixels[(size_t)(2 * i + 1) * channels + c]) >> 1);
        return;
    }
    int ow = width / 2, oh = height / 2;
    size_t stride = (size_t)width * (size_t)channels;
    for (int y = 0; y < oh; y++) {
        for (int x = 0; x < ow; x++) {
            const uint8_t* p = pixels + (size_t)(2 * y) * stride + (size_t)(2 * x) * channels;
            uint8_t* o = out + ((size_t)y * (size_t)ow + (size_t)x) * channels;
            for (int c = 0; c < channels; c++)
                o[c] = (uint8_t)((p[c] + p[c + channels] + p[c + stride] + p[c + stride + channels]) >> 2);
        }
    }
}

} // namespace

void MipReduce(uint8_t* pixels, int width, int height, int channels, int flags)
{
    if (width < 1 || height < 1 || (width == 1 && height == 1))
        return;
    if (channels != 4)
        ReducePlain(pixels, width, height, channels);
    else if (width > 1 && height > 1)
        ReduceRgbaBlock(pixels, width, height, flags);
    else
        MipReduceLine(pixels, std::max(width, height), flags);
}

void MipChainBuild(uint8_t* pixels, int width, int height, int channels, int flags)
{
    int w = width, h = height;
    while ((int64_t)w * h > 1) {
        MipReduce(pixels, w, h, channels, flags);
        // Steps over the level just read, so the one just written becomes the next source.
        pixels += (size_t)w * (size_t)h * (size_t)channels;
        w = std::max(w / 2, 1);
        h = std::max(h / 2, 1);
    }
}

void MipChainBuildRgb(uint8_t* pixels, int width, int height) { MipChainBuild(pixels, width, height, 3, 0); }
void MipChainBuildRgba(uint8_t* pixels, int width, int height) { MipChainBuild(pixels, width, height, 4, 0); }

// The levels lie packed without gaps, so one loop converts the whole chain. The source is left to
// the caller, who also has to free the result.
uint8_t* MipChainRgbToRgba(const uint8_t* rgb, int width, int height)
{
    int64_t count = MipChainPixels(width, height);
    uint8_t* rgba = (uint8_t*)MustMalloc((size_t)count * 4);
    for (int64_t i = 0; i < count; i++) {
        rgba[i * 4 + 0] = rgb[i * 3 + 0];
        rgba[i * 4 + 1] = rgb[i * 3 + 1];
        rgba[i * 4 + 2] = rgb[i * 3 + 2];
        rgba[i * 4 + 3] = 255;
    }
    return rgba;
}
