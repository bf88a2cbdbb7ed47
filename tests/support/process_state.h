// Process state a test changes for a while and puts back when the guard
// goes, so the tests after it in the same process start as a fresh one
// would: a module's state through its reset for tests, a program value,
// an environment variable, the working folder, the file size limit and
// its signal.
#pragma once

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/resource.h>

// A module's reset for tests, run before the test and again after it.
template <void (*Reset)()> struct ResetAround {
    ResetAround() { Reset(); }
    ~ResetAround() { Reset(); }
    ResetAround(const ResetAround&) = delete;
    ResetAround& operator=(const ResetAround&) = delete;
};

// A program-wide value (a setting, a debug level) while it lives; the
// test may change it again meanwhile.
template <typename T> struct ScopedValue {
    T& value;
    T old;
    explicit ScopedValue(T& variable) : value(variable), old(variable) {}
    ScopedValue(T& variable, T now) : value(variable), old(variable) { value = now; }
    ~ScopedValue() { value = old; }
    ScopedValue(const ScopedValue&) = delete;
    ScopedValue& operator=(const ScopedValue&) = delete;
};

// Sets one environment variable (null removes it) while it lives.
struct ScopedEnv {
    std::string name;
    std::optional<std::string> old;
    ScopedEnv(const char* variable, const char* value) : name(variable)
    {
        if (const char* was = getenv(variable))
            old = was;
        Set(value);
    }
    void Set(const char* value)
    {
        if (value)
            setenv(name.c_str(), value, 1);
        else
            unsetenv(name.c_str());
    }
    ~ScopedEnv() { Set(old ? old->c_str() : nullptr); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
};

// The working folder while it lives.
struct ScopedCwd {
    std::filesystem::path old = std::filesystem::current_path();
    explicit ScopedCwd(const std::filesystem::path& folder) { std::filesystem::current_path(folder); }
    ~ScopedCwd()
    {
        std::error_code ignored;
        std::filesystem::current_path(old, ignored);
    }
    ScopedCwd(const ScopedCwd&) = delete;
    ScopedCwd& operator=(const ScopedCwd&) = delete;
};

// A full disk: while it lives, writes past bytes fail with EFBIG, SIGXFSZ
// being ignored. Only the soft limit is lowered, so the old one can be put
// back without privileges.
struct FileSizeLimit {
    rlimit old{};
    struct sigaction oldAction{};
    bool set = false;
    explicit FileSizeLimit(rlim_t bytes)
    {
        struct sigaction ignore{};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, &oldAction);
        if (getrlimit(RLIMIT_FSIZE, &old) == 0) {
            rlimit lowered{bytes, old.rlim_max};
            set = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
        }
    }
    ~FileSizeLimit()
    {
        if (set)
            setrlimit(RLIMIT_FSIZE, &old);
        sigaction(SIGXFSZ, &oldAction, nullptr);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
};
