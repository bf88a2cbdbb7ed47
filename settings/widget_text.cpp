// Setting widgets from the texts of "@config" and setup files, and writing
// them back as those texts.
#include "settings/widget.h"

#include "common/data_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

// Turns choice, slider and text field records into "key=value" lines and sets them from such
// values. A choice travels as its option's text, not its index, so it survives a reordered list.
// The setters change only the value, index or buffer.
const char* MenuChoiceText(const MenuChoice* choice)
{
    if (choice->index < 0 || choice->index >= choice->count || !choice->options[choice->index])
        return "";
    return choice->options[choice->index];
}

int MenuChoiceSetByName(MenuChoice* choice, const char* text)
{
    // The first equal option wins; null options are passed over.
    for (int i = 0; i < choice->count; ++i)
        if (choice->options[i] && strcmp(choice->options[i], text) == 0) {
            choice->index = i;
            return 1;
        }
    return 0;
}

int MenuSliderSetFromString(MenuSlider* slider, const char* text)
{
    float number;
    if (sscanf(text, "%f", &number) != 1 || std::isnan(number))
        return 0;
    // The limits are narrowed to float too, so the clamp compares like with like.
    float low = (float)slider->minimum, high = (float)slider->maximum;
    slider->value = std::clamp(number, low, high);
    return 1;
}

int MenuTextFieldSetString(MenuTextField* field, const char* text)
{
    size_t length = strnlen(text, (size_t)field->maximum);
    memcpy(field->buffer, text, length);
    // Clears through index maximum: with maximum 8 and "abc", six bytes from index 3 to 8.
    memset(field->buffer + length, 0, (size_t)field->maximum - length + 1);
    return 1;
}

void MenuChoiceWrite(DataFile* file, const char* key, const MenuChoice* choice)
{
    DataFilePrintf(file, "%s=%s\n", key, MenuChoiceText(choice));
}

void MenuSliderWrite(DataFile* file, const char* key, const MenuSlider* slider)
{
    DataFilePrintf(file, "%s=%f\n", key, slider->value);
}

void MenuTextFieldWrite(DataFile* file, const char* key, const MenuTextField* field)
{
    DataFilePrintf(file, "%s=%s\n", key, field->buffer);
}
