// A fresh folder under the system's temporary folder for a benchmark's
// files, removed afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

struct BenchFolder {
    std::filesystem::path path;
    BenchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "trelmo-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            abort();
        path = pattern;
    }
    ~BenchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string operator/(const char* name) const { return (path / name).string(); }
};
