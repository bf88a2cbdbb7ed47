// Capturing a new key or axis for a binding from the Controls screen.
#include "ui/key_binding_capture.h"

#include "common/memory.h"
#include "common/program_values.h"
#include "platform/vosk_base.h"
#include "platform/vosk_window.h"
#include "settings/settings_store.h"
#include "ui/menu_state.h"

#include <cmath>
#include <cstdlib>

// Rebinds a control to the next key pressed or axis moved. Starting a capture opens the axes and
// sets MenuState.capture; the key and axis functions do nothing without it. Whichever gets usable
// input first fills the binding, and CaptureEnd closes the remaining handles and clears the watch.
KeyBindingWatchRecord KeyBindingWatch;

namespace {

// Past half-way from the centre: at rest the axis is not centred, moved it
// is taken.
constexpr int32_t CaptureRestLimit = 16384;
constexpr double CaptureTakeLimit = 0.5;
constexpr float CaptureRangeNear = 0.0625f;
constexpr float CaptureRangeFar = 0.9375f;

void CaptureEnd()
{
    MenuState.capture = nullptr;
    for (int i = 0; KeyBindingWatch.axes && i < KeyBindingWatch.count; ++i)
        VoskAxisClose(KeyBindingWatch.axes[i]);
    free(KeyBindingWatch.axes);
    KeyBindingWatch = {};
    if (DebugLevel)
        VoskLog("Done watching pots\n");
}

} // namespace

void KeyBindingCaptureStart(KeyBinding* binding)
{
    // A capture still running gives its handles back first.
    if (MenuState.capture)
        CaptureEnd();
    MenuState.capture = binding;
    KeyBindingWatch.names = VoskAxisNames(MainWindow);
    if (DebugLevel)
        VoskLog("Watching pots\n");
    int count = 0;
    while (KeyBindingWatch.names[count])
        ++count;
    KeyBindingWatch.count = count;
    // Without axes the capture still runs and waits for a key.
    if (count == 0)
        return;
    // Zeroed slots matter: an axis skipped below stays null and is passed over when reading.
    KeyBindingWatch.axes = (VoskAxisHandle**)MustCalloc((size_t)count, sizeof(VoskAxisHandle*));
    for (int i = 0; i < count; ++i) {
        const char* name = KeyBindingWatch.names[i];
        VoskAxisHandle* axis = VoskAxisOpen(MainWindow, name);
        // An axis resting at 20000 would read as 0.61 and be taken at once without being moved.
        if (axis && std::abs(VoskAxisRead(axis)) > CaptureRestLimit) {
            if (DebugLevel)
                VoskLog("\t%s Ignored (not centered)\n", name);
            VoskAxisClose(axis);
            continue;
        }
        KeyBindingWatch.axes[i] = axis;
        if (DebugLevel)
            VoskLog("\t%s %s\n", name, axis ? "Ok" : "Failed");
    }
}

void KeyBindingCaptureKey(VoskInputCode code)
{
    KeyBinding* binding = MenuState.capture;
    if (!binding || code == VoskCodeClose)
        return;
    // Leaves the old binding untouched, so this key cannot itself be bound here.
    if (code == MenuKeys.esc) {
        CaptureEnd();
        return;
    }
    const char* name = VoskKeyName(MainWindow, code);
    if (!name)
        return;
    binding->keyName = name;
    binding->keyCode = code;
    binding->axisName = nullptr;
    VoskAxisClose(binding->axis);
    binding->axis = nullptr;
    CaptureEnd();
}

void KeyBindingCaptureAxes()
{
    KeyBinding* binding = MenuState.capture;
    if (!binding || !KeyBindingWatch.axes)
        return;
    int best = -1;
    double bestValue = 0;
    for (int i = 0; i < KeyBindingWatch.count; ++i) {
        if (!KeyBindingWatch.axes[i])
            continue;
        // Scales by 1/32768: a reading of 24576 becomes 0.75.
        double v = std::ldexp((double)VoskAxisRead(KeyBindingWatch.axes[i]), -15);
        if (best < 0 || std::fabs(v) > std::fabs(bestValue)) {
            best = i;
            bestValue = v;
        }
    }
    // The axis furthest from centre wins, and exactly 0.5 is not enough.
    if (best < 0 || std::fabs(bestValue) <= CaptureTakeLimit)
        return;
    binding->keyName = nullptr;
    binding->keyCode = 0;
    binding->axisName = KeyBindingWatch.names[best];
    VoskAxisClose(binding->axis);
    binding->axis = KeyBindingWatch.axes[best];
    // The binding owns this handle now; left in the list, it would be closed by CaptureEnd.
    KeyBindingWatch.axes[best] = nullptr;
    // An axis moved to -0.7 gets the range -0.0625 to -0.9375, so low stays the end nearer the
    // centre.
    float sign = bestValue >= 0 ? 1.0f : -1.0f;
    binding->rangeLow = sign * CaptureRangeNear;
    binding->rangeHigh = sign * CaptureRangeFar;
    CaptureEnd();
}
