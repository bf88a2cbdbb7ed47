// GameMain in this process with a window that never gives a frame: the
// platform's begin-frame call is replaced at link time and the sleeps are
// only counted.
#include "app/game_main.h"
#include "bike/physics_world.h"
#include "common/close_request.h"
#include "common/data_names.h"
#include "game/frame_time.h"
#include "game/startup_gl.h"
#include "platform/vosk_window.h"
#include "tests/support/process_state.h"
#include "tests/support/search_folders.h"
#include "tests/support/temp_dir.h"

#include "data_identity.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

int FrameCalls;
std::vector<std::pair<int, int>> Sleeps;

void SleepCounted(int seconds, int microseconds) { Sleeps.emplace_back(seconds, microseconds); }

} // namespace

extern "C" VoskFrame* __wrap__Z16VoskGlBeginFrameP10VoskWindow(VoskWindow*)
{
    ++FrameCalls;
    return nullptr;
}

TEST(GameMain, AStartUpWithoutAFrameShutsDownWhatItMadeAndEndsWithOne)
{
    TempDir data;
    TestSearchFolders folders(data.path.string(), TRELMO_BINARY_DIR "/bin");
    ScopedValue identity(DataIdentityDigest, (const char*)TrelmoDataIdentity);
    ScopedValue sleep(FrameClock.sleep, SleepCounted);
    char program[] = "trelmo", nosound[] = "--nosound";
    char* argv[] = {program, nosound, nullptr};

    EXPECT_EQ(GameMain(2, argv), 1);
    EXPECT_EQ(FrameCalls, 162);
    // One after each failed try, and no closing pause.
    ASSERT_EQ(Sleeps.size(), 162u);
    EXPECT_EQ(Sleeps.front(), std::make_pair(0, 62500));
    EXPECT_EQ(Sleeps.back(), std::make_pair(0, 62500));
    // Nothing after the first frame was made, and nothing of it freed.
    EXPECT_EQ(PhysicsWorld, nullptr);
    std::string log = ReadWholeFile(data / "Trelmo/lastlog.txt");
    size_t bikes = log.find("] Deallocating bikes\n");
    EXPECT_NE(bikes, std::string::npos) << log;
    EXPECT_NE(log.find("] Finished deallocating bikes\n", bikes), std::string::npos) << log;
    EXPECT_EQ(log.find("GL_VENDOR"), std::string::npos) << log;
    EXPECT_NE(("\n" + ReadWholeFile(data / "Trelmo/config")).find("\nxres="), std::string::npos);
}

// A close request ends the wait for a first frame at its next try.
TEST(GameMain, ACloseRequestEndsTheWaitForAFirstFrame)
{
    static int looks;
    int (*platform)() = CloseRequested;
    CloseRequested = [] { return ++looks >= 5 ? 1 : 0; };
    ScopedValue sleep(FrameClock.sleep, SleepCounted);
    FrameCalls = 0;
    Sleeps.clear();
    EXPECT_EQ(StartupFirstFrame(nullptr), 0);
    EXPECT_EQ(FrameCalls, 5);
    EXPECT_EQ(Sleeps.size(), 4u);
    CloseRequested = platform;
    FrameCalls = 0;
    Sleeps.clear();
}
