// Engine sound tests: search folders of their own (folder 1 in place of
// the program's folder, so the build's data stays out unless asked for),
// files put into them, and the console lines that came out. The tables and
// samples read go with the folders.
#pragma once

#include "common/console.h"
#include "common/data_names.h"
#include "game/engine_sound.h"
#include "tests/support/search_folders.h"
#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct EngineSoundFolders {
    TempDir user, home;
    TestSearchFolders folders;
    explicit EngineSoundFolders(bool gameData = false)
        : folders(user.path.string(), gameData ? TRELMO_BINARY_DIR "/bin" : home.path.c_str())
    {
        SoundTableListFree();  // what earlier tests' bikes read is not these folders'
    }
    ~EngineSoundFolders() { SoundTableListFree(); }
    // A file for the data name "@" + name, the player's.
    void Put(const std::string& name, const std::string& bytes) const { PutAt(user / ("Trelmo/" + name), bytes); }
    // The same in the game's own folder (not with gameData).
    void PutGameOwn(const std::string& name, const std::string& bytes) const { PutAt(home / name, bytes); }
    static void PutAt(const std::string& path, const std::string& bytes)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        WriteWholeFile(path, bytes);
    }
};

// Every console line printed since the last call.
inline std::vector<std::string> ConsoleLinesSince(int* head)
{
    std::vector<std::string> lines;
    for (; *head != ConsoleRing.head; *head = (*head + 1) % ConsoleRingLines)
        lines.emplace_back(ConsoleRing.lines[*head]);
    return lines;
}

// Raw 16-bit little-endian samples.
inline std::string RawSamples(std::initializer_list<int> values)
{
    std::string bytes;
    for (int v : values) {
        bytes += (char)(v & 0xFF);
        bytes += (char)((v >> 8) & 0xFF);
    }
    return bytes;
}

// A record the size of the game's, off the stack.
inline std::unique_ptr<EngineSound> EngineSoundMake() { return std::make_unique<EngineSound>(); }

// Tap delays in samples, tap 0 first.
inline std::vector<int> TapSamples(const EngineModel& model)
{
    std::vector<int> out;
    for (int delay : model.tapDelay)
        out.push_back(EngineSoundRingSize - delay);
    return out;
}
