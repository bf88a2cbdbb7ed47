// What the console printed since a ring head, line after line with '|'.
#pragma once

#include "common/console.h"

#include <string>

inline std::string PrintedSince(int head)
{
    std::string printed;
    for (int line = head; line != ConsoleRing.head; line = (line + 1) % ConsoleRingLines)
        printed += std::string(printed.empty() ? "" : "|") + ConsoleRing.lines[line];
    return printed;
}
