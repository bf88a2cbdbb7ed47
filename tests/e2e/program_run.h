// Runs a program of the build as a player would, with a clean environment
// of its own, and collects its exit code and output.
#pragma once

#include "common/ripemd160.h"
#include "tests/support/temp_dir.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <algorithm>
#include <map>
#include <memory>
#include <csignal>
#include <unistd.h>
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
// A program of the optimised build, the one players get.
inline std::string OptimisedProgram(const char* name) { return std::string(TRELMO_OPTIMISED_DIR) + "/bin/" + name; }

// A program started in the background; its output goes to files until
// ProgramFinish collects it.
struct RunningProgram {
    pid_t pid = -1;
    std::unique_ptr<TempDir> outputs = std::make_unique<TempDir>();
    int outPipe = -1;  // the read end of standard output, when piped
    RunningProgram() = default;
    RunningProgram(RunningProgram&& other) noexcept
        : pid(other.pid), outputs(std::move(other.outputs)), outPipe(other.outPipe)
    {
        other.pid = -1;
        other.outPipe = -1;
    }
    // A test that stopped half way leaves no game running.
    ~RunningProgram()
    {
        if (outPipe >= 0)
            close(outPipe);
        if (pid > 0) {
            int status = 0;
            // One that ended on its own before the test let it says how:
            // the end of its errors shows a crash or a sanitizer's report.
            if (waitpid(pid, &status, WNOHANG) == pid) {
                if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
                    ReportEarlyEnd(status);
            } else {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
        }
    }
    void ReportEarlyEnd(int status) const
    {
        std::string tail;
        if (FILE* file = fopen(Err().c_str(), "rb")) {
            fseek(file, 0, SEEK_END);
            long size = ftell(file);
            fseek(file, size > 6000 ? size - 6000 : 0, SEEK_SET);
            tail.resize(6000);
            tail.resize(fread(tail.data(), 1, tail.size(), file));
            fclose(file);
        }
        fprintf(stderr, "the program ended before the test let it (%s %d); the end of its errors:\n%s\n",
                WIFSIGNALED(status) ? "signal" : "exit code",
                WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status), tail.c_str());
    }
    std::string Out() const { return *outputs / "stdout"; }
    std::string Err() const { return *outputs / "stderr"; }
};

