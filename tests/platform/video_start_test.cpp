#include "platform/vosk_window.h"

#include "platform/vosk_base.h"
#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace {

// Without a display the game must stop at its window instead of running on
// in SDL's off-screen fallback, which nobody sees; asked for by name, the
// off-screen driver still serves.
TEST(VoskVideoStart, NoDisplayOpensNoWindowUnlessOffscreenIsAskedFor)
{
    TempDir dir;
    std::string log = dir / "log.txt";
    std::string request = "VOSK_LOGFILE=" + log;
    VoskLog(request.c_str(), 0);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    EXPECT_EQ(VoskWindowOpen("Trelmo", 320, 240, 0), nullptr);
    EXPECT_NE(ReadWholeFile(log).find("Can't start video: no display"), std::string::npos) << ReadWholeFile(log);

    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    VoskWindow* window = VoskWindowOpen("Trelmo", 320, 240, 0);
    EXPECT_NE(window, nullptr);
    VoskWindowClose(window);
}

} // namespace
