// The object tools' dispatch by mode and their shared geometry.
#include "editor/object_tools.h"
#include "editor/object_pick.h"

#include "editor/editor.h"
#include "editor/editor_panel.h"
#include "editor/editor_tools.h"

#include "common/console.h"

#include <cmath>
#include <cstring>

namespace {

// Routes a press, a drag tick or a key to the tool of the current mode, and supplies the geometry
// those tools share. ObjectCursorNow gives them the mouse point and the pick distances,
// EditorForward and EditorAngleTowards convert between an angle and a direction, and ObjectRefused
// turns down an addition past a limit. A mode without an object tool falls through with no effect.
constexpr int KeyDelete = 127;
constexpr float HandleUnits = 4;
constexpr float DecalsWideRadius = 50;

} // namespace

ObjectCursor ObjectCursorNow()
{
    ObjectCursor c;
    EditorCursor(c.w);
    float m = EditorPickUnit();
    c.r = m / 2;
    c.h = HandleUnits * m;
    return c;
}

int ObjectRefused(int64_t wanted, int64_t bound, const char* text, const char* unit)
{
    if (wanted <= bound)
        return 0;
    // Repeats of one refusal print once, until another status text comes between. The pointer
    // itself is stored below, so text must outlive the call.
    if (!Editor.status || strcmp(Editor.status, text) != 0)
        ConsolePrintf("%s %lld%s at most", text, (long long)bound, unit);
    Editor.status = text;
    return 1;
}

void EditorForward(float a, float out[2])
{
    out[0] = -std::sin(a);
    out[1] = -std::cos(a);
}

// Undoes EditorForward, hence p - w: from (0, 0) towards (4, 0) it gives -pi/2, whose forward
// direction is (1, 0).
float EditorAngleTowards(float px, float pz, const float w[2]) { return std::atan2(px - w[0], pz - w[1]); }

void EditorObjectPress(int mode)
{
    if (mode == EditorTimingGate)
        GatePress();
    else if (mode == EditorBillboards)
        BillboardPress();
    else if (mode == EditorStatues)
        StatuePress();
    else if (mode == EditorDecals)
        DecalPick();
}

void EditorObjectDrag(int mode)
{
    if (mode == EditorTimingGate)
        GateDrag();
    else if (mode == EditorBillboards)
        BillboardPaint();
    else if (mode == EditorStatues)
        StatueDrag();
    else if (mode == EditorDecals)
        DecalDrag();
}

int EditorObjectKey(int key, int mode)
{
    int remove = key == KeyDelete || key == 'x';
    if (mode == EditorBillboards && remove)
        BillboardDelete();
    else if (mode == EditorStatues && remove)
        StatueDelete();
    else if (mode == EditorStatues && key == 'd')
        StatueDuplicate();
    else if (mode == EditorDecals && remove)
        DecalDelete(0);
    else if (mode == EditorDecals && key == 'X')
        DecalDelete(DecalsWideRadius);
    else if (mode == EditorDecals && key == 'd')
        DecalAdd(1);
    else
        return 0;
    // The key counts as the mode's even when the tool found nothing to act on.
    return 1;
}
