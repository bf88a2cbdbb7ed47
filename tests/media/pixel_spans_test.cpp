/*
 * Runs the span functions on tiny images and checks the bytes they write. Coordinates are 16.16
 * fixed point: 0x10000 is one texel, and texel centres lie at 0x8000, 0x18000 and so on. Uniform
 * and Gradient build RGBA sources and BlendOne blends a single pixel, while the checks of
 * stepping, modulation and a zero count call the spans directly.
 */
#include "media/pixel_spans.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

using Rgb = std::array<uint8_t, 3>;

// Both blend spans fit this pointer type, so one test body can drive either. The destination is a
// copy, which leaves the caller's case table unchanged.
Rgb BlendOne(void (*span)(uint8_t*, int, const uint8_t*, int, int, int32_t, int32_t, int32_t, int32_t),
             Rgb destination, const std::vector<uint8_t>& source, int w, int h, int32_t u, int32_t v)
{
    span(destination.data(), 1, source.data(), w, h, u, v, 0, 0);
    return destination;
}

std::vector<uint8_t> Uniform(int w, int h, std::array<uint8_t, 4> rgba)
{
    std::vector<uint8_t> pixels;
    for (int i = 0; i < w * h; i++)
        pixels.insert(pixels.end(), rgba.begin(), rgba.end());
    return pixels;
}

TEST(PixelSpans, AlphaCasesOfBothBlends)
{
    const struct {
        uint8_t alpha;
        Rgb destination, expected;
    } cases[] = {
        {0, {10, 20, 30}, {10, 20, 30}},     // untouched
        {255, {10, 20, 30}, {200, 100, 50}}, // the sample exactly
        {128, {0, 0, 0}, {100, 50, 25}},
    };
    for (auto span : {SpanBlendRgbaNearest, SpanBlendRgbaBilinear}) {
        for (const auto& c : cases) {
            auto source = Uniform(4, 4, {200, 100, 50, c.alpha});
            EXPECT_EQ(BlendOne(span, c.destination, source, 4, 4, 0x18000, 0x14000), c.expected) << int(c.alpha);
        }
    }
    // White at alpha 128 over black gives 128.
    auto white = Uniform(2, 2, {255, 255, 255, 128});
    // Truncating 255 * 128 / 256 would give 127, so this pins a scaling that the table's 200, 100
    // and 50 would let pass.
    EXPECT_EQ(BlendOne(SpanBlendRgbaNearest, {0, 0, 0}, white, 2, 2, 0, 0), (Rgb{128, 128, 128}));
}

TEST(PixelSpans, BilinearWhiteStaysWhiteAtAnyFraction)
{
    // The bilinear weights must add up to the whole, as any loss in rounding would darken 255. The
    // offset 0x777 gives v another fraction than u.
    auto white = Uniform(3, 3, {255, 255, 255, 255});
    for (int32_t f : {0, 1, 0x4000, 0x8000, 0xC000, 0xFFFF, 0x12345, 0x1FFFF})
        EXPECT_EQ(BlendOne(SpanBlendRgbaBilinear, {0, 0, 0}, white, 3, 3, f, f + 0x777), (Rgb{255, 255, 255})) << f;
}

// Column c of a 4 x 2 image has red 60 c, green 10 + 100 row.
std::vector<uint8_t> Gradient()
{
    // Red tells the column read (0, 60, 120, 180) and green the row (10, 110). Alpha 255 makes a
    // blend return the sample itself.
    std::vector<uint8_t> pixels;
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 4; x++)
            pixels.insert(pixels.end(), {uint8_t(60 * x), uint8_t(10 + 100 * y), 0, 255});
    return pixels;
}

TEST(PixelSpans, CoordinatesOutsideTheImageClamp)
{
    auto g = Gradient();
    EXPECT_EQ(BlendOne(SpanBlendRgbaNearest, {}, g, 4, 2, -0x50000, -1), (Rgb{0, 10, 0}));
    EXPECT_EQ(BlendOne(SpanBlendRgbaNearest, {}, g, 4, 2, 0x90000, 0x70000), (Rgb{180, 110, 0}));
    EXPECT_EQ(BlendOne(SpanBlendRgbaBilinear, {}, g, 4, 2, -0x50000, -0x50000), (Rgb{0, 10, 0}));
    // Beyond the image: the last two columns with almost all weight on the last.
    Rgb far = BlendOne(SpanBlendRgbaBilinear, {}, g, 4, 2, 0x7FFFFFF0, 0x7FFFFFF0);
    EXPECT_GE(far[0], 179);
    EXPECT_GE(far[1], 109);
    // Extreme coordinates and steps wrap without overflow.
    std::array<uint8_t, 9> row{};
    // u runs INT32_MIN, -1, INT32_MAX - 1, and v runs INT32_MAX, -1, then wraps to INT32_MAX. The
    // row is not compared: the calls only have to run through.
    SpanBlendRgbaBilinear(row.data(), 3, g.data(), 4, 2, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN);
    SpanBlendRgbaNearest(row.data(), 3, g.data(), 4, 2, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN);
}

