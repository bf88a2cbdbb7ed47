// The physics library's set-up. Its assertions are compiled in and end the
// program; the handlers make sure the cause is in the log first.
#include "bike/bike.h"
#include "common/string_printf.h"

#include "platform/vosk_base.h"

#include <cstdarg>
#include <cstdio>

namespace {

// Fatal reports also go to standard error: the library ends the program
// as soon as the error and debug handlers return.
void PhysicsReport(const char* kind, int number, const char* format, va_list args, bool fatal)
{
    std::string text = StringVPrintf(512, format, args);
    VoskLog("ODE %s %d: %s\n", kind, number, text.c_str());
    if (fatal)
        fprintf(stderr, "ODE %s %d: %s\n", kind, number, text.c_str());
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

void PhysicsLibraryInit()
{
    dSetErrorHandler(PhysicsError);
    dSetDebugHandler(PhysicsDebug);
    dSetMessageHandler(PhysicsMessage);
    dInitODE2(0);
}
