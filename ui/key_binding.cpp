// Reading a key binding from its "@config" text.
#include "settings/settings_store.h"

#include "common/strings.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

int KeyBindingParse(KeyBinding* binding, const char* text)
{
    while (isspace((unsigned char)*text))
        ++text;
    float low = 0, high = 0;
    const char* close = strchr(text, ')');
    int axis = text[0] == '(' && close && sscanf(text, "(%f,%f)", &low, &high) == 2;
    // A NaN range is no number: the binding stays as it was rather than
    // feeding NaN into a control channel.
    if (axis && (std::isnan(low) || std::isnan(high)))
        return 1;
    binding->keyName = nullptr;
    binding->keyCode = 0;
    binding->axisName = nullptr;
    binding->axis = nullptr;
    binding->rangeLow = 0;
    binding->rangeHigh = 1.0f;
    if (axis) {
        binding->rangeLow = low;
        binding->rangeHigh = high;
        binding->axisName = InternString(close + 1);
    } else {
        binding->keyName = InternString(strncmp(text, "(k)", 3) == 0 ? text + 3 : text);
    }
    return 1;
}
