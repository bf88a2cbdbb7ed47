// The twelve key and axis bindings that feed the per-tick control channels,
// and the resolving of every binding's key or axis once the window is open.
#pragma once

struct KeyBinding;
struct VoskWindow;

// The channels the rows sum into each tick.
enum ControlChannelId {
    ChannelSteer,       // left positive
    ChannelThrottle,
    ChannelFrontBrake,
    ChannelRearBrake,
    ChannelShift,       // up positive
    ChannelClutch,
    ChannelSitDab,
    ChannelBackUp,
    ChannelLean,        // backward positive
    ControlChannelCount
};
// Summed anew every tick by the tick loop (app/tick_loop.cpp); the race
// and the cameras read it.
extern float ControlChannel[ControlChannelCount];

struct ControlMapEntry {
    KeyBinding* binding;  // null ends the table
    int channel;
    float sign;
    float value;  // 0 to 1
};
constexpr int ControlMapRows = 12;

// The constant table, end row included.
extern const ControlMapEntry ControlMap[ControlMapRows + 1];
// GameMain's working copy, whose values change.
extern ControlMapEntry ControlMapWorking[ControlMapRows + 1];

// A key name is looked up into the key code, otherwise an axis name opens
// the axis handle.
void KeyBindingResolve(VoskWindow* window, KeyBinding* binding);
// Copies the table into the working one and resolves every binding: the
// twelve rows' and the eight single-event ones.
void ControlMapResolve(VoskWindow* window);
