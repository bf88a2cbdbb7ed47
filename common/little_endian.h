// Little-endian integers, read and written a byte at a time: the order of
// every file, record and datagram the game reads or writes.
#pragma once

#include <cstdint>

// The count (1 to 4) bytes at bytes, lowest first.
inline uint32_t LittleEndianGet(const uint8_t* bytes, int count)
{
    uint32_t n = 0;
    for (int i = 0; i < count; i++)
        n |= (uint32_t)bytes[i] << (8 * i);
    return n;
}

// The count (1 to 4) low bytes of n at out, lowest first.
inline void LittleEndianPut(uint8_t* out, uint32_t n, int count)
{
    for (int i = 0; i < count; i++)
        out[i] = (uint8_t)(n >> (8 * i));
}
