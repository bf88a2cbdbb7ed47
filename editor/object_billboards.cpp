// Billboards mode: cycling through the billboards under the cursor,
// copying the selected one, painting trails of copies, deleting.
#include "editor/object_tools.h"
#include "editor/object_pick.h"

#include "editor/editor.h"
#include "editor/editor_panel.h"

#include "track/track_files.h"
#include "track/track_objects.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

int Valid(int i) { return i >= 0 && i < Billboards.count; }

// The first billboard within radius of w, searching on from the one after
// the selection and round the list; -1 for none.
int BillboardSearch(const float w[2], float radius)
{
    int count = Billboards.count;
    if (count <= 0)
        return -1;
    int start = (std::clamp(Editor.selectedBillboard, 0, count - 1) + 1) % count;
    for (int k = 0; k < count; ++k) {
        int i = (start + k) % count;
        const Billboard* b = BillboardAt(i);
        if (ObjectNear(b->x, b->z, w, radius))
            return i;
    }
    return -1;
}

// A copy of the selected billboard at w, with its tint; the last placed.
void BillboardCopyAt(const float w[2])
{
    // No more than a "billboards" file gives back.
    if (ObjectRefused(Billboards.count - FirstTrackBillboard + 1, TrackRecordsMax, "Too many billboards!", ""))
        return;
    Billboard from = *BillboardAt(Editor.selectedBillboard);
    int i = BillboardCreate(w[0], from.heightOffset, w[1], from.size, from.size2, from.textureName);
    memcpy(BillboardAt(i)->tint, from.tint, 3);
    Editor.lastBillboard = i;
}

} // namespace

void BillboardPress()
{
    ObjectCursor c = ObjectCursorNow();
    int i = BillboardSearch(c.w, c.r);
    if (i >= 0) {
        Editor.selectedBillboard = i;
        Editor.lastBillboard = -1;
        EditorPanel.height.value = BillboardAt(i)->heightOffset;
    } else if (Valid(Editor.selectedBillboard)) {
        BillboardCopyAt(c.w);
    }
}

void BillboardPaint()
{
    if (!Valid(Editor.selectedBillboard) || !Valid(Editor.lastBillboard))
        return;
    const Billboard* last = BillboardAt(Editor.lastBillboard);
    float s = last->size * last->size2 * (float)EditorPanel.billboardSpacing.value;
    // Sizes of 0 would place a copy on every tick.
    if (!(s > 0))
        return;
    ObjectCursor c = ObjectCursorNow();
    if (ObjectNear(last->x, last->z, c.w, s) || BillboardSearch(c.w, s) >= 0)
        return;
    BillboardCopyAt(c.w);
}

void BillboardDelete()
{
    ObjectCursor c = ObjectCursorNow();
    int i = BillboardSearch(c.w, c.r);
    if (i < 0 || i < FirstTrackBillboard)
        return;
    ObjectListRemove(&Billboards, i);
}

void BillboardReseat()
{
    if (!Valid(Editor.selectedBillboard))
        return;
    Billboard* b = BillboardAt(Editor.selectedBillboard);
    b->heightOffset = (float)EditorPanel.height.value;
    b->y = EditorHeightAt(Editor.terrain, b->x, b->z) + b->heightOffset;
}

const char* BillboardTextureText()
{
    const char* name = Valid(Editor.selectedBillboard) ? BillboardAt(Editor.selectedBillboard)->textureName : nullptr;
    return name ? name : "[none]";
}
