// Search folders in temporary folders: folder 0 is user/Trelmo/, folder 1
// is home/. The folders and the index start fresh for each fixture.
#pragma once

#include "common/data_file.h"
#include "common/data_names.h"
#include "tests/support/search_folders.h"
#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <string>

struct DataFolders {
    TempDir user;
    TempDir home;
    ScopedEnv homeFolder{"HOME", getenv("HOME")};  // a test may change it
    TestSearchFolders search{user.path.string(), home.path.c_str()};
    std::string UserFolder() const { return user / "Trelmo/"; }
    // Writes a file below folder 0 (user) or folder 1 (home), making folders.
    std::string Put(int folder, const std::string& name, const std::string& bytes) const
    {
        std::string path = (folder == 0 ? UserFolder() : home / "") + name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        WriteWholeFile(path, bytes);
        return path;
    }
};

// An archive of the given members: directory, "-" line, bytes.
inline std::string ArchiveOf(std::initializer_list<std::pair<std::string, std::string>> members)
{
    std::string directory, bytes;
    for (const auto& [name, data] : members) {
        directory += std::to_string(data.size()) + " " + name + "\n";
        bytes += data;
    }
    return directory + "-\n" + bytes;
}

// Every byte a stream still delivers, read in pieces of the given size.
inline std::string ReadRest(DataFile* stream, int piece = 4096)
{
    std::string out;
    std::string buffer((size_t)piece, '\0');
    for (;;) {
        int got = DataFileRead(stream, buffer.data(), piece);
        if (got <= 0)
            return out;
        out.append(buffer.data(), (size_t)got);
    }
}

// The whole data of a name or path, or "<none>" when it does not open.
inline std::string ReadData(const std::string& nameOrPath)
{
    DataFileHolder stream(DataFileOpen(nameOrPath.c_str(), "rb"));
    if (!stream)
        return "<none>";
    return ReadRest(stream.get());
}
