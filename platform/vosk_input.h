// The game's side of input: event codes, the event getters, key names and
// aliases, and device axes opened by name. How events come in is the
// platform's own (platform/vosk_window_record.h).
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

// An open analogue axis of a device.
struct VoskAxisHandle;
// "Device.axis[n]" or "Device axis n", after the aliases.
VoskAxisHandle* VoskAxisOpen(VoskWindow* window, const char* name);
int32_t VoskAxisRead(VoskAxisHandle* handle);
void VoskAxisClose(VoskAxisHandle* handle);
