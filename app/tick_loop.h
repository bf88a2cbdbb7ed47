// The fixed-step tick loop: input events spread over the ticks by their
// stamps, the bound keys and axes summed into the control channels, and the
// channels applied to the viewed rider's bike.
#pragma once

#include "game/control_map.h"
#include "platform/vosk_input.h"

#include <cstdint>

struct Bike;

// Follows the left mouse button.
extern int MouseButtonHeld;
struct StickyDabRecord {
    int latched;     // 0 or 1
    float previous;  // the sit/dab sum of the previous tick
};
extern StickyDabRecord StickyDabState;

// Where the events come from; tests put their own queue in.
struct TickEventSourceRecord {
    int (*get)(VoskInputCode* code, int* pressed);
    int (*getBefore)(VoskInputCode* code, int* pressed, int seconds, int microseconds);
};
extern TickEventSourceRecord TickEvents;

// An axis reading (full scale 32768) mapped through the binding's range to
// 0..1. Equal ends give a step: 0 before the end, 1 from it on.
float ControlAxisValue(int32_t raw, float low, float high);

// One event through the key rows and the game's keys.
void TickEventHandle(VoskInputCode code, int pressed);
// The channels of this tick from the working rows.
void ControlChannelsSum();
// The channels onto a locally driven bike.
void TickDriveLocal(Bike* bike);

// Runs ticks while SimTime is below TargetTime; now is the frame's stamp.
void TickLoop(double now);
