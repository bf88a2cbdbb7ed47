// Starting SDL's video. Without a display SDL falls back to its off-screen
// driver, where the game would run on in a window nobody can see: that
// fallback counts as no display unless SDL_VIDEODRIVER asks for it.
#include "platform/vosk_window_record.h"

#include <SDL.h>
#include <cstdlib>
#include <cstring>

int VoskVideoStart()
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        VoskLog("Can't start video: %s\n", SDL_GetError());
        return 0;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = getenv("SDL_VIDEODRIVER");
    int headless = driver && (!strcmp(driver, "offscreen") || !strcmp(driver, "dummy"));
    if (headless && !(asked && strstr(asked, driver))) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        VoskLog("Can't start video: no display\n");
        return 0;
    }
    return 1;
}
