// The modal message box. Standard error always gets the text, so an
// unattended run never loses it and never blocks on a box.
#include "platform/vosk_base.h"

#include <SDL.h>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int VoskDisplayPresent()
{
    const char* x = getenv("DISPLAY");
    const char* wayland = getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

} // namespace

void VoskMessageBox(const char* caption, const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);

    fprintf(stderr, "%s: %s%s", caption, text, *text && text[strlen(text) - 1] == '\n' ? "" : "\n");
    fflush(stderr);
    if (VoskDisplayPresent() && VoskOptionBool("messagebox", 1))
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption, text, nullptr);
}
