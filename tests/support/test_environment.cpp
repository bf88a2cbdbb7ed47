// The environment every test program starts from, set before any test runs
// (test properties cannot carry several variables through test discovery).
#include <cstdlib>

// Leaks inside system libraries that SDL loads (D-Bus, for its device and
// session services); none of them come from our code. Programs the tests
// start read the same list through LSAN_OPTIONS.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

struct TestEnvironment {
    TestEnvironment()
    {
        // No test may wait on a message box or need a sound device.
        setenv("VOSK_OPTIONS", "[messagebox:no]", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        unsetenv("VOSK_LOGFILE");
        unsetenv("ZQ_HOME");
        setenv("LSAN_OPTIONS", "suppressions=" TRELMO_SOURCE_DIR "/tests/lsan.supp:print_suppressions=0", 0);
    }
};
TestEnvironment TheTestEnvironment;

} // namespace
