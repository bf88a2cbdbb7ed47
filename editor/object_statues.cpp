// Statues mode: moving and turning statues, deleting, duplicating, and
// spacing a run of them evenly.
#include "editor/object_tools.h"
#include "common/unit_math.h"
#include "editor/object_pick.h"

#include "editor/editor.h"

#include "terrain/terrain.h"
#include "track/object_grid.h"
#include "track/track_objects.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {


// Edits the statue list at the world point under the mouse. StatuePress stores the hit statue and
// the drag kind in Editor, and StatueDrag acts on that pair; duplicating and interpolating also
// start from the stored selection, while deleting looks under the cursor. Edits are refused on a
// locked terrain. A change of place or of the list's contents ends in Changed, which marks the
// terrain modified and rebuilds the object grid.
int Valid(int i) { return i >= 0 && i < Statues.count; }
int Locked() { return Editor.terrain->locked; }

void Changed()
{
    Editor.terrain->modified = 1;
    ObjectGridRebuild();
}

int SameName(const char* a, const char* b) { return a == b || (a && b && strcmp(a, b) == 0); }

} // namespace

int EditorSelectedStatue() { return Valid(Editor.selectedStatue) ? Editor.selectedStatue : -1; }

void StatuePress()
{
    ObjectCursor c = ObjectCursorNow();
    Editor.drag = 0;
    // Centres of the whole list are tried before handles, so a statue under another's handle can
    // still be grabbed.
    for (int i = 0; i < Statues.count; ++i)
        if (ObjectNear(StatueAt(i)->x, StatueAt(i)->z, c.w, c.r)) {
            Editor.selectedStatue = i;
            Editor.drag = 1;
            return;
        }
    for (int i = 0; i < Statues.count; ++i) {
        const Statue* s = StatueAt(i);
        float f[2];
        EditorForward(s->heading, f);
        if (ObjectNear(s->x + c.h * f[0], s->z + c.h * f[1], c.w, c.r)) {
            Editor.selectedStatue = i;
            Editor.drag = 2;
            return;
        }
    }
    Editor.selectedStatue = -1;
}

void StatueDrag()
{
    if (Locked() || !Valid(Editor.selectedStatue) || Editor.drag == 0)
        return;
    Statue* s = StatueAt(Editor.selectedStatue);
    ObjectCursor c = ObjectCursorNow();
    if (Editor.drag == 1) {
        s->x = c.w[0];
        s->z = c.w[1];
        s->y = 0;
        StatueSeat(s);
        Changed();
        return;
    }
    if (s->heading >= StatueFaceViewerHeading)
        return;
    // The angle lies within -pi to pi. Taking off two full turns keeps the direction and lands
    // between -5 pi and -3 pi, inside the band; one turn is not enough, since an angle of 1 would
    // give -5.28, above -2 pi.
    float a = EditorAngleTowards(s->x, s->z, c.w);
    // Upright statues stay in the band below -2 pi.
    s->heading = s->heading > -TwoPi ? a : a - 2 * TwoPi;
    StatueSeat(s);
    Editor.terrain->modified = 1;
}

void StatueDelete()
{
    if (Locked())
        return;
    ObjectCursor c = ObjectCursorNow();
    for (int i = FirstTrackStatue; i < Statues.count; ++i) {
        Statue* s = StatueAt(i);
        if (!ObjectNear(s->x, s->z, c.w, c.r))
            continue;
        // Freed ahead of the removal, which moves later entries over this slot.
        StatueFree(s);
        ObjectListRemove(&Statues, i);
        Changed();
        return;
    }
}

void StatueDuplicate()
{
    if (Locked() || !Valid(Editor.selectedStatue))
        return;
    // No more than a "statues" file gives back; what they draw is bounded
    // per frame instead.
    Statue from = *StatueAt(Editor.selectedStatue);
    // Counts the list with the copy in it, so reaching StatueFileMax exactly is allowed.
    if (ObjectRefused(Statues.count - FirstTrackStatue + 1, StatueFileMax, "Too many statues!", ""))
        return;
    // The copy names what the original names, loaded or not, so a save
    // writes both alike.
    ObjectCursor c = ObjectCursorNow();
    if (StatueCreate(c.w[0], from.heightOffset, c.w[1], from.heading, from.modelName, from.textureName,
                     from.shapeName) >= 0)
        Changed();
}

void StatueInterpolate()
{
    int sel = Editor.selectedStatue, last = Statues.count - 1;
    // At least one statue must lie between the ends: with 5 statues the selection can be 2 at
    // most.
    if (Locked() || sel < 0 || sel > Statues.count - 3)
        return;
    const Statue* first = StatueAt(sel);
    // Checks the whole run before moving anything, so a mismatch leaves the statues where they
    // were.
    for (int j = sel + 1; j <= last; ++j) {
        const Statue* s = StatueAt(j);
        if (!SameName(s->modelName, first->modelName) || !SameName(s->textureName, first->textureName)) {
            Editor.status = "Bad match for interpolate!";
            return;
        }
    }
    const Statue* end = StatueAt(last);
    for (int j = sel + 1; j < last; ++j) {
        Statue* s = StatueAt(j);
        // With sel = 2 and last = 6, statue 3 gets t = 0.25 and statue 5 gets 0.75; the ends stay
        // put.
        float t = (float)(j - sel) / (float)(last - sel);
        s->x = first->x + (end->x - first->x) * t;
        s->z = first->z + (end->z - first->z) * t;
        s->y = 0;
        StatueSeat(s);
    }
    Changed();
}
