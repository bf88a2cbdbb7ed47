// The editor view's input events: the mouse buttons, the panel hand-over
// and the key commands.
#include "editor/editor.h"

#include "editor/editor_panel.h"
#include "editor/editor_tools.h"
#include "editor/gradient.h"
#include "editor/object_tools.h"
#include "editor/pov_export.h"

#include "terrain/terrain.h"
#include "ui/menu_state.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int KeyTab = 9;
constexpr int KeyBackspace = 8;
// '1' .. '9' select these modes.
constexpr int DigitModes[9] = {EditorSmooth,           EditorSnap,         EditorGradientLinearPaint,
                               EditorGradientLinearAdd, EditorGradientRadialPaint, EditorGradientRadialAdd,
                               EditorGradientPlacement, EditorGradientEdit, EditorTimingGate};

// Static storage keeps the text valid after EditorKey returns, while the status line still shows
// it.
char PressedText[32];

int StrokeMode(int mode) { return mode >= EditorRaise && mode <= EditorSnap; }

int LeftButton(int pressed)
{
    if (!pressed) {
        // Exactly 1 means the press began on the view. This checkpoint stores the finished stroke
        // as the newest undo level.
        if (Editor.press == 1 && StrokeMode(Editor.mode))
            EditorCheckpoint();
        if (Editor.press == 1 && Editor.mode == EditorGradientPlacement)
            GradientPlacementRelease();
        Editor.press = 0;
        return 1;
    }
    Editor.ticks = 0;
    if (EditorHover >= 0) {
        // The widget number is packed in beside the flag, so a held press remembers which widget
        // it began on.
        Editor.press = EditorPressWidget | EditorHover;
        EditorWidgetAction(MenuKeys.cursorLeft);
        return 0;
    }
    Editor.press = 1;
    if (Editor.mode == EditorSmudge)
        EditorCursor(Editor.smudgeAnchor);
    // Unsaved height changes made before the stroke get their own undo level here, and the stroke
    // base becomes the present heights. With nothing changed, the call only resets the status.
    if (StrokeMode(Editor.mode))
        EditorCheckpoint();
    if (Editor.mode == EditorGradientPlacement)
        GradientPlacementPress();
    else if (Editor.mode == EditorGradientEdit)
        GradientEditPress();
    EditorObjectPress(Editor.mode);
    return 1;
}

// The view step: a quarter of the shown height.
float ViewStep() { return 0.25f * Editor.terrain->extent / (float)std::exp2(EditorPanel.zoom.value); }

int CommandKey(int key, int pressed)
{
    MenuSlider& zoom = EditorPanel.zoom;
    MenuSlider& strength = EditorPanel.strength;
    // The arrows act on the press alone. Their release falls through the later tests and ends at
    // EditorObjectKey, whose refusal gives the 0 result.
    if (pressed && (VoskInputCode)key == MenuKeys.left)
        Editor.viewCentre[0] -= ViewStep();
    else if (pressed && (VoskInputCode)key == MenuKeys.right)
        Editor.viewCentre[0] += ViewStep();
    else if (pressed && (VoskInputCode)key == MenuKeys.up)
        Editor.viewCentre[1] -= ViewStep();
    else if (pressed && (VoskInputCode)key == MenuKeys.down)
        Editor.viewCentre[1] += ViewStep();
    else if (key == '=')
        zoom.value += 0.5;
    else if (key == '-')
        zoom.value = std::max(zoom.value - 0.5, zoom.minimum);
    else if (key == ']')
        strength.value = std::min(strength.value + strength.step, strength.maximum);
    else if (key == '[')
        strength.value = std::max(strength.value - strength.step, strength.minimum);
    else if (key == 'i' && Editor.mode == EditorStatues)
        StatueInterpolate();
    else if (key == 'i')
        ;  // swallowed in every other mode
    else if (key == 's')
        EditorSave();
    else if (key == 'p')
        Editor.status = PovExport() ? "Pov!" : "Pov failed!";
    else if (key == 'u')
        EditorCheckpoint();
    else if (key == KeyBackspace)
        EditorUndo();
    else if (key == 'f')
        GradientFlatten();
    else if (key >= '1' && key <= '9')
        EditorModeSet(DigitModes[key - '1']);
    else if (!EditorObjectKey(key, Editor.mode))
        return 0;
    return 1;
}

} // namespace

int EditorKey(int key, int pressed)
{
    if (key == KeyTab)
        return 0;
    if (!Editor.terrain)
        return 0;
    // Written before the dispatch, so a command that sets its own status, such as "Saved!",
    // replaces this text.
    if (pressed && key >= 0 && key <= 255) {
        if (key >= 32 && key <= 126)
            snprintf(PressedText, sizeof PressedText, "Pressed 0x%02x ('%c')", key, key);
        else
            snprintf(PressedText, sizeof PressedText, "Pressed 0x%02x", key);
        Editor.status = PressedText;
    }
    EditorHoverRefresh();
    if ((VoskInputCode)key == MenuKeys.cursorLeft)
        return LeftButton(pressed);
    // Tested before the hover, so a pan can also start over a widget.
    if ((VoskInputCode)key == MenuKeys.cursorRight) {
        Editor.rightHeld = pressed;
        if (pressed) {
            Editor.panAnchor[0] = (float)MouseX;
            Editor.panAnchor[1] = (float)MouseY;
        }
        return 1;
    }
    // Over a widget the remaining keys belong to it: arrows do not move the view there, and
    // releases are swallowed.
    if (EditorHover >= 0) {
        if (pressed)
            EditorWidgetAction((VoskInputCode)key);
        return 1;
    }
    return CommandKey(key, pressed);
}
