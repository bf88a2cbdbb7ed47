// The window record, shared by the platform's window, event and device
// files (and their tests); the game sees VoskWindow only by pointer.
#pragma once

#include "platform/vosk_base.h"
#include "platform/vosk_input.h"
#include "platform/vosk_window.h"

struct SDL_Window;
struct SDL_Surface;

// Window flags.
constexpr int VoskWindowResizable = 2;
constexpr int VoskWindowThreaded = 4;
constexpr int VoskWindowFullscreenNow = 8;

struct VoskSurfaceState {
    SDL_Surface* pixels; // the frame's own buffer at the window's depth
};

struct VoskGlState {
    void* context; // SDL_GLContext
};

struct VoskVideoRequest {
    int32_t pending;
    int32_t width;
    int32_t height;
    int32_t flags;
};

struct VoskWindow {
    SDL_Window* handle;
    uint32_t windowId;
    VoskPalette* palette;
    VoskFrame frame;
    int32_t width;
    int32_t height;
    int32_t depth;
    int32_t fullscreenWidth;
    int32_t fullscreenHeight;
    const char* title;
    VoskMutex* frameMutex;
    int32_t inFrame;
    VoskInputDevice* devices;
    VoskArray axisNamesBuilding;
    const char** axisNames;
    VoskMutex* eventMutex;
    VoskEventRing ring;
    int32_t closeFlag;
    int32_t suspended;
    int32_t flags;
    VoskSurfaceState* surface;
    VoskGlState* gl;
    // Made without GL: no pixel format matched what VoskGlOpen asked for.
    int32_t noPixelFormat;
    VoskVideoRequest videoRequest;
    // The stamp of the latest key press, which the character it types shares.
    int64_t keyStampMs;
    int32_t keyStampValid;
};

constexpr int VoskWindowSlots = 8;

// Registers an open window so the pump can route events by window id.
void VoskWindowRegister(VoskWindow* window);
void VoskWindowUnregister(VoskWindow* window);
VoskWindow* VoskWindowForId(uint32_t windowId);
// The open windows by slot (null for a free slot), for the pump.
VoskWindow* VoskWindowAt(int index);
VoskWindow* VoskWindowFirst();
// Takes the frame lock when a frame may be drawn now: the window is shown,
// not minimised and not in a mode switch. 0, lock not held, otherwise.
int VoskFrameLock(VoskWindow* window);
// Makes a switch asked for by VoskSetVideoMode unless a frame is open.
void VoskApplyPendingVideoMode(VoskWindow* window);
