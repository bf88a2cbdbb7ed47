// The out-of-memory path, its order seen through fakes of the platform calls.
#include "common/memory.h"
#include "common/program_values.h"

#include <cstdio>
#include <gtest/gtest.h>

// The linker sends the library's calls to these (--wrap of the mangled names).
extern "C" {
void __wrap__Z14VoskAudioCloseP9VoskAudio(VoskAudio*) { fprintf(stderr, "[audio closed]"); }
void __wrap__Z11VoskGlCloseP10VoskWindow(VoskWindow*) { fprintf(stderr, "[window closed]"); }
void __wrap__Z14VoskMessageBoxPKcS0_z(const char* caption, const char* format, ...)
{
    fprintf(stderr, "[box %s/%s]", caption, format);
}
}

namespace {

int AlwaysFail(size_t) { return 1; }
int FailHuge(size_t size) { return size > ((size_t)1 << 40); }

} // namespace

TEST(MustMallocDeathTest, ClosesAudioThenWindowThenShowsTheBoxAndExits1)
{
    MainAudio = (VoskAudio*)1;
    MainWindow = (VoskWindow*)1;
    MustMallocSetTestFailure(AlwaysFail);
    EXPECT_EXIT(MustMalloc(16), testing::ExitedWithCode(1),
                "^\\[audio closed\\]\\[window closed\\]\\[box Error/Out of virtual memory\\]$");
}

TEST(MustMallocDeathTest, SkipsWhatIsNotOpen)
{
    MainAudio = nullptr;
    MainWindow = nullptr;
    MustMallocSetTestFailure(FailHuge);
    void* block = MustMalloc(64);
    EXPECT_NE(block, nullptr);
    free(block);
    EXPECT_EXIT(MustMalloc((size_t)1 << 41), testing::ExitedWithCode(1), "^\\[box Error/Out of virtual memory\\]$");
}
