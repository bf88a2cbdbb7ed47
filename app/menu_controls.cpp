// Customize Controls (screen 10): the twenty bindings, each row showing
// what it is bound to; activating a row captures its next key or axis.
#include "app/menu_controls.h"
#include "app/menu_driver.h"
#include "app/menu_screens.h"
#include "media/overlay.h"
#include "settings/settings_store.h"
#include "ui/key_binding_capture.h"
#include "ui/widget_input.h"

#include <GL/gl.h>

#include <cstdio>

namespace {

// Shows the control bindings as rows of label and value and starts the capture of a new key or
// axis for the row picked. Drawing stores each row's rectangle in the binding itself, and the hit
// list points at those rectangles, so the mouse test in MenuCustomizeControls works on the rows as
// last drawn. The binding under capture is shared through MenuState.capture, which makes its row
// show a prompt until the capture ends.
MenuButton ControlsBack = {"Back to Main Menu", {}};

constexpr float RowsGap = 1.875f;  // from "Back to Main Menu" to the first row
constexpr float RowShare = 0.25f;

constexpr auto& Bound = SettingsStore.bindings;

} // namespace

// Back button first, then the bindings in index order: cursor n is Bound[n - 1], with n at most
// 20.
const WidgetRect* const ControlsMenuHits[] = {
    &ControlsBack.rect,     &Bound[0].rect,  &Bound[1].rect,  &Bound[2].rect,  &Bound[3].rect,  &Bound[4].rect,
    &Bound[5].rect,         &Bound[6].rect,  &Bound[7].rect,  &Bound[8].rect,  &Bound[9].rect,  &Bound[10].rect,
    &Bound[11].rect,        &Bound[12].rect, &Bound[13].rect, &Bound[14].rect, &Bound[15].rect, &Bound[16].rect,
    &Bound[17].rect,        &Bound[18].rect, &Bound[19].rect, nullptr,
};

void KeyBindingValueText(const KeyBinding* binding, char* text, size_t room)
{
    // The capture test comes first so that the prompt hides the old binding. A key name wins over
    // an axis name when both are set.
    if (binding == MenuState.capture)
        snprintf(text, room, "<<PRESS A KEY>>");
    else if (binding->keyName)
        snprintf(text, room, "%.1023s", binding->keyName);
    else if (binding->axisName)
        snprintf(text, room, "%.1000s %s", binding->axisName, binding->rangeHigh < 0 ? "(Negative)" : "(Positive)");
    else
        snprintf(text, room, "None");
}

void DrawKeyBindingRow(KeyBinding* binding, int selected, OverlayPair pos, OverlayPair scale, float width, float align,
                       float share)
{
    // Room for the longest text: a key name is cut at 1023 characters, and an axis name at 1000
    // before a space and the ten characters of its direction.
    char value[1040];
    KeyBindingValueText(binding, value, sizeof value);
    // Covers the full width, so the mouse hits the row on its label as well as on its value.
    binding->rect = WidgetRectAt(pos, scale, width);
    DrawLabelBox(binding->label, WidgetColours::LabelText, WidgetColours::LabelBox, width * share - WidgetBorder,
                 align);
    glPushMatrix();
    // At a share of 0.25 the value box starts one border past a quarter of the width and ends at
    // the full width. The label box stops one border short of that quarter, leaving a gap of two
    // borders.
    glTranslatef(width * share + WidgetBorder, 0, 0);
    DrawLabelBox(value, selected ? WidgetColours::SelectedText : WidgetColours::ItemText,
                 selected ? WidgetColours::SelectedBox : WidgetColours::ItemBox, (1 - share) * width - WidgetBorder,
                 align);
    glPopMatrix();
}

void DrawCustomizeControlsMenu()
{
    DrawMenuBackdrop();
    OverlayPair pos, scale;
    OverlayBegin(MenuLayout::FrameRows, 0, -MenuLayout::FrameTop, &pos, &scale);
    MenuTitleDraw("Customize Controls");
    OverlayTranslate(&pos, 0, -2);
    MenuItemDraw(&ControlsBack, MenuState.cursor == 0, pos, scale, MenuLayout::ButtonWidth, 0);
    OverlayTranslate(&pos, 0, -RowsGap);
    for (int i = 0; i < KeyBindingCount; ++i) {
        DrawKeyBindingRow(&Bound[i], MenuState.cursor == i + 1, pos, scale, MenuLayout::FullWidth, 0, RowShare);
        OverlayTranslate(&pos, 0, -MenuLayout::ItemStep);
    }
    OverlayEnd();
}

void MenuCustomizeControls(VoskInputCode code)
{
    MenuCursorStep(code, ControlsMenuHits);
    if (MenuState.cursor == 0) {
        if (MenuButtonPressed(&ControlsBack, code))
            MenuOpen(MenuMainScreen);
        return;
    }
    // Not space: space is a key a control may be bound to.
    KeyBinding* binding = &Bound[MenuState.cursor - 1];
    // The keyboard acts on the cursor's row wherever the mouse is; a click counts only with the
    // pointer on that row, so clicking elsewhere starts no capture.
    if (code == MenuKeys.enter || code == MenuKeys.keypadEnter ||
        (code == MenuKeys.cursorLeft && RectHasMouse(&binding->rect)))
        KeyBindingCaptureStart(binding);
}
