// Allocation that never returns null: on failure audio and window are
// closed, "Error" / "Out of virtual memory" is shown and the program exits 1.
#pragma once

#include <cstddef>

void* MustMalloc(size_t size);
void* MustCalloc(size_t count, size_t size);
void* MustRealloc(void* block, size_t size);
char* MustStrdup(const char* text);
[[noreturn]] void OutOfMemory();

// Tests make allocations fail; null restores the real allocator.
void MustMallocSetTestFailure(int (*fails)(size_t size));