// Programs may share an X server (a whole-game test's own, or the test
// command's) with no window manager, where a window covered whole gets no
// frames. Each started program takes the next of 32 places on a rising
// diagonal, 13 pixels apart (an 800 x 600 window stays on the 1280 x 1024
// screen) (a counter shared through a locked file):
// a window is covered whole only by one whose top-left corner is above and
// left of its own, which no other place on the diagonal is.
inline std::string WindowPlace()
{
    int slot = 0;
    int file = open("/tmp/trelmo-test-window-places", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (file >= 0 && lockf(file, F_LOCK, 0) == 0) {
        char text[16] = {};
        if (pread(file, text, sizeof text - 1, 0) > 0)
            slot = atoi(text);
        std::string next = std::to_string((slot + 1) % 32) + "\n";
        if (ftruncate(file, 0) == 0 && pwrite(file, next.data(), next.size(), 0) < 0)
            slot = 0;
        lockf(file, F_ULOCK, 0);
    }
    if (file >= 0)
        close(file);
    slot %= 32;
    return "[windowx:" + std::to_string(slot * 13) + "][windowy:" + std::to_string((31 - slot) * 13) + "]";
}

// With pipedOut, standard output is a pipe the test reads from outPipe
// (and must drain, or the program blocks on its writes).
inline RunningProgram ProgramStart(const std::string& program, const std::vector<std::string>& arguments,
                                   const std::map<std::string, std::string>& environment, bool pipedOut = false)
{
    RunningProgram running;
    std::string out = running.Out(), err = running.Err();
    int ends[2] = {-1, -1};
    if (pipedOut && pipe2(ends, O_CLOEXEC) != 0)
        return running;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (pipedOut)
        posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
    else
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
    if (variables.count("DISPLAY") && variables["VOSK_OPTIONS"].find("[windowx:") == std::string::npos)
        variables["VOSK_OPTIONS"] += WindowPlace();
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
    if (posix_spawn(&running.pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
        running.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    if (pipedOut) {
        close(ends[1]);
        running.outPipe = ends[0];
    }
    return running;
}

// How long a test waits for any one thing a program does before it gives
// up: a deadline, never a pace. The sanitized game drawing in software
// on a machine whose every core is busy takes tens of seconds for what an
// idle one does in a second; the test command ends a test at 600 s.
constexpr int ProgramWaitSeconds = 300;

// 1 once done() holds, polled every 20 ms unless told; 0 when the time
// ran out.
template <typename Done> inline bool AwaitWithin(int seconds, Done done, useconds_t every = 20000)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return done();
        usleep(every);
    }
    return true;
}

// 1 once the child has ended (it is left to be collected).
inline bool ChildEnded(pid_t pid)
{
    siginfo_t info{};
    return waitid(P_PID, (id_t)pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}
inline bool ProgramEnded(const RunningProgram& running) { return ChildEnded(running.pid); }

// 1 once the file holds the text, 0 when the program ended first or the
// time ran out.
inline int ProgramAwaitText(const RunningProgram& running, const std::string& file, const std::string& text,
                            int seconds = ProgramWaitSeconds)
{
    bool ended = false;
    bool found = AwaitWithin(seconds, [&] {
        if (ReadWholeFile(file).find(text) != std::string::npos)
            return true;
        ended = ProgramEnded(running);
        return ended;
    });
    if (!found)
        fprintf(stderr, "gave up after %d s waiting for \"%s\" in %s\n", seconds, text.c_str(), file.c_str());
    // Written just before the end still counts.
    return found && (!ended || ReadWholeFile(file).find(text) != std::string::npos);
}

// 1 once a tracer (strace) is attached to the program, by its status.
inline bool ProgramAwaitTracer(const RunningProgram& running, int seconds = ProgramWaitSeconds)
{
    std::string status = "/proc/" + std::to_string(running.pid) + "/status";
    return AwaitWithin(seconds, [&] {
        std::string text = ReadWholeFile(status);
        size_t at = text.find("TracerPid:");
        return at != std::string::npos && atoi(text.c_str() + at + 10) != 0;
    });
}

// 1 once the piped output has bytes (or its end) to read; 0 when nothing
// came before the deadline, said on the errors.
inline int ProgramOutReady(const RunningProgram& running, std::chrono::steady_clock::time_point end)
{
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd wait = {running.outPipe, POLLIN, 0};
        int ready = poll(&wait, 1, (int)std::max<long long>(left.count(), 0));
        if (ready > 0)
            return 1;
        if (ready == 0) {
            fprintf(stderr, "nothing came from the program's output before the deadline\n");
            return 0;
        }
        if (errno != EINTR)
            return 0;
    }
}

// Reads exactly size bytes from the piped output; 0 when it ends first.
// With seconds, also 0 when they pass with nothing more written.
inline int ProgramReadOut(const RunningProgram& running, char* into, size_t size, int seconds = -1)
{
    while (size > 0) {
        if (seconds >= 0 &&
            !ProgramOutReady(running, std::chrono::steady_clock::now() + std::chrono::seconds(seconds)))
            return 0;
        ssize_t got = read(running.outPipe, into, size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return 0;
        into += got;
        size -= (size_t)got;
    }
    return 1;
}

// Reads and drops the piped output up to its end, or until the deadline
// for it has passed.
inline void ProgramDrainOut(const RunningProgram& running)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(ProgramWaitSeconds);
    char buffer[65536];
    while (ProgramOutReady(running, end)) {
        ssize_t got = read(running.outPipe, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return;
    }
}

// Waits for the end (killed after the time runs out) and collects it.
inline ProgramResult ProgramFinish(RunningProgram& running, int seconds = ProgramWaitSeconds)
{
    ProgramResult result = {-1, {}, {}};
    if (running.pid > 0) {
        int status = 0;
        pid_t ended = 0;
        AwaitWithin(seconds, [&] { return (ended = waitpid(running.pid, &status, WNOHANG)) != 0; });
        if (ended == 0) {
            fprintf(stderr, "the program did not end within %d s: killed\n", seconds);
            kill(running.pid, SIGKILL);
            waitpid(running.pid, &status, 0);
        } else if (WIFEXITED(status)) {
            result.exitCode = WEXITSTATUS(status);
        }
        running.pid = -1;
    }
    result.out = ReadWholeFile(running.Out());
    result.err = ReadWholeFile(running.Err());
    return result;
}

// Runs a program to its end.
inline ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                                const std::map<std::string, std::string>& environment,
                                int seconds = ProgramWaitSeconds)
{
    RunningProgram running = ProgramStart(program, arguments, environment);
    return ProgramFinish(running, seconds);
}

// The game runs until it is closed: once its log holds the text, it gets
// the close request a player's window close would give (SIGTERM).
inline ProgramResult RunGameUntil(const std::string& program, const std::vector<std::string>& arguments,
                                  const std::map<std::string, std::string>& environment, const std::string& log,
                                  const std::string& text)
{
    // A log of an earlier run must not close this one at once.
    std::remove(log.c_str());
    RunningProgram running = ProgramStart(program, arguments, environment);
    if (ProgramAwaitText(running, log, text))
        kill(running.pid, SIGTERM);
    return ProgramFinish(running);
}

// Closed once its first frame is drawn: the log's GL lines come with it.
inline ProgramResult RunGameToClose(const std::string& program, const std::vector<std::string>& arguments,
                                    const std::map<std::string, std::string>& environment, const std::string& log)
{
    return RunGameUntil(program, arguments, environment, log, "GL_EXTENSIONS: ");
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
