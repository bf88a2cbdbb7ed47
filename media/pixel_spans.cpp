// The MMX test and the ground compositor's row operations in plain integer
// code that gives the MMX versions' bytes.
#include "media/pixel_spans.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include <algorithm>

// Stays 0 until CpuHasMmx has run, and on other processors.
int32_t MmxAvailable;

void CpuHasMmx()
{
#if defined(__x86_64__) || defined(__i386__)
    unsigned a, b, c, d;
    // Bit 23 of EDX in CPUID leaf 1 reports MMX.
    if (__get_cpuid(1, &a, &b, &c, &d) && (d & (1u << 23)))
        MmxAvailable = 1;
#endif
}

namespace {

// The 16-bit lane arithmetic of the MMX code: widen, high half of the
// product, saturating add.
constexpr uint32_t Widen(uint32_t byte) { return byte * 257; }
// Two 16-bit factors give at most 65535 * 65535, which still fits in 32 unsigned bits.
constexpr uint32_t MulHigh(uint32_t p, uint32_t q) { return (p * q) >> 16; }
constexpr uint32_t AddSat(uint32_t p, uint32_t q) { return std::min<uint32_t>(65535, p + q); }

// Blends one RGBA texel over an RGB pixel. Alpha 0 and 255 only skip arithmetic that would give
// the same bytes.
void BlendPixel(uint8_t* d, const uint8_t* s)
{
    uint32_t alpha = s[3];
    if (alpha == 0)
        return;
    if (alpha == 255) {
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
        return;
    }
    uint32_t sa = Widen(alpha), da = Widen(255 - alpha);
    // Source 200 over 100 at alpha 128 gives 25800 + 12799 = 38599, and 38599 >> 8 = 150. The two
    // weights add up to 65535, so the sum cannot overflow a lane.
    for (int c = 0; c < 3; c++)
        d[c] = (uint8_t)((MulHigh(Widen(s[c]), sa) + MulHigh(Widen(d[c]), da)) >> 8);
}

int ClampInt(int64_t value, int64_t low, int64_t high) { return (int)std::clamp(value, low, high); }

// In each suffix the first digit is the step right and the second the step down; a weight belongs
// to the texel with the same suffix.
struct BilinearTap {
    const uint8_t* p00;
    const uint8_t* p10;
    const uint8_t* p11;
    const uint8_t* p01;
    uint32_t w00, w10, w11, w01;
};

// x1, y1 are the right and lower neighbours, already kept inside.
BilinearTap MakeTap(const uint8_t* source, int width, int channels, int x, int y, int x1, int y1, uint32_t fx,
                    uint32_t fy)
{
    // Truncation leaves the weights a little short of full: fractions of 32768 give 16383 three
    // times and 16384 once, 65533 in all.
    uint32_t gx = 65535 - fx, gy = 65535 - fy;
    auto at = [&](int px, int py) { return source + ((size_t)py * (size_t)width + (size_t)px) * channels; };
    return {at(x, y), at(x1, y), at(x1, y1), at(x, y1),
            MulHigh(gx, gy), MulHigh(fx, gy), MulHigh(fx, fy), MulHigh(gx, fy)};
}

// Returns a 16-bit value, so callers shift it down to a byte.
uint32_t TapChannel(const BilinearTap& t, int c)
{
    uint32_t sum = MulHigh(Widen(t.p00[c]), t.w00);
    sum = AddSat(sum, MulHigh(Widen(t.p10[c]), t.w10));
    sum = AddSat(sum, MulHigh(Widen(t.p11[c]), t.w11));
    return AddSat(sum, MulHigh(Widen(t.p01[c]), t.w01));
}

} // namespace

