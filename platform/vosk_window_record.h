// The platform's own side of windows and input: the event ring and its
// pushes, the device record and event intake, and the window record, shared
// by the platform's window, event and device files (and their tests). The
// game sees VoskWindow only by pointer.
#pragma once

#include "platform/vosk_base.h"
#include "platform/vosk_input.h"
#include "platform/vosk_window.h"

struct SDL_Window;
struct SDL_Surface;

// SDL's video on a real display (its off-screen and dummy drivers only when
// SDL_VIDEODRIVER names them); 1 on success, the reason logged otherwise.
// Each success is one SDL_QuitSubSystem(SDL_INIT_VIDEO) owed.
int VoskVideoStart();

constexpr int VoskEventRingSize = 256;

// Entries run from head through head + count - 1, modulo 256; a stored code
// has bit 31 set for a release.
struct VoskEventRing {
    uint32_t head;
    uint32_t count;
    uint32_t code[VoskEventRingSize];
    uint32_t seconds[VoskEventRingSize];
    uint32_t microseconds[VoskEventRingSize];
};

// Callers hold the window's event mutex. A full ring drops a new press but
// still takes a release or a close request, making room by dropping the
// oldest press that is not a close request.
void VoskEventPush(VoskEventRing* ring, VoskInputCode code, int pressed, int seconds, int microseconds);
void VoskEventPushNow(VoskEventRing* ring, VoskInputCode code, int pressed);
int VoskEventPop(VoskEventRing* ring, VoskInputCode* code, int* pressed, int* seconds, int* microseconds);
int VoskEventPopUntimed(VoskEventRing* ring, VoskInputCode* code, int* pressed);
// The oldest event only when it is not later than the given time.
int VoskEventPopBefore(VoskEventRing* ring, VoskInputCode* code, int* pressed, int seconds, int microseconds);
void VoskPushEventLocked(VoskWindow* window, VoskInputCode code, int pressed, int seconds, int microseconds);
void VoskPushEventNowLocked(VoskWindow* window, VoskInputCode code, int pressed);

// An input device in a window's list.
struct VoskInputDevice {
    VoskInputDevice* next;
    VoskWindow* window;
    const char* name;
    uint32_t id;         // a multiple of 0x10000
    int32_t openAxes;    // axes opened and not yet closed
    int32_t keysEnabled; // its buttons are bound, so it is polled
    int32_t keyCount;
    int32_t axisCount;
    int (*enableKeys)(VoskInputDevice* device);
    int (*openAxesOp)(VoskInputDevice* device);
    void (*closeAxesOp)(VoskInputDevice* device);
    int32_t (*readAxis)(VoskInputDevice* device, int index);
    void (*poll)(VoskInputDevice* device);
    void (*destroy)(VoskInputDevice* device);
};

const char* VoskButtonName(VoskInputDevice* device, int index);
VoskInputDevice** VoskDeviceList(VoskWindow* window);
void VoskDeviceAdd(VoskWindow* window, VoskInputDevice* device);
// A free id from the name's hash, or 0 when every id is taken.
uint32_t VoskDeviceId(VoskWindow* window, const char* name);
void VoskPollDevices(VoskInputDevice* first);
void VoskCloseDevices(VoskWindow* window);

struct VoskAxisHandle {
    VoskInputDevice* device;
    int index;
};

// The device "cursor": the mouse position in drawable pixels.
int VoskCursorDevice(VoskWindow* window);
// Every joystick as a device (options dinput, dinputsticksonly); 1 when set up.
int VoskDirectInputOpen(VoskWindow* window);
// Adds a name once to the window's axis names while the window opens.
int VoskAddAxisName(VoskWindow* window, const char* name);
// Hands the devices of a window the joystick and mouse events they read.
union SDL_Event;
void VoskDevicesTakeEvent(VoskWindow* window, const SDL_Event* event);
// Button changes a device keeps between polls.
constexpr int VoskDeviceBufferSize = 25;
// Where device names are cut, so "name#n" always fits the lookups' 63.
constexpr int VoskDeviceNameMax = 63;

// The keyboard key (0 to 511) for an SDL_Scancode, or -1.
int VoskScancodeKey(int scancode);
// The characters a text-input event carries, decoded from UTF-8 into out
// (room for max): code points 32 to 255 but 127; higher ones are dropped,
// broken sequences skipped a byte at a time. Returns how many.
int VoskTextCharacters(const char* text, int bytes, uint32_t* out, int max);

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
    // The X11 window, 0 on other video drivers; fully covered by others.
    unsigned long nativeWindow;
    int32_t obscured;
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
// X11 only (vosk_x11.cpp): the window's visual id, or -1; the
// VisibilityNotify events that set the window's obscured flag asked for;
// and one such event taken from the pump.
long VoskX11VisualId(VoskWindow* window);
void VoskX11WatchVisibility(VoskWindow* window);
struct SDL_SysWMmsg;
void VoskX11TakeEvent(const SDL_SysWMmsg* message);
// Makes a switch asked for by VoskSetVideoMode unless a frame is open.
void VoskApplyPendingVideoMode(VoskWindow* window);
