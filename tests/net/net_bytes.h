// Datagrams written as literal bytes, and the console's newest line.
#pragma once

#include "common/console.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

inline Bytes FromText(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Appends the parts in order with nothing between them; an empty part adds nothing.
inline Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

inline std::string LastLine()
{
    // Adding the ring size before subtracting keeps the index from going negative: head 0 gives
    // the last slot.
    return ConsoleRing.lines[(ConsoleRing.head + ConsoleRingLines - 1) % ConsoleRingLines];
}
