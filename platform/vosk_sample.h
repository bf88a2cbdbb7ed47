// A sound's private copy of its samples, shared by its clones.
#pragma once

#include <cstdint>

// One allocation: this header, then length samples and 3 spare bytes.
struct VoskSample {
    int32_t references;
    int32_t length;
};

// Longest sample block a sound may hold.
constexpr int32_t VoskSampleMaxLength = 0x7FFFFFF0;

// A block of length bytes with one reference, the samples uninitialised;
// null when length is outside 1..VoskSampleMaxLength or memory runs out.
VoskSample* VoskSampleCreate(int64_t length);
inline uint8_t* VoskSampleBytes(VoskSample* sample) { return reinterpret_cast<uint8_t*>(sample + 1); }
void VoskSampleRetain(VoskSample* sample);
// Drops one reference; the block is freed with the last.
void VoskSampleRelease(VoskSample* sample);
// Copies count bytes to the samples from position on (reduced modulo the
// length, never negative), wrapping at the end; a count above the length
// keeps only its last length bytes. Returns 0 for a negative count or
// missing bytes.
int VoskSampleWrite(VoskSample* sample, int count, const uint8_t* bytes, int position);
