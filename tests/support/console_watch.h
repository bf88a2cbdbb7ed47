// The console lines a test's code printed.
#pragma once

#include "common/console.h"

#include <string>
#include <vector>

// Every console line printed after it was made, without line breaks.
struct ConsoleWatch {
    int start = ConsoleRing.head;
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> out;
        for (int k = start; k != ConsoleRing.head; k = (k + 1) % ConsoleRingLines) {
            std::string line = ConsoleRing.lines[k];
            while (!line.empty() && line.back() == '\n')
                line.pop_back();
            out.push_back(line);
        }
        return out;
    }
    bool Printed(const std::string& text) const
    {
        for (const std::string& line : Lines())
            if (line == text)
                return true;
        return false;
    }
};
