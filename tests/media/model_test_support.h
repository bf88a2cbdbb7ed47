// Small helpers shared by the model tests.
#pragma once

#include "common/console.h"
#include "media/model.h"

#include "tests/support/hostile_bytes.h"
#include "tests/support/process_state.h"
#include "tests/support/temp_dir.h"

#include <chrono>
#include <filesystem>
#include <string>

// The model cache empty while it lives and after, as in a process of its
// own: what earlier tests loaded takes no room and frees nothing.
using ModelCacheEmptied = ResetAround<ModelCacheReset>;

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

// Other bytes of the same size, the file's time given back: to the caches,
// the same unchanged file, so a read of it would show.
inline void RewriteUnchanged(const std::string& path, const std::string& bytes)
{
    auto time = std::filesystem::last_write_time(path);
    WriteWholeFile(path, bytes);
    std::filesystem::last_write_time(path, time);
}

// A later time: a changed file, whatever the clock's grain.
inline void TouchLater(const std::string& path)
{
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(1));
}

// A gzip member of text, its header padded with a comment to size bytes.
inline std::string GzipSized(const std::string& text, size_t size)
{
    std::string member = GzipBytes(text);
    if (member.size() + 1 > size)
        return member;
    member[3] = (char)(member[3] | 0x10);  // FCOMMENT
    return member.insert(10, std::string(size - member.size() - 1, 'c') + '\0');
}
