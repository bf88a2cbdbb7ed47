// Runs a program of the build as a player would, with a clean environment
// of its own, and collects its exit code and output.
#pragma once

#include "common/ripemd160.h"
#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

struct ProgramResult {
    int exitCode;  // -1 when it did not exit normally
    std::string out;
    std::string err;
};

inline std::string BuiltProgram(const char* name) { return std::string(TRELMO_BINARY_DIR) + "/bin/" + name; }

inline ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                                const std::map<std::string, std::string>& environment)
{
    TempDir outputs;
    std::string out = outputs / "stdout", err = outputs / "stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

    std::map<std::string, std::string> variables = {{"VOSK_OPTIONS", "[messagebox:no]"}, {"SDL_AUDIODRIVER", "dummy"}};
    for (const char* kept : {"PATH", "DISPLAY", "XAUTHORITY", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (const char* value = getenv(kept))
            variables[kept] = value;
    // An empty value leaves the variable out (DISPLAY, for a run without one).
    for (const auto& [name, value] : environment)
        if (value.empty())
            variables.erase(name);
        else
            variables[name] = value;
    std::vector<std::string> texts;
    for (const auto& [name, value] : variables)
        texts.push_back(name + "=" + value);
    std::vector<char*> envp, argv;
    for (std::string& text : texts)
        envp.push_back(text.data());
    envp.push_back(nullptr);
    std::vector<std::string> words = {program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    pid_t child;
    ProgramResult result = {-1, {}, {}};
    if (posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        waitpid(child, &status, 0);
        if (WIFEXITED(status))
            result.exitCode = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    result.out = ReadWholeFile(out);
    result.err = ReadWholeFile(err);
    return result;
}

// Runs that open a window skip the leak check at exit, as the GL test
// programs do: Mesa's and the display libraries' threads and modules are
// still winding down then.
inline std::map<std::string, std::string> WithWindow(std::map<std::string, std::string> environment)
{
    const char* options = getenv("ASAN_OPTIONS");
    environment["ASAN_OPTIONS"] = std::string(options && *options ? std::string(options) + ":" : "") + "detect_leaks=0";
    return environment;
}

// The data-identity digest of archive bytes, for TRELMO_TEST_DATA_DIGEST.
inline std::string IdentityOf(const std::string& bytes)
{
    Ripemd160Context context;
    Ripemd160Init(&context);
    Ripemd160Update(&context, bytes.data(), bytes.size() < (1u << 20) ? bytes.size() : (1u << 20));
    Ripemd160Final(&context);
    char hex[41];
    DigestToHex(context.digest, hex);
    return hex;
}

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
