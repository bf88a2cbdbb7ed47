// Allocation that never returns null, and the failure a test injects.
#include "common/memory.h"

#include "common/program_values.h"
#include "platform/vosk_audio.h"
#include "platform/vosk_base.h"
#include "platform/vosk_window.h"

#include <cstdlib>
#include <cstring>

namespace {

// Null outside tests, which leaves every request to the real allocator.
int (*MustMallocFails)(size_t);

int MustMallocInjectedFailure(size_t size) { return MustMallocFails && MustMallocFails(size); }

} // namespace

void MustMallocSetTestFailure(int (*fails)(size_t)) { MustMallocFails = fails; }

void OutOfMemory()
{
    // Either handle may still be null, since memory can run out before the window or the audio is
    // open.
    if (MainAudio)
        VoskAudioClose(MainAudio);
    if (MainWindow)
        VoskGlClose(MainWindow);
    VoskMessageBox("Error", "Out of virtual memory");
    exit(1);
}

void* MustMalloc(size_t size)
{
    // malloc(0) may return null, which would be taken for exhaustion here, so a size of 0 asks for
    // one byte.
    void* block = MustMallocInjectedFailure(size) ? nullptr : malloc(size ? size : 1);
    if (!block)
        OutOfMemory();
    return block;
}

void* MustCalloc(size_t count, size_t size)
{
    // The product only feeds the test hook and may wrap; calloc gets both factors and checks their
    // overflow itself.
    void* block = MustMallocInjectedFailure(count * size) ? nullptr : calloc(count ? count : 1, size ? size : 1);
    if (!block)
        OutOfMemory();
    return block;
}

void* MustRealloc(void* block, size_t size)
{
    // A size of 0 could free the block and return null, hence the minimum of 1. A null block makes
    // this a plain allocation.
    void* grown = MustMallocInjectedFailure(size) ? nullptr : realloc(block, size ? size : 1);
    if (!grown)
        OutOfMemory();
    return grown;
}

char* MustStrdup(const char* text)
{
    size_t length = strlen(text) + 1;
    char* copy = (char*)MustMalloc(length);
    memcpy(copy, text, length);
    return copy;
}
