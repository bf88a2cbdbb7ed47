// The console: each message logged and kept in the on-screen ring.
#include "common/console.h"

#include "common/program_values.h"
#include "common/string_printf.h"
#include "platform/vosk_base.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

// Messages reach ConsolePrint directly or through ConsolePrintf, which formats them first. It logs
// the text, writes it over the ring's oldest line, restarts the overlay's two-second display and
// passes the uncut text to ConsoleEcho.
ConsoleRingState ConsoleRing;
void (*ConsoleEcho)(const char* text);

void ConsolePrint(const char* text)
{
    size_t length = strlen(text);
    VoskLog(length && text[length - 1] == '\n' ? "%s" : "%s\n", text);

    char* line = ConsoleRing.lines[ConsoleRing.head];
    ConsoleRing.head = (ConsoleRing.head + 1) % ConsoleRingLines;
    // At most 127 bytes are kept, so a 200-byte message loses 73; zeroing the rest terminates the
    // line and wipes the older, longer one.
    size_t kept = length < ConsoleLineBytes - 1 ? length : ConsoleLineBytes - 1;
    memcpy(line, text, kept);
    memset(line + kept, 0, ConsoleLineBytes - kept);

    if (ConsoleRing.shownCount < ConsoleShownMax)
        ConsoleRing.shownCount++;
    ConsoleRing.hideTime = GameClock + 2.0;
    if (ConsoleEcho)
        ConsoleEcho(text);
}

void ConsolePrintf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = StringVPrintf(2048, format, args);
    va_end(args);
    ConsolePrint(text.c_str());
}

void ConsoleClear() { memset(ConsoleRing.lines, 0, sizeof ConsoleRing.lines); }
