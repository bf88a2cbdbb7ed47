// The window: open and close, the OpenGL context, the frame lock and the
// display-mode switches made between frames.
#include "platform/vosk_window_record.h"

#include <SDL.h>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace {

// Opens, tracks and closes windows, with or without an OpenGL context, and keeps display-mode
// switches away from frames being drawn. Both open calls here go through one routine that creates
// the SDL window hidden, shows it, makes the input devices and registers the result; a failed open
// uses the same teardown as a close. A GL frame holds the frame mutex from begin to end. A mode
// request is only recorded, and the pump carries it out later, between frames, while the window is
// marked suspended.
VoskWindow* VoskOpenWindows[VoskWindowSlots];
SDL_Cursor* VoskCrosshair;
int VoskWindowsOpened;

void VoskReadWindowOptions()
{
    // Counts the opens, so the options are read and logged for the first window only.
    if (VoskWindowsOpened++)
        return;
    int threaded = VoskOptionBool("threaded", 0);
    VoskLog("Options:\n");
    VoskLog("%10s [%s]\n", "threaded:", threaded ? "on" : "off");
    if (threaded)
        VoskLog("Message processing thread not supported here; events are pumped on the opening thread\n");
}

// The window's size in pixels the frame covers.
void VoskReadSize(VoskWindow* window)
{
    int width = 0, height = 0;
    // On high-density displays the drawable can have more pixels than the window has units, so GL
    // windows ask for the drawable.
    if (window->gl)
        SDL_GL_GetDrawableSize(window->handle, &width, &height);
    else
        SDL_GetWindowSize(window->handle, &width, &height);
    // An empty size is ignored and the last usable one stays.
    if (width > 0 && height > 0) {
        window->width = width;
        window->height = height;
    }
}

// Fullscreen at the best listed mode for the size (0 x 0: the desktop).
// Sets the window's fullscreen size.
int VoskSetDisplayMode(VoskWindow* window, int width, int height)
{
    int desktopWidth, desktopHeight;
    int desktopKnown = VoskDesktopSize(&desktopWidth, &desktopHeight);
    int chosenWidth = desktopWidth, chosenHeight = desktopHeight;
    if (width > 0 && height > 0)
        VoskChooseMode(VoskDisplayModes(), width, height, &chosenWidth, &chosenHeight);
    window->fullscreenWidth = chosenWidth;
    window->fullscreenHeight = chosenHeight;
    // At the desktop's own size a borderless fullscreen window is enough, and the display keeps
    // its mode.
    if (desktopKnown && chosenWidth == desktopWidth && chosenHeight == desktopHeight)
        return SDL_SetWindowFullscreen(window->handle, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
    SDL_DisplayMode mode{};
    mode.w = chosenWidth;
    mode.h = chosenHeight;
    SDL_SetWindowDisplayMode(window->handle, &mode);
    return SDL_SetWindowFullscreen(window->handle, SDL_WINDOW_FULLSCREEN) == 0;
}

// Only a resizable window goes fullscreen; 0 otherwise.
int VoskEnterFullscreen(VoskWindow* window, int width, int height)
{
    if (!(window->flags & VoskWindowResizable))
        return 0;
    window->flags &= ~VoskWindowFullscreenNow;
    VoskSetDisplayMode(window, width, height);
    window->flags |= VoskWindowFullscreenNow;
    return 1;
}

void VoskSuspend(VoskWindow* window, int on)
{
    // Waits for a frame in progress to end. Once the flag is set, VoskFrameLock refuses new frames
    // until it is cleared.
    VoskMutexLock(window->frameMutex);
    window->suspended = on;
    VoskMutexUnlock(window->frameMutex);
}

void VoskApplyVideoMode(VoskWindow* window, VoskVideoRequest request)
{
    // The flag, not a held mutex, covers the switch, so a frame begun meanwhile gets null at once
    // instead of blocking until the switch is over.
    VoskSuspend(window, 1);
    if (request.flags & VoskOpenFullscreen) {
        VoskEnterFullscreen(window, request.width, request.height);
    } else {
        window->flags &= ~VoskWindowFullscreenNow;
        SDL_SetWindowFullscreen(window->handle, 0);
        // A fixed-size window only leaves fullscreen; its size and position aren't touched.
        if (window->flags & VoskWindowResizable) {
            int width = request.width, height = request.height;
            // One zero is enough to replace both values with the desktop's.
            if (width == 0 || height == 0)
                VoskDesktopSize(&width, &height);
            SDL_SetWindowSize(window->handle, width, height);
            SDL_SetWindowPosition(window->handle, 0, 0);
        }
    }
    // VoskGlBeginFrame updates the size under this mutex too, so the two can't interleave.
    VoskMutexLock(window->frameMutex);
    VoskReadSize(window);
    VoskMutexUnlock(window->frameMutex);
    VoskSuspend(window, 0);
}

int VoskCreateWindow(VoskWindow* window, int width, int height, uint32_t sdlFlags)
{
    // Takes one reference on SDL's video. It is given back below when no window can be made,
    // otherwise by VoskDestroyWindow together with the handle.
    if (!VoskVideoStart())
        return 0;
    if (width == 0 || height == 0) {
        VoskDesktopSize(&width, &height);
        window->width = width;
        window->height = height;
    }
    if (window->flags & VoskWindowResizable)
        sdlFlags |= SDL_WINDOW_RESIZABLE;
    // The close box must come as a close request only, never as a quit.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    VoskLog("Creating window\n");
    // Windows may be placed (windowx, windowy) where no window manager does
    // it, so that one never covers another.
    int x = VoskOptionInt("windowx", -1), y = VoskOptionInt("windowy", -1);
    x = x < 0 ? (int)SDL_WINDOWPOS_UNDEFINED : x;
    y = y < 0 ? (int)SDL_WINDOWPOS_UNDEFINED : y;
    window->handle = SDL_CreateWindow(window->title, x, y, width, height, sdlFlags | SDL_WINDOW_HIDDEN);
    // SDL picks the pixel format when it makes a GL window. When a plain
    // window can be made, the format was at fault: VoskGlOpen says so after
    // the window's own lines.
    if (!window->handle && (sdlFlags & SDL_WINDOW_OPENGL)) {
        window->handle =
            SDL_CreateWindow(window->title, x, y, width, height, (sdlFlags & ~SDL_WINDOW_OPENGL) | SDL_WINDOW_HIDDEN);
        window->noPixelFormat = window->handle != nullptr;
    }
    if (!window->handle) {
        VoskLog("%s\n", SDL_GetError());
        VoskError("Can't create window!\n");
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return 0;
    }
    window->windowId = SDL_GetWindowID(window->handle);
    VoskX11WatchVisibility(window);
    window->frameMutex = VoskMutexCreate();
    window->eventMutex = VoskMutexCreate();
    // The handle exists by now, so the caller's VoskDestroyWindow destroys it and gives the video
    // reference back; doing either here would do it twice.
    if (!window->frameMutex || !window->eventMutex)
        return 0;
    if (!VoskCrosshair)
        VoskCrosshair = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_CROSSHAIR);
    if (VoskCrosshair)
        SDL_SetCursor(VoskCrosshair);
    // Calls VoskSetDisplayMode directly, so a fixed-size window can open fullscreen although
    // VoskEnterFullscreen would refuse it later.
    if (window->flags & VoskWindowFullscreenNow) {
        window->flags &= ~VoskWindowFullscreenNow;
        VoskSetDisplayMode(window, window->width, window->height);
        window->flags |= VoskWindowFullscreenNow;
    }
    // The window was created hidden, so it first appears with its display mode and cursor already
    // set.
    SDL_ShowWindow(window->handle);
    SDL_RaiseWindow(window->handle);
    SDL_StartTextInput();
    return 1;
}

