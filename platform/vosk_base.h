// The platform layer's small shared services: clock and sleep, the log file,
// the options from VOSK_OPTIONS, the last error, the message box, mutexes,
// the layer's growable array and its interned strings.
#pragma once

#include <cstdint>

// Time since process start on a 64-bit monotonic millisecond clock (the base
// of SDL's tick count and event time stamps), so it never wraps.
int VoskTime(int* seconds, int* microseconds);
int64_t VoskTimeMs();
void VoskSleepFor(int seconds, int microseconds);
// Tests replace the clock; null restores the real one.
void VoskTimeSetSource(int64_t (*msNow)());

// printf-style line to the log; a null format closes it. The first call with
// a text sets the log up (VOSK_LOGFILE, or a "VOSK_LOGFILE=" request).
void VoskLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void VoskLogClose();
// Tests that run many logs in one process: the next message sets the log up
// again, and the last error is forgotten.
void VoskLogForget();

void VoskError(const char* text);
const char* VoskLastError();

// Options written as [name:value] in VOSK_OPTIONS, fetched once per run.
int VoskOptionBool(const char* name, int defaultValue);
int VoskOptionInt(const char* name, int defaultValue);
// The same lookups over a given options text.
int VoskOptionBoolIn(const char* options, const char* name, int defaultValue);
int VoskOptionIntIn(const char* options, const char* name, int defaultValue);
// Tests that run many windows in one process: the next query fetches
// VOSK_OPTIONS again.
void VoskOptionsForget();

// Always written to standard error as "caption: text"; shown as a modal box
// only when a display exists and the options do not hold [messagebox:no].
void VoskMessageBox(const char* caption, const char* format, ...) __attribute__((format(printf, 2, 3)));

struct VoskMutex;
VoskMutex* VoskMutexCreate();
void VoskMutexClose(VoskMutex* mutex);
int VoskMutexLock(VoskMutex* mutex);
void VoskMutexUnlock(VoskMutex* mutex);

// Same layout as DynArray.
struct VoskArray {
    void* data;
    int32_t capacity;
    int32_t count;
    int32_t elementSize;
};
int VoskArrayCreate(VoskArray* array, int elementSize);
int VoskArrayAppend(VoskArray* array, const void* element);
void VoskArrayFree(VoskArray* array);

// One stored copy per text, comparable by pointer; null when out of memory.
const char* VoskIntern(const char* text);
