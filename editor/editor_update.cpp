// The editor view's tick: hover, pan, a held widget, the held tool.
#include "editor/editor.h"

#include "editor/editor_panel.h"
#include "editor/editor_tools.h"
#include "editor/gradient.h"
#include "editor/object_tools.h"

#include "settings/widget.h"
#include "ui/menu_state.h"
#include "ui/widget_input.h"

namespace {

// Brushes and painting act 4 times a second, Snap 8.
constexpr int BrushTicks = 32;
constexpr int SnapTicks = 16;

} // namespace

// The hit test runs only when the mouse has moved since the last call, so EditorHover keeps its
// value while the mouse rests.
void EditorHoverRefresh()
{
    if (MouseX == EditorHoverX && MouseY == EditorHoverY)
        return;
    EditorHoverX = MouseX;
    EditorHoverY = MouseY;
    EditorHover = ItemUnderMouse(EditorPanelHitList());
}

void EditorUpdate()
{
    if (!Editor.terrain)
        return;
    EditorHoverRefresh();
    // The anchor follows the mouse, so each tick pans by the movement since the last one. At 2
    // world units per pixel, a mouse 10 pixels further right moves the centre by -20, and the
    // ground stays under the cursor.
    if (Editor.rightHeld) {
        float k = EditorPixelSize();
        Editor.viewCentre[0] += (Editor.panAnchor[0] - (float)MouseX) * k;
        Editor.viewCentre[1] += (Editor.panAnchor[1] - (float)MouseY) * k;
        Editor.panAnchor[0] = (float)MouseX;
        Editor.panAnchor[1] = (float)MouseY;
    }
    if (Editor.press == 0)
        return;
    // The other bits of the press name the widget. It gets drags only while the mouse is over it,
    // and the return keeps the held tool from acting as well.
    if (Editor.press & EditorPressWidget) {
        if ((Editor.press & ~EditorPressWidget) == EditorHover)
            EditorWidgetAction(MenuCodeDrag);
        return;
    }
    int mode = Editor.mode;
    // The old count is tested, so a count of 0 acts at once and a brush acts again at 32.
    int t = Editor.ticks++;
    float c[2];
    EditorCursor(c);
    if (mode == EditorSnap) {
        if (t % SnapTicks == 0)
            EditorSnapApply(c);
    } else if (mode <= EditorGradientRadialAdd) {
        if (t % BrushTicks == 0)
            EditorBrushApply(c);
    } else if (mode == EditorTilemapEdit) {
        if (t % BrushTicks == 0)
            EditorTilePaint(c);
    } else if (mode == EditorGradientPlacement) {
        GradientPlacementDrag(c);
    } else if (mode == EditorGradientEdit) {
        GradientEditDrag(c);
    } else {
        EditorObjectDrag(mode);
    }
}
