// The Bike Setup screens: Bike Setup (screen 7), Suspension and Gearing
// (screen 8) and Advanced Stability Setup (screen 9). Their values are the
// bike-setup records (SettingsStore.setup); each change reaches the
// viewed bike at once when the local rider rides it.
#pragma once

#include <cstddef>

struct Bike;

// The bike a change is pushed into: the viewed slot's when its controller
// is the local rider, else null (only the setting changes then).
Bike* MenuSetupBike();

// Screen 8's text beside the slider at cursor 1 .. 16 for the model the
// "Bike" choice names ("0.450 kg/mm", "13.00 teeth"); 0 and no text for
// a slider without one or a bike text that names no model.
int SuspensionReadout(int cursor, char* text, size_t size);
