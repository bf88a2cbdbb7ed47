// The processor test and the three row operations of the ground-texture
// compositor. Plain integer code that gives the bytes the MMX versions gave:
// blend an RGBA source sampled nearest or bilinear over an RGB row, and
// modulate an RGB row by a bilinear sample of an RGB source. Coordinates
// are signed 16.16 fixed point.
#pragma once

#include <cstdint>

// 1 when the processor reports MMX; --nommx clears it.
extern int32_t MmxAvailable;

// Sets MmxAvailable from CPUID leaf 1 (EDX bit 23).
void CpuHasMmx();

// count destination RGB pixels, each blended with the source texel at
// (u, v), clamped to the image; (u, v) steps by (du, dv) per pixel.
void SpanBlendRgbaNearest(uint8_t* destination, int count, const uint8_t* source, int sourceWidth,
                          int sourceHeight, int32_t u, int32_t v, int32_t du, int32_t dv);
// The same with a bilinear sample half a texel in, clamped so that both
// neighbours stay inside the image.
void SpanBlendRgbaBilinear(uint8_t* destination, int count, const uint8_t* source, int sourceWidth,
                           int sourceHeight, int32_t u, int32_t v, int32_t du, int32_t dv);
// Each destination channel d becomes min(255, 2 d s / 255) roughly, s the
// bilinear RGB sample at (u, v) along a row of constant v. The caller keeps
// the sample and its right and lower neighbours inside the image; texels
// beyond it are clamped to the last column and row, never read.
void SpanModulateBilinear(uint8_t* destination, int count, const uint8_t* source, int sourceWidth,
                          int sourceHeight, int32_t u, int32_t v, int32_t du);
