#include "platform/vosk_window.h"

#include "platform/vosk_base.h"
#include "tests/support/platform_state.h"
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
    TestLog logging(log);
    ScopedEnv display("DISPLAY", nullptr), wayland("WAYLAND_DISPLAY", nullptr), driver("SDL_VIDEODRIVER", nullptr);
    EXPECT_EQ(VoskWindowOpen("Trelmo", 320, 240, 0), nullptr);
    EXPECT_NE(ReadWholeFile(log).find("Can't start video: no display"), std::string::npos) << ReadWholeFile(log);

    driver.Set("offscreen");
    VoskWindow* window = VoskWindowOpen("Trelmo", 320, 240, 0);
    EXPECT_NE(window, nullptr);
    VoskWindowClose(window);
}

} // namespace
