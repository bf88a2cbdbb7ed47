// Small helpers shared by the model tests.
#pragma once

#include "common/console.h"

#include <string>

// Lines of the console ring that contain text.
inline int ConsoleLinesWith(const std::string& text)
{
    int found = 0;
    for (const auto& line : ConsoleRing.lines)
        if (std::string(line).find(text) != std::string::npos)
            ++found;
    return found;
}

// A rigid part: material, then vertices "x y z nx ny nz u v" and triangles.
inline std::string KwPart(const std::string& material, int vertices, int triangles, const std::string& body)
{
    return material + " " + std::to_string(vertices) + " " + std::to_string(triangles) + "\n" + body;
}

// One triangle in the z = 0 plane facing +z.
inline const char* KwTriangleBody =
    "0 0 0 0 0 1 0 0\n"
    "1 0 0 0 0 1 1 0\n"
    "0 1 0 0 0 1 0 1\n"
    "0 1 2\n";