// Also takes a half-built window: the block starts zeroed, so parts not yet made are null. The
// block itself is left to the caller to free. The GL state isn't touched, so it has to be gone
// before this runs.
void VoskDestroyWindow(VoskWindow* window)
{
    VoskWindowUnregister(window);
    VoskMutexClose(window->frameMutex);
    VoskMutexClose(window->eventMutex);
    window->frameMutex = window->eventMutex = nullptr;
    if (window->surface) {
        SDL_FreeSurface(window->surface->pixels);
        free(window->surface);
        window->surface = nullptr;
    }
    free(window->axisNames);
    window->axisNames = nullptr;
    VoskArrayFree(&window->axisNamesBuilding);
    if (window->devices) {
        VoskLog("Closing input devices\n");
        VoskCloseDevices(window);
    }
    if (window->palette)
        VoskPaletteRelease(window->palette);
    window->palette = nullptr;
    // The handle stands for the video reference as well. Without one, VoskCreateWindow has already
    // given the reference back or never got it.
    if (window->handle) {
        VoskLog("Destroying window\n");
        SDL_DestroyWindow(window->handle);
        window->handle = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    VoskLog("Window shutdown complete\n");
}

// Devices and their axis names, made while the window opens.
void VoskMakeDevices(VoskWindow* window)
{
    // The names collect in a growing array while the devices are made, then move to a block of
    // exact size that lives as long as the window.
    VoskArrayCreate(&window->axisNamesBuilding, (int)sizeof(const char*));
    VoskDirectInputOpen(window);
    VoskCursorDevice(window);
    int count = window->axisNamesBuilding.count;
    // The extra zeroed entry is the terminating null: 3 names take 4 pointers.
    window->axisNames = (const char**)calloc((size_t)count + 1, sizeof(const char*));
    if (window->axisNames && count)
        memcpy(window->axisNames, window->axisNamesBuilding.data, (size_t)count * sizeof(const char*));
    VoskArrayFree(&window->axisNamesBuilding);
}

VoskWindow* VoskWindowOpenWith(const char* title, int width, int height, int flags, uint32_t sdlFlags)
{
    if (!title)
        title = "";
    size_t titleBytes = strlen(title) + 1;
    // The title is stored right behind the struct in the same block, so one free releases both.
    auto* window = (VoskWindow*)calloc(1, sizeof(VoskWindow) + titleBytes);
    VoskDisplayModes();
    VoskReadWindowOptions();
    if (!window)
        return nullptr;
    char* titleCopy = (char*)(window + 1);
    memcpy(titleCopy, title, titleBytes);
    window->title = titleCopy;
    window->width = width;
    window->height = height;
    // With flags 0x220 the depth is 0x20 = 32, the window starts fullscreen, and it is resizable
    // because 0x100 is absent.
    window->depth = flags & 0xFF;
    if (!(flags & VoskOpenFixedSize))
        window->flags |= VoskWindowResizable;
    if (flags & VoskOpenFullscreen)
        window->flags |= VoskWindowFullscreenNow;
    // A closed --record-video pipe must give write errors, not a kill.
    signal(SIGPIPE, SIG_IGN);
    // Negative sizes take the same way out as a failed creation, before any SDL window exists.
    if (width < 0 || height < 0 || !VoskCreateWindow(window, width, height, sdlFlags)) {
        VoskDestroyWindow(window);
        free(window);
        return nullptr;
    }
    VoskReadSize(window);
    VoskMakeDevices(window);
    VoskAlias("cursor-left", "Mouse Left");
    VoskAlias("cursor-middle", "Mouse Middle");
    VoskAlias("cursor-right", "Mouse Right");
    // Comes last, so VoskWindowForId can't return a window whose devices are still being made.
    VoskWindowRegister(window);
    return window;
}

} // namespace

