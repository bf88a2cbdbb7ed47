// Rebinding one control: the menu starts a capture, the tick loop ends it
// with the next named key press or the first axis pushed past half-way.
#pragma once

#include "platform/vosk_input.h"

struct KeyBinding;

// The axes watched while a capture runs: one handle per name of the
// window's axis list, null for an axis that failed to open or rested
// off-centre when the capture began. names is null when idle.
struct KeyBindingWatchRecord {
    const char* const* names;
    VoskAxisHandle** axes;  // null when the window has no axes
    int count;
};
extern KeyBindingWatchRecord KeyBindingWatch;

// MenuState.capture = binding, and the window's axes opened and checked.
void KeyBindingCaptureStart(KeyBinding* binding);
// A press while a capture runs: "esc" cancels, a named code becomes the
// binding, a code without a name is passed over. The close request is
// never taken.
void KeyBindingCaptureKey(VoskInputCode code);
// Once per tick: the watched axis furthest from its centre, when past
// half-way, becomes the binding with its direction's range.
void KeyBindingCaptureAxes();
