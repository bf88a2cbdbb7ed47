// The Customize Controls screen's binding rows, which the screen draws and
// the tests read.
#pragma once

#include "media/overlay_frame.h"

#include <cstddef>

struct KeyBinding;

// "<<PRESS A KEY>>" while the binding is captured, else its key name, its
// axis name with "(Negative)" or "(Positive)", or "None".
void KeyBindingValueText(const KeyBinding* binding, char* text, size_t room);
// The label taking share of the width, then the value text; stores the
// row's rectangle.
void DrawKeyBindingRow(KeyBinding* binding, int selected, OverlayPair pos, OverlayPair scale, float width, float align,
                       float share);
