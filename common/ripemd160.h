// RIPEMD-160 digests, absorbed incrementally.
#pragma once

#include <cstddef>
#include <cstdint>

struct Ripemd160Context {
    uint32_t state[5];
    unsigned char digest[20];
    uint32_t countLow;  // bytes absorbed, low and high words
    uint32_t countHigh;
    unsigned char block[64];
    int fill;
};

void Ripemd160Init(Ripemd160Context* context);
void Ripemd160Update(Ripemd160Context* context, const void* bytes, size_t length);
// Pads, compresses the last block and writes the digest; call Init to reuse.
void Ripemd160Final(Ripemd160Context* context);
void Ripemd160Transform(Ripemd160Context* context, const uint32_t words[16]);

// 1 when the first 40 characters of text are the digest in hexadecimal.
int DigestMatchHex(const char* text, const unsigned char digest[20]);
// Writes the 40 lower-case digits and a terminating zero.
void DigestToHex(const unsigned char digest[20], char text[41]);