void VoskWindowRegister(VoskWindow* window)
{
    // The first empty slot is taken, so places of closed windows are reused and slot order need
    // not be opening order.
    for (auto& slot : VoskOpenWindows) {
        if (!slot) {
            slot = window;
            return;
        }
    }
}

void VoskWindowUnregister(VoskWindow* window)
{
    for (auto& slot : VoskOpenWindows) {
        if (slot == window)
            slot = nullptr;
    }
}

VoskWindow* VoskWindowForId(uint32_t windowId)
{
    for (VoskWindow* window : VoskOpenWindows) {
        if (window && window->windowId == windowId)
            return window;
    }
    return nullptr;
}

VoskWindow* VoskWindowFirst()
{
    for (VoskWindow* window : VoskOpenWindows) {
        if (window)
            return window;
    }
    return nullptr;
}

// Closed windows leave gaps, so a null doesn't mark the end; a caller walking the windows has to
// try every index below VoskWindowSlots.
VoskWindow* VoskWindowAt(int index) { return index >= 0 && index < VoskWindowSlots ? VoskOpenWindows[index] : nullptr; }

VoskWindow* VoskWindowOpen(const char* title, int width, int height, int flags)
{
    return VoskWindowOpenWith(title, width, height, flags, 0);
}

void VoskWindowClose(VoskWindow* window)
{
    if (!window)
        return;
    window->closeFlag = 1;
    VoskDestroyWindow(window);
    free(window);
}

