// The physics library's set-up. Its assertions are compiled in and end the
// program; the handlers make sure the cause is in the log first.
#include "bike/bike.h"
#include "common/string_printf.h"

#include "platform/vosk_base.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace {

// While a step runs on workers the log is not theirs to write: messages
// wait here for the main thread.
struct PhysicsHeldMessages {
    std::atomic<bool> holding{false};
    std::mutex lock;
    std::vector<std::string> lines;
};
PhysicsHeldMessages Held;

// Under Held.lock.
void PhysicsHeldFlush()
{
    std::sort(Held.lines.begin(), Held.lines.end());
    for (const std::string& line : Held.lines)
        VoskLog("%s", line.c_str());
    Held.lines.clear();
}

// Fatal reports also go to standard error: the library ends the program
// as soon as the error and debug handlers return, so they are logged at
// once, after whatever was held.
void PhysicsReport(const char* kind, int number, const char* format, va_list args, bool fatal)
{
    std::string text = StringVPrintf(512, format, args);
    char line[600];
    snprintf(line, sizeof line, "ODE %s %d: %s\n", kind, number, text.c_str());
    if (!fatal && Held.holding.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> guard(Held.lock);
        Held.lines.emplace_back(line);
        return;
    }
    if (!fatal) {
        VoskLog("%s", line);
        return;
    }
    std::lock_guard<std::mutex> guard(Held.lock);
    PhysicsHeldFlush();
    VoskLog("%s", line);
    fputs(line, stderr);
}

void PhysicsError(int number, const char* format, va_list args) { PhysicsReport("error", number, format, args, true); }
void PhysicsDebug(int number, const char* format, va_list args)
{
    PhysicsReport("internal error", number, format, args, true);
}
void PhysicsMessage(int number, const char* format, va_list args)
{
    PhysicsReport("message", number, format, args, false);
}

} // namespace

void PhysicsMessagesHold() { Held.holding.store(true, std::memory_order_release); }

void PhysicsMessagesRelease()
{
    Held.holding.store(false, std::memory_order_release);
    std::lock_guard<std::mutex> guard(Held.lock);
    PhysicsHeldFlush();
}

void PhysicsLibraryInit()
{
    dSetErrorHandler(PhysicsError);
    dSetDebugHandler(PhysicsDebug);
    dSetMessageHandler(PhysicsMessage);
    dInitODE2(0);
}
