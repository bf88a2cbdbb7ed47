// What SDL does not say about a window on X11, read through its native
// handle: the visual it was made with, and whether it is fully covered by
// other windows (VisibilityNotify). A compositing window manager draws
// every window off-screen and never reports one as covered; other video
// drivers have no such event and leave the flag clear.
#include "platform/vosk_window_record.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace {

int VoskX11Info(SDL_Window* handle, SDL_SysWMinfo* info)
{
    SDL_VERSION(&info->version);
    return handle && SDL_GetWindowWMInfo(handle, info) && info->subsystem == SDL_SYSWM_X11;
}

} // namespace

long VoskX11VisualId(VoskWindow* window)
{
    SDL_SysWMinfo info;
    if (!VoskX11Info(window->handle, &info))
        return -1;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) || !attributes.visual)
        return -1;
    return (long)XVisualIDFromVisual(attributes.visual);
}

void VoskX11WatchVisibility(VoskWindow* window)
{
    SDL_SysWMinfo info;
    if (!VoskX11Info(window->handle, &info))
        return;
    // Added to the events SDL selected on its own connection.
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes))
        return;
    XSelectInput(info.info.x11.display, info.info.x11.window, attributes.your_event_mask | VisibilityChangeMask);
    window->nativeWindow = (unsigned long)info.info.x11.window;
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void VoskX11TakeEvent(const SDL_SysWMmsg* message)
{
    if (!message || message->subsystem != SDL_SYSWM_X11)
        return;
    const XEvent& event = message->msg.x11.event;
    if (event.type != VisibilityNotify)
        return;
    for (int i = 0; i < VoskWindowSlots; ++i) {
        VoskWindow* window = VoskWindowAt(i);
        if (window && window->nativeWindow == (unsigned long)event.xvisibility.window)
            window->obscured = event.xvisibility.state == VisibilityFullyObscured;
    }
}
