// printf into a std::string, cut to the caller's bound as vsnprintf into a
// buffer of that many bytes would cut it.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

// At most bound - 1 characters, and none past an embedded NUL.
std::string StringPrintf(size_t bound, const char* format, ...) __attribute__((format(printf, 2, 3)));
std::string StringVPrintf(size_t bound, const char* format, va_list args) __attribute__((format(printf, 2, 0)));