VoskWindow* VoskGlOpen(const char* title, int width, int height, int flags, int alphaBits, int depthBits,
                       int stencilBits, int accumBits)
{
    // SDL needs video running before it takes GL attributes, and they must be set before the
    // window is made. The window takes a reference of its own, so this one is dropped straight
    // after the open, whether or not that worked.
    if (!VoskVideoStart())
        return nullptr;
    int colourBits = flags & 0xFF;
    // Depths 24 and 32 ask for 8 bits a channel, 15 and 16 for 5, and lower ones for 1. Depth 16
    // raises green to 6, giving 5-6-5.
    int channel = colourBits >= 24 ? 8 : colourBits >= 15 ? 5 : 1;
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, channel);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, colourBits == 16 ? 6 : channel);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, channel);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, alphaBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, stencilBits);
    // The accumulation bits are shared evenly by four channels: 64 asks for 16 each.
    SDL_GL_SetAttribute(SDL_GL_ACCUM_RED_SIZE, accumBits / 4);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_GREEN_SIZE, accumBits / 4);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_BLUE_SIZE, accumBits / 4);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_ALPHA_SIZE, accumBits / 4);
    VoskWindow* window = VoskWindowOpenWith(title, width, height, flags, SDL_WINDOW_OPENGL);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (!window)
        return nullptr;
    window->gl = (VoskGlState*)calloc(1, sizeof(VoskGlState));
    if (!window->gl) {
        VoskWindowClose(window);
        return nullptr;
    }
    VoskLog("Choosing pixel format\n");
    // A plain window was made in place of the GL one, only to tell this failure from having no
    // window at all; it is closed again here.
    if (window->noPixelFormat) {
        VoskLog("No suitable pixel formats found\n");
        // Closing the window doesn't release the GL state, so it is freed first, here and in the
        // context failure below.
        free(window->gl);
        window->gl = nullptr;
        VoskWindowClose(window);
        return nullptr;
    }
    // SDL chose the format with the window: its X visual stands for it, or
    // SDL's pixel format where there is none.
    long format = VoskX11VisualId(window);
    VoskLog("Setting pixel format %ld\n", format >= 0 ? format : (long)SDL_GetWindowPixelFormat(window->handle));
    VoskLog("Creating OpenGL context\n");
    window->gl->context = SDL_GL_CreateContext(window->handle);
    if (!window->gl->context) {
        VoskLog("Couldn't create OpenGL context\n");
        VoskLog("%s\n", SDL_GetError());
        free(window->gl);
        window->gl = nullptr;
        VoskWindowClose(window);
        return nullptr;
    }
    SDL_GL_MakeCurrent(window->handle, window->gl->context);
    // The size read during the open was in window units, because gl was still null; this one is in
    // drawable pixels.
    VoskReadSize(window);
    return window;
}

void VoskGlClose(VoskWindow* window)
{
    if (!window)
        return;
    if (window->gl) {
        if (window->gl->context) {
            VoskLog("Deleting OpenGL context\n");
            // The context is released and deleted while its window still exists; VoskWindowClose
            // destroys the window afterwards.
            SDL_GL_MakeCurrent(window->handle, nullptr);
            SDL_GL_DeleteContext(window->gl->context);
        }
        free(window->gl);
        window->gl = nullptr;
    }
    VoskWindowClose(window);
}

// Returns 1 with the frame mutex held, and the caller must unlock it; on 0 nothing is held.
int VoskFrameLock(VoskWindow* window)
{
    if (window->obscured || (SDL_GetWindowFlags(window->handle) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)))
        return 0;
    VoskMutexLock(window->frameMutex);
    // Tested under the mutex, so a switch can't begin between this test and the frame.
    if (window->suspended) {
        VoskMutexUnlock(window->frameMutex);
        return 0;
    }
    return 1;
}

VoskFrame* VoskGlBeginFrame(VoskWindow* window)
{
    if (!window || !window->gl)
        return nullptr;
    if (!VoskFrameLock(window))
        return nullptr;
    VoskReadSize(window);
    // The frame lives inside the window, so the pointer handed out is overwritten by the next
    // begin and dies with the window.
    window->frame = VoskFrame{nullptr, window->width, window->height, 0, 0};
    window->inFrame = 1;
    return &window->frame;
}

int VoskGlEndFrame(VoskWindow* window)
{
    // Call only after a begin that returned a frame, since the mutex is unlocked without checking
    // that it is held.
    if (!window || !window->gl)
        return 0;
    // The swap happens before the unlock, so no mode switch gets in between drawing and showing.
    SDL_GL_SwapWindow(window->handle);
    window->inFrame = 0;
    VoskMutexUnlock(window->frameMutex);
    return 1;
}

void* VoskWindowHandle(VoskWindow* window) { return window ? window->handle : nullptr; }

int VoskSetVideoMode(VoskWindow* window, int width, int height, int flags)
{
    if (!window || width < 0 || height < 0 || width >= 65536 || height >= 65536) {
        VoskLog("Bad video mode %dx%d\n", width, height);
        return 0;
    }
    // There is room for one request: a second one made before the pump runs replaces the first.
    window->videoRequest = VoskVideoRequest{1, width, height, flags};
    return 1;
}

// The pump calls this for every window once its events are in.
void VoskApplyPendingVideoMode(VoskWindow* window)
{
    // A request that arrives during a frame stays pending for a later pump, because the switch has
    // to take the mutex that the frame holds.
    if (!window->videoRequest.pending || window->inFrame)
        return;
    VoskVideoRequest request = window->videoRequest;
    // Cleared before the switch, so a new request made while it runs isn't lost.
    window->videoRequest.pending = 0;
    VoskApplyVideoMode(window, request);
}

const char* const* VoskAxisNames(VoskWindow* window)
{
    // Callers get an empty list instead of null and can walk the result without a check.
    static const char* const none[] = {nullptr};
    return window && window->axisNames ? window->axisNames : none;
}

int VoskGlContextCurrent() { return SDL_GL_GetCurrentContext() != nullptr; }

void* VoskGlProcAddress(const char* name) { return SDL_GL_GetProcAddress(name); }