void SpanBlendRgbaNearest(uint8_t* destination, int count, const uint8_t* source, int sourceWidth,
                          int sourceHeight, int32_t u, int32_t v, int32_t du, int32_t dv)
{
    if (sourceWidth < 1 || sourceHeight < 1)
        return;
    int32_t su = u, sv = v;
    for (int i = 0; i < count; i++, destination += 3) {
        // Coordinates are 16.16 fixed point. Positions outside the image take its edge texel
        // rather than repeating.
        int x = ClampInt(su >> 16, 0, sourceWidth - 1);
        int y = ClampInt(sv >> 16, 0, sourceHeight - 1);
        BlendPixel(destination, source + ((size_t)y * (size_t)sourceWidth + (size_t)x) * 4);
        // 32-bit coordinates wrap as the MMX registers did, without overflow.
        su = (int32_t)((uint32_t)su + (uint32_t)du);
        sv = (int32_t)((uint32_t)sv + (uint32_t)dv);
    }
}

void SpanBlendRgbaBilinear(uint8_t* destination, int count, const uint8_t* source, int sourceWidth,
                           int sourceHeight, int32_t u, int32_t v, int32_t du, int32_t dv)
{
    if (sourceWidth < 1 || sourceHeight < 1)
        return;
    // A one-texel side has no neighbour: the sample stays on its texel.
    int64_t maxU = std::max<int64_t>(0, (int64_t)(sourceWidth - 1) * 65536 - 1);
    // The - 1 keeps the right and lower neighbours inside: 4 rows give 3 * 65536 - 1, so y is at
    // most 2 and y + 1 at most 3.
    int64_t maxV = std::max<int64_t>(0, (int64_t)(sourceHeight - 1) * 65536 - 1);
    int32_t su = u, sv = v;
    for (int i = 0; i < count; i++, destination += 3) {
        // The half-texel shift puts texel centres at .5: 1.5 is 98304, less 32768 is 65536, texel
        // 1 with no fraction. 64 bits keep the subtraction from overflowing.
        int64_t U = std::clamp<int64_t>((int64_t)su - 32768, 0, maxU);
        int64_t V = std::clamp<int64_t>((int64_t)sv - 32768, 0, maxV);
        int x = (int)(U >> 16), y = (int)(V >> 16);
        int x1 = std::min(x + 1, sourceWidth - 1), y1 = std::min(y + 1, sourceHeight - 1);
        BilinearTap tap = MakeTap(source, sourceWidth, 4, x, y, x1, y1, (uint32_t)(U & 65535), (uint32_t)(V & 65535));
        uint8_t sample[4];
        for (int c = 0; c < 4; c++)
            sample[c] = (uint8_t)std::min<uint32_t>(255, TapChannel(tap, c) >> 8);
        // Alpha is interpolated like the colours, so the blend softens the image's edges too.
        BlendPixel(destination, sample);
        su = (int32_t)((uint32_t)su + (uint32_t)du);
        sv = (int32_t)((uint32_t)sv + (uint32_t)dv);
    }
}

void SpanModulateBilinear(uint8_t* destination, int count, const uint8_t* source, int sourceWidth,
                          int sourceHeight, int32_t u, int32_t v, int32_t du)
{
    if (sourceWidth < 1 || sourceHeight < 1)
        return;
    // The row lies level in the source: v is fixed and only u steps. There is no half-texel shift
    // here, so u = 65536 samples texel 1 itself.
    int y = ClampInt(v >> 16, 0, sourceHeight - 1);
    int y1 = std::min(y + 1, sourceHeight - 1);
    uint32_t fy = (uint32_t)v & 65535;
    int32_t su = u;
    for (int i = 0; i < count; i++, destination += 3) {
        int x = ClampInt(su >> 16, 0, sourceWidth - 1);
        int x1 = std::min(x + 1, sourceWidth - 1);
        BilinearTap tap = MakeTap(source, sourceWidth, 3, x, y, x1, y1, (uint32_t)su & 65535, fy);
        for (int c = 0; c < 3; c++) {
            // Shifting by 7 instead of 8 doubles the product, so a source of 128 leaves the pixel
            // about unchanged: 100 stays 100. Source 255 on 200 gives 401, capped at 255.
            uint32_t product = MulHigh(TapChannel(tap, c), Widen(destination[c])) >> 7;
            destination[c] = (uint8_t)std::min<uint32_t>(255, product);
        }
        su = (int32_t)((uint32_t)su + (uint32_t)du);
    }
}