TEST(PixelSpans, BilinearMidpointAndSteps)
{
    auto g = Gradient();
    // Half a texel right of the first texel centre mixes columns 0 and 1.
    Rgb mid = BlendOne(SpanBlendRgbaBilinear, {}, g, 4, 2, 0x10000, 0x8000);
    // 0x10000 less the half-texel centre offset is 0.5, so red lies halfway between 0 and 60, give
    // or take 1 for rounding. v is exactly the centre of row 0.
    EXPECT_NEAR(mid[0], 30, 1);
    EXPECT_EQ(mid[1], 10);
    // Each pixel steps by du: three nearest samples walk the columns.
    std::array<uint8_t, 9> row{};
    // v at 0x10000 is the top edge of row 1, hence green 110 throughout.
    SpanBlendRgbaNearest(row.data(), 3, g.data(), 4, 2, 0, 0x10000, 0x10000, 0);
    EXPECT_EQ(row, (std::array<uint8_t, 9>{0, 110, 0, 60, 110, 0, 120, 110, 0}));
}

// A one-texel side has no neighbour to read: the sanitizers watch the
// exactly sized buffers.
TEST(PixelSpans, OneTexelWideOrHighSourcesStayInside)
{
    std::vector<uint8_t> column = {10, 20, 30, 255, 50, 60, 70, 255};  // 1 x 2
    std::vector<uint8_t> line = {10, 20, 30, 255, 50, 60, 70, 255};    // 2 x 1
    std::vector<uint8_t> single = {90, 80, 70, 255};
    for (int32_t u : {-0x10000, 0, 0x8000, 0x18000, 0x40000}) {
        EXPECT_EQ(BlendOne(SpanBlendRgbaBilinear, {}, column, 1, 2, u, 0)[0], 10);
        uint8_t red = BlendOne(SpanBlendRgbaBilinear, {}, line, 2, 1, u, u)[0];
        EXPECT_TRUE(red >= 10 && red <= 50) << u;
        EXPECT_EQ(BlendOne(SpanBlendRgbaBilinear, {}, single, 1, 1, u, u), (Rgb{90, 80, 70}));
    }
    std::vector<uint8_t> rgbColumn = {128, 128, 128, 128, 128, 128};  // 1 x 2 RGB
    Rgb d{200, 200, 200};
    // v is the centre of the last row, where reading the row below as well would pass the end of
    // the six bytes.
    SpanModulateBilinear(d.data(), 1, rgbColumn.data(), 1, 2, 0, 0x18000, 0);
    EXPECT_EQ(d, (Rgb{201, 201, 201}));
}

TEST(PixelSpans, ModulateBySourceLevel)
{
    // The expected values fit destination * source * 2 / 255: 200 * 128 * 2 / 255 is 200.8,
    // rounded to 201, and a source of 255 would give 400, held at 255.
    const struct {
        uint8_t source, destination, expected;
    } cases[] = {
        {128, 200, 201},
        {255, 200, 255},  // saturated
        {0, 200, 0},
        {0, 255, 0},
        {128, 0, 0},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> source(4 * 4 * 3, c.source);
        std::array<uint8_t, 6> row;
        row.fill(c.destination);
        SpanModulateBilinear(row.data(), 2, source.data(), 4, 4, 0x8000, 0x14000, 0x4000);
        for (uint8_t channel : row)
            EXPECT_EQ(channel, c.expected) << int(c.source) << " " << int(c.destination);
    }
}

TEST(PixelSpans, CountZeroWritesNothing)
{
    auto g = Gradient();
    std::array<uint8_t, 3> d{1, 2, 3};
    SpanBlendRgbaNearest(d.data(), 0, g.data(), 4, 2, 0, 0, 0, 0);
    SpanBlendRgbaBilinear(d.data(), 0, g.data(), 4, 2, 0, 0, 0, 0);
    SpanModulateBilinear(d.data(), 0, g.data(), 4, 2, 0, 0, 0);
    EXPECT_EQ(d, (std::array<uint8_t, 3>{1, 2, 3}));
}

TEST(PixelSpans, ProcessorTest)
{
    // Cleared first, so that a 1 afterwards comes from the CpuHasMmx call.
    MmxAvailable = 0;
    CpuHasMmx();
#if defined(__x86_64__)
    EXPECT_EQ(MmxAvailable, 1);  // every x86-64 processor has MMX
#endif
}

} // namespace
