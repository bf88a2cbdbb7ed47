// Input events, codes and names; devices and their axes.
#pragma once

#include <cstdint>

struct VoskWindow;

// 0-255 typed characters (press only); 0x1000 + k keyboard keys, k the PC
// set-1 scan code + 0x100 for extended keys; 0x2000-0x2002 mouse buttons;
// 0xDEAD the close request (press only); device id + n device buttons.
using VoskInputCode = uint32_t;
constexpr VoskInputCode VoskCodeKeyBase = 0x1000;
constexpr VoskInputCode VoskCodeMouseLeft = 0x2000;
constexpr VoskInputCode VoskCodeMouseMiddle = 0x2001;
constexpr VoskInputCode VoskCodeMouseRight = 0x2002;
constexpr VoskInputCode VoskCodeClose = 0xDEAD;
constexpr VoskInputCode VoskCodeReleased = 0x80000000u;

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

// The game's side: pump, pop, and when nothing is there poll the devices
// whose keys are bound and try once more.
int VoskGetEventBefore(VoskWindow* window, VoskInputCode* code, int* pressed, int seconds, int microseconds);
int VoskGetEventTimed(VoskWindow* window, VoskInputCode* code, int* pressed, int* seconds, int* microseconds);
int VoskGetEvent(VoskWindow* window, VoskInputCode* code, int* pressed);

// Names and codes.
int VoskKeyboardLookup(VoskInputCode* code, const char* name);
int VoskKeyLookup(VoskWindow* window, VoskInputCode* code, const char* name);
int VoskDeviceKeyLookup(VoskWindow* window, VoskInputCode* code, const char* name);
const char* VoskKeyName(VoskWindow* window, VoskInputCode code);
// strcmp order after folding white space and '_' to a blank and letters to
// lower case.
int VoskNameCompare(const char* a, const char* b);
int VoskAlias(const char* name, const char* target);
// One step: a target is not resolved again.
const char* VoskAliasResolve(const char* name);
// The keyboard key (0 to 511) for an SDL_Scancode, or -1.
int VoskScancodeKey(int scancode);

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
// "Device.axis[n]" or "Device axis n", after the aliases.
VoskAxisHandle* VoskAxisOpen(VoskWindow* window, const char* name);
int32_t VoskAxisRead(VoskAxisHandle* handle);
void VoskAxisClose(VoskAxisHandle* handle);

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
