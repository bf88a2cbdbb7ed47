// Hit tests and the input of the four record kinds. Callers pass a code
// only to the widget at the menu cursor or under the mouse.
#include "ui/widget_input.h"
#include "ui/menu_state.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

int Activates(VoskInputCode code) { return code == MenuKeys.enter || code == MenuKeys.keypadEnter || code == ' '; }

// The value and both bounds are narrowed to float before the comparison, so the result never lands
// a rounding error outside the float range. std::clamp needs minimum <= maximum.
float ClampFloat(double value, double minimum, double maximum)
{
    return std::clamp((float)value, (float)minimum, (float)maximum);
}

} // namespace

void RectClear(WidgetRect* rect) { *rect = {-1, -1, -1, -1}; }

int RectHasMouse(const WidgetRect* rect)
{
    return rect->x0 < MouseX && MouseX < rect->x1 && rect->y0 < MouseY && MouseY < rect->y1;
}

int ItemUnderMouse(const WidgetRect* const* list)
{
    for (int i = 0; list[i]; ++i)
        if (RectHasMouse(list[i]))
            return i;
    return -1;
}

int MenuButtonPressed(const MenuButton* button, VoskInputCode code)
{
    return Activates(code) || (code == MenuKeys.cursorLeft && RectHasMouse(&button->rect));
}

void MenuChoiceInput(MenuChoice* choice, VoskInputCode code)
{
    // A click can only advance; going back takes the left key.
    if (Activates(code) || code == MenuKeys.right || (code == MenuKeys.cursorLeft && RectHasMouse(&choice->rect)))
        choice->index++;
    else if (code == MenuKeys.left)
        choice->index--;
    // Stepping past either end wraps: with count 3, right from 2 gives 0 and left from 0 gives 2.
    // This also runs for codes that matched nothing, so an index at or beyond count returns to 0.
    if (choice->index < 0)
        choice->index = choice->count - 1;
    if (choice->index >= choice->count)
        choice->index = 0;
}

void MenuSliderInput(MenuSlider* slider, VoskInputCode code)
{
    double v;
    if (code == MenuKeys.left) {
        v = slider->value - slider->step;
    } else if (code == MenuKeys.right) {
        v = slider->value + slider->step;
    } else if ((code == MenuKeys.cursorLeft || code == MenuCodeDrag) && RectHasMouse(&slider->rect) &&
               slider->barStart - 15 <= MouseX && MouseX <= slider->barEnd + 15 && slider->barEnd > slider->barStart &&
               slider->step > 0) {
        double t = (double)(MouseX - slider->barStart) / (double)(slider->barEnd - slider->barStart);
        // Snaps to the nearest step counted from minimum. With range 0 to 10, step 0.5 and a bar
        // from 100 to 300, the mouse at 147 gives t = 0.235, 4.7 steps, rounded to 5, so 2.5.
        v = std::floor(t * (slider->maximum - slider->minimum) / slider->step + 0.5) * slider->step + slider->minimum;
    } else {
        return;
    }
    // Arrow steps and the slack can overshoot the range; this pulls them back.
    slider->value = ClampFloat(v, slider->minimum, slider->maximum);
}

void MenuTextFieldInput(MenuTextField* field, VoskInputCode code)
{
    char* text = field->buffer;
    int length = (int)strlen(text);
    if (code == MenuKeys.left) {
        field->cursor = std::clamp(field->cursor - 1, 0, length);
    } else if (code == MenuKeys.right) {
        field->cursor = std::clamp(field->cursor + 1, 0, length);
    } else if (code == 8) {
        if (field->cursor > 0 && field->cursor <= length) {
            field->cursor--;
            // The count includes the terminator, so the shortened text stays ended.
            memmove(text + field->cursor, text + field->cursor + 1, (size_t)(length - field->cursor));
        }
    } else if (code == 127) {
        if (field->cursor >= 0 && field->cursor < length)
            memmove(text + field->cursor, text + field->cursor + 1, (size_t)(length - field->cursor));
    } else if ((code >= 32 && code <= 126) || code == 9) {
        int at = field->cursor, maximum = field->maximum;
        // The buffer must hold maximum + 1 bytes: characters use 0 to maximum - 1.
        if (at < 0 || at >= maximum)
            return;
        // A cursor left past a shorter text appends, keeping the zeros after it.
        at = std::min(at, length);
        if (field->insert == 1) {
            // The last byte before the terminator falls off.
            memmove(text + at + 1, text + at, (size_t)(maximum - 1 - at));
            text[maximum] = 0;
        }
        text[at] = (char)code;
        field->cursor = at + 1;
    }
}
