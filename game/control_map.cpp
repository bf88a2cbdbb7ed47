// The control map: which binding feeds which control channel with what
// sign, and the bindings resolved to keys and axes once the window opens.
#include "game/control_map.h"

#include "platform/vosk_input.h"
#include "settings/settings_store.h"

#include <initializer_list>

// Ties the player's bindings to the control channels and finds the key code or axis behind each
// one. The constant table gives each row its binding, channel and sign; resolving copies it into
// the working table and writes the codes and handles through the pointers into the settings store.
// Both tables therefore share the same bindings, and resolving needs an open window.
float ControlChannel[ControlChannelCount];

namespace {

KeyBinding* Bound(KeyBindingId id)
{
    return &SettingsStore.bindings[id];
}

} // namespace

// Opposite rows share a channel, so left and right both held at 1 sum to 0.
const ControlMapEntry ControlMap[ControlMapRows + 1] = {
    {&SettingsStore.bindings[BindLeft], ChannelSteer, +1.0f, 0.0f},
    {&SettingsStore.bindings[BindRight], ChannelSteer, -1.0f, 0.0f},
    {&SettingsStore.bindings[BindThrottle], ChannelThrottle, +1.0f, 0.0f},
    {&SettingsStore.bindings[BindFrontBrake], ChannelFrontBrake, +1.0f, 0.0f},
    {&SettingsStore.bindings[BindRearBrake], ChannelRearBrake, +1.0f, 0.0f},
    {&SettingsStore.bindings[BindUpshift], ChannelShift, +1.0f, 0.0f},
    {&SettingsStore.bindings[BindDownshift], ChannelShift, -1.0f, 0.0f},
    {&SettingsStore.bindings[BindClutch], ChannelClutch, +1.0f, 0.0f},
    {&SettingsStore.bindings[BindDab], ChannelSitDab, +1.0f, 0.0f},
    {&SettingsStore.bindings[BindBackUp], ChannelBackUp, +1.0f, 0.0f},
    {&SettingsStore.bindings[BindLeanForward], ChannelLean, -1.0f, 0.0f},
    {&SettingsStore.bindings[BindLeanBackward], ChannelLean, +1.0f, 0.0f},
    {nullptr, 0, 0.0f, 0.0f},
};
ControlMapEntry ControlMapWorking[ControlMapRows + 1];

// A key name wins when both names are set; with neither, the binding is left as it was.
void KeyBindingResolve(VoskWindow* window, KeyBinding* binding)
{
    if (binding->keyName)
        VoskKeyLookup(window, &binding->keyCode, binding->keyName);
    else if (binding->axisName)
        binding->axis = VoskAxisOpen(window, binding->axisName);
}

void ControlMapResolve(VoskWindow* window)
{
    // Runs through the end row as well, so the working table also ends in a null binding.
    for (int row = 0; row <= ControlMapRows; ++row) {
        ControlMapWorking[row] = ControlMap[row];
        if (ControlMapWorking[row].binding)
            KeyBindingResolve(window, ControlMapWorking[row].binding);
    }
    // These feed no channel and so have no row; they are resolved directly in the store.
    for (KeyBindingId single : {BindPause, BindStep, BindRewind, BindSkip, BindNextBike, BindPreviousBike, BindChat,
                                BindScreenshot})
        KeyBindingResolve(window, Bound(single));
}
