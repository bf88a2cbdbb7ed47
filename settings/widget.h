// The widget toolkit's record kinds and their setting from text: each
// record is both the widget and the setting it edits. Drawing stores each
// widget's rectangle; between frames the input functions (ui/widget_input.h)
// test key codes and the mouse against those rectangles.
#pragma once

#include "platform/vosk_input.h"

#include <cstdint>

// Window pixels, y down, so y0 is the top. All -1: not on screen.
struct WidgetRect {
    int32_t x0, y0, x1, y1;
};

struct MenuButton {
    const char* label;
    WidgetRect rect;
};

struct MenuChoice {
    const char* label;
    const char* const* options;
    int32_t count;
    int32_t index;  // the chosen option
    WidgetRect rect;
};

struct MenuSlider {
    const char* label;
    double value;
    double step;
    double minimum;
    double maximum;
    WidgetRect rect;
    int32_t barStart;  // pixels, set while drawn
    int32_t barEnd;
};

// The buffer holds maximum + 1 bytes: a zero at index maximum and zeros
// everywhere after the text.
struct MenuTextField {
    const char* label;
    int32_t maximum;
    char* buffer;
    int32_t cursor;  // byte index
    int32_t insert;  // 1 inserts, anything else overwrites
    WidgetRect rect;
};

// The pseudo-code for a mouse move while the button is held.
constexpr VoskInputCode MenuCodeDrag = 16;

// The chosen option's text, "" when the index names none.
const char* MenuChoiceText(const MenuChoice* choice);

// 1 when the text is taken, 0 when it leaves the record as it was.
int MenuChoiceSetByName(MenuChoice* choice, const char* text);
// One single-precision number limited to the range; a NaN is no number.
int MenuSliderSetFromString(MenuSlider* slider, const char* text);
// Always 1; the cursor stays.
int MenuTextFieldSetString(MenuTextField* field, const char* text);

// The record's "key=value" line of a settings file, as the setters above
// read it back.
struct DataFile;
void MenuChoiceWrite(DataFile* file, const char* key, const MenuChoice* choice);
void MenuSliderWrite(DataFile* file, const char* key, const MenuSlider* slider);
void MenuTextFieldWrite(DataFile* file, const char* key, const MenuTextField* field);
