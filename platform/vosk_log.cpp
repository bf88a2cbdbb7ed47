// The log file: set up by the first message, one flushed line per message.
#include "platform/vosk_base.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Writes time-stamped lines to a file that the first message opens. The file name comes from the
// environment or else from that message itself, if it begins with the request text. Without an
// open file messages are dropped, while VoskError still keeps its text for VoskLastError.
struct VoskLogState {
    FILE* file;
    int setUp;
};
VoskLogState VoskLogStatic;

constexpr char VoskNoError[] = "Unknown";
const char* VoskLastErrorText = VoskNoError;

constexpr char VoskLogRequest[] = "VOSK_LOGFILE=";
constexpr size_t VoskLogRequestLength = sizeof VoskLogRequest - 1;

void VoskLogWriteLine(const char* format, va_list args)
{
    int s, us;
    VoskTime(&s, &us);
    // 3725 seconds and 250000 microseconds print as [1:02:05.25].
    fprintf(VoskLogStatic.file, "[%d:%02d:%02d.%02d] ", s / 3600, s / 60 % 60, s % 60, us / 10000);
    vfprintf(VoskLogStatic.file, format, args);
    fflush(VoskLogStatic.file);
}

void VoskLogWrite(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    VoskLogWriteLine(format, args);
    va_end(args);
}

// Returns 1 when the format was a set-up request (and so is not written).
int VoskLogSetUp(const char* format)
{
    // Set before the outcome is known, so a failed open is not tried again with each message.
    VoskLogStatic.setUp = 1;
    int request = strncmp(format, VoskLogRequest, VoskLogRequestLength) == 0;
    const char* name = getenv("VOSK_LOGFILE");
    if (!name && request)
        name = format + VoskLogRequestLength;
    if (!name || !*name)
        return request;
    const char* mode = "w";
    // A name starting with >> appends; a single > or none overwrites.
    if (strncmp(name, ">>", 2) == 0) {
        name += 2;
        mode = "a";
    } else if (name[0] == '>') {
        name += 1;
    }
    VoskLogStatic.file = fopen(name, mode);
    if (VoskLogStatic.file) {
        VoskLogWrite("Logfile \"%s\" opened\n", name);
        VoskLogWrite("VOSK 0.31\n");
    }
    return request;
}

} // namespace

void VoskLog(const char* format, ...)
{
    if (!format) {
        VoskLogClose();
        return;
    }
    if (!VoskLogStatic.setUp && VoskLogSetUp(format))
        return;
    if (!VoskLogStatic.file)
        return;
    va_list args;
    va_start(args, format);
    VoskLogWriteLine(format, args);
    va_end(args);
}

void VoskLogClose()
{
    if (VoskLogStatic.file)
        fclose(VoskLogStatic.file);
    VoskLogStatic.file = nullptr;
}

// Clearing setUp lets the next message open a file again, which VoskLogClose alone does not.
void VoskLogForget()
{
    VoskLogClose();
    VoskLogStatic.setUp = 0;
    VoskLastErrorText = VoskNoError;
}

void VoskError(const char* text)
{
    VoskLog("Error: %s\n", text);
    // Only the pointer is kept, so the text must outlive later calls of VoskLastError.
    VoskLastErrorText = text;
}

const char* VoskLastError() { return VoskLastErrorText; }
