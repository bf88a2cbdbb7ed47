// Helpers for tests that open a window under the X server.
#pragma once

// gtest comes before the X11 headers, whose macros clash with its names.
#include <gtest/gtest.h>

#include "platform/vosk_base.h"
#include "platform/vosk_input.h"
#include "platform/vosk_window.h"
#include "tests/support/display_missing.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <cstdlib>
#include <string>
#include <vector>

#define SKIP_WITHOUT_DISPLAY()                                                                                         \
    do {                                                                                                               \
        const char* display = getenv("DISPLAY");                                                                       \
        if (!display || !*display)                                                                                     \
            return DisplayMissing("no display");                                                                       \
    } while (0)

struct SeenEvent {
    VoskInputCode code;
    int pressed;
    int seconds;
    int microseconds;
};

// Takes events until `count` have arrived or the wait is over. The default
// wait is long: it ends as soon as the events are in, and a loaded machine
// may take seconds to start xdotool and deliver its keys.
inline std::vector<SeenEvent> TakeEvents(VoskWindow* window, size_t count, int waitMs = 10000)
{
    std::vector<SeenEvent> seen;
    for (int tries = 0; tries < waitMs / 5 && seen.size() < count; ++tries) {
        SeenEvent event{};
        while (seen.size() < count &&
               VoskGetEventTimed(window, &event.code, &event.pressed, &event.seconds, &event.microseconds))
            seen.push_back(event);
        if (seen.size() < count)
            SDL_Delay(5);
    }
    return seen;
}

inline unsigned long X11WindowOf(VoskWindow* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo((SDL_Window*)VoskWindowHandle(window), &info) || info.subsystem != SDL_SYSWM_X11)
        return 0;
    return (unsigned long)info.info.x11.window;
}

inline int RunXdotool(VoskWindow* window, const std::string& arguments)
{
    std::string command = "xdotool " + arguments;
    size_t at;
    while ((at = command.find("WINDOW")) != std::string::npos)
        command.replace(at, 6, std::to_string(X11WindowOf(window)));
    return system(command.c_str());
}

// The platform options for the windows a test opens from here on. All the
// tests of the program share one process and the layer keeps the options
// text for the run, so it is forgotten here, and each test starts from
// [messagebox:no] (window_tests_run.cpp).
inline void UseOptions(const char* options)
{
    setenv("VOSK_OPTIONS", options, 1);
    VoskOptionsForget();
}

// The one log the whole program writes, set up before its first test.
std::string WindowTestsLog();

// Whatever arrives within a short while, thrown away.
inline void DrainEvents(VoskWindow* window) { TakeEvents(window, 100000, 200); }
