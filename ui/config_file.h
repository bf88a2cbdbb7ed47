// "@config" in the per-user folder: every setting saved by key, one
// key=value line each. Read once at start-up, written once at shutdown.
#pragma once

#include <cstdint>

// Bytes "@config" or a setup file may hold: the game writes 3.4 KB, about
// 30 KB with every text at its longest.
constexpr int64_t ConfigFileBytesMax = 1 << 20;

// Reads "@config" into the settings store; a missing file, a line without
// '=', an unknown key or a bad value changes nothing and says nothing. A
// file past ConfigFileBytesMax is not read, as if missing, and the console
// says so.
void ConfigRead();
// Writes the whole store. The old file is replaced only once the new one
// is whole on disk; a failure is logged and leaves the old file.
void ConfigWrite();

// Splits a "key=value" line of "@config" or a setup file at its first '='
// (the line then holds the key) and drops the value's trailing carriage
// returns and line feeds. Null for a line without '='.
char* ConfigLineValue(char* line);
