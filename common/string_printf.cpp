// The bounded string printf.
#include "common/string_printf.h"

#include <cstdio>
#include <cstring>

std::string StringVPrintf(size_t bound, const char* format, va_list args)
{
    if (bound == 0)
        return {};
    std::string text(bound, '\0');
    vsnprintf(text.data(), bound, format, args);
    // Drops the unused zeros after the text. The length comes from the buffer because vsnprintf
    // returns the uncut length: with bound 4, "hello" returns 5 but leaves "hel".
    text.resize(strlen(text.c_str()));
    return text;
}

std::string StringPrintf(size_t bound, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = StringVPrintf(bound, format, args);
    va_end(args);
    return text;
}
