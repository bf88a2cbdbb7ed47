// Decals mode: picking, moving and turning ground decals, painting chains
// of copies, and deleting round the cursor.
#include "editor/object_tools.h"
#include "common/unit_math.h"
#include "editor/object_pick.h"

#include "editor/editor.h"
#include "editor/editor_panel.h"

#include "common/load_budget.h"
#include "terrain/decals.h"
#include "terrain/terrain.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// The values are compared with the index of the panel's orientation choice, so their order must
// match that list.
enum Orientation : int { OrientCopy, OrientRandom, OrientFlow, OrientFlow2, OrientUphill };

// Serves as a distance for moves and as an angle in radians for turns.
constexpr float DragThreshold = 0.001f;
constexpr float FlatGround = 1.0f / 1024;

Terrain* Ground() { return Editor.terrain; }
int Stored() { return Ground()->decals.data != nullptr; }
int Count() { return Ground()->decals.count; }
Decal* At(int i) { return (Decal*)DynArrayAt(&Ground()->decals, i); }
int Valid(int i) { return i >= 0 && i < Count(); }

struct Picture {
    const unsigned char* pixels;
    unsigned int texture;
};
Picture PictureOf(const Decal* d) { return {d->pixels, d->texture}; }
// Compares the pixel pointer and texture handle, not the image contents.
int SamePicture(const Decal* d, Picture p) { return d->pixels == p.pixels && d->texture == p.texture; }

// With "Hide different" only decals of the given picture take part; none
// when there is no picture to match.
int PassesFilter(const Decal* d, const Picture* selected)
{
    if (EditorPanel.hideDifferent.index != 1)
        return 1;
    return selected && SamePicture(d, *selected);
}

float Spacing() { return (float)EditorPanel.decalSpacing.value; }

// The C library's rand as the 15-bit source it is taken for.
float RandomAngle() { return (float)(rand() & 0x7fff) / 32767.0f * 2 * Pi - Pi; }

float UphillAngle(float x, float z)
{
    float n[3];
    TerrainNormal(Ground(), x, z, n);
    float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (!(length > 0))
        return RandomAngle();
    float nx = n[0] / length, nz = n[2] / length;
    // The test is on the squared horizontal part of the unit normal: below 1/1024 means a part
    // under 1/32, a slope of about 1.8 degrees. There the direction says little, so a random one
    // is taken.
    if (nx * nx + nz * nz < FlatGround)
        return RandomAngle();
    return std::atan2(nx, nz);
}

// Moves or turns a decal without changing its index in the list. It is taken out of the terrain
// while its fields still hold the old placement and put back with the new one; the sine and cosine
// must follow the angle. The arguments are values, so callers may pass the decal's own fields.
void Reenter(int i, float x, float z, float angle)
{
    DecalRemove(Ground(), i);
    Decal* d = At(i);
    d->x = x;
    d->z = z;
    d->angle = angle;
    d->sine = std::sin(angle);
    d->cosine = std::cos(angle);
    DecalInsert(Ground(), i);
}

// The list entry goes last, because the steps before it still read the decal through its index.
// Later decals then move down by one. DecalDelete rebuilds once after all its removals.
void Remove(int i)
{
    DecalRemove(Ground(), i);
    DecalRelease(Ground(), *At(i));
    free(At(i)->name);
    ObjectListRemove(&Ground()->decals, i);
}

} // namespace

// With "Hide different" on and no valid selection, no decal is shown, and so DecalPick can pick
// none.
int DecalShown(int i)
{
    if (!Stored() || !Valid(i))
        return 0;
    const Decal* selected = Valid(Editor.selectedDecal) ? At(Editor.selectedDecal) : nullptr;
    Picture p = selected ? PictureOf(selected) : Picture{};
    return PassesFilter(At(i), selected ? &p : nullptr);
}

// Sets what DecalDrag does while the press lasts: drag 1 moves the decal, 2 turns it, 0 paints a
// chain of copies. All centres are tried before the turning handles, so a centre wins over another
// decal's handle at the same place.
void DecalPick()
{
    if (!Stored())
        return;
    ObjectCursor c = ObjectCursorNow();
    Editor.drag = 0;
    for (int i = 0; i < Count(); ++i)
        if (DecalShown(i) && ObjectNear(At(i)->x, At(i)->z, c.w, c.r)) {
            Editor.selectedDecal = i;
            Editor.drag = 1;
            return;
        }
    for (int i = 0; i < Count(); ++i) {
        const Decal* d = At(i);
        float f[2];
        EditorForward(d->angle, f);
        if (DecalShown(i) && ObjectNear(d->x + c.h * f[0], d->z + c.h * f[1], c.w, c.r)) {
            Editor.selectedDecal = i;
            Editor.drag = 2;
            return;
        }
    }
    // Nothing was hit: a copy is placed at the cursor and drag stays 0, so holding the press goes
    // on painting from it.
    DecalAdd(0);
}

void DecalDrag()
{
    if (!Stored() || !Valid(Editor.selectedDecal))
        return;
    int i = Editor.selectedDecal;
    const Decal* d = At(i);
    ObjectCursor c = ObjectCursorNow();
    if (Editor.drag == 1) {
        // A resting cursor doesn't take the decal out and put it back on every tick.
        if (std::fabs(c.w[0] - d->x) >= DragThreshold || std::fabs(c.w[1] - d->z) >= DragThreshold)
            Reenter(i, c.w[0], c.w[1], d->angle);
        return;
    }
    if (Editor.drag == 2) {
        float a = EditorAngleTowards(d->x, d->z, c.w);
        if (std::fabs(a - d->angle) >= DragThreshold)
            Reenter(i, d->x, d->z, a);
        return;
    }
    // DecalAdd selects each copy it places, so the distance is measured from the newest link of
    // the chain.
    float step = Spacing() * d->size;
    float distance = std::hypot(c.w[0] - d->x, c.w[1] - d->z);
    // Here the cursor must be more than a step from both the centre and the point half a step
    // ahead of it, where the next link is joined.
    if (EditorPanel.orientation.index == OrientFlow2) {
        float f[2];
        EditorForward(d->angle, f);
        float px = d->x + step / 2 * f[0], pz = d->z + step / 2 * f[1];
        distance = std::fmin(distance, std::hypot(c.w[0] - px, c.w[1] - pz));
    }
    if (distance > step)
        DecalAdd(0);
}

// Copies the selected decal and selects the copy. With step 0 it goes to the cursor, otherwise one
// spacing from the selected decal towards the cursor. A refused limit leaves the list and the
// selection as they were.
void DecalAdd(int step)
{
    if (!Stored() || !Valid(Editor.selectedDecal))
        return;
    Decal copy = *At(Editor.selectedDecal);
    // No decal the track's reader would refuse.
    if (ObjectRefused(Count() + 1, DecalFileMax, "Too many decals!", "") ||
        ObjectRefused(DecalEdgesWithin(copy) ? 0 : INT64_MAX, (int64_t)DecalEdgeMax, "Decal too large!", " feet") ||
        ObjectRefused(LoadBudgetUsed(LoadBudgetDecalArea, LoadOwnerTrack) + DecalArea(copy),
                      LoadBudgetBound(LoadBudgetDecalArea, LoadOwnerTrack), "Too much decal area!",
                      " square feet"))
        return;
    ObjectCursor c = ObjectCursorNow();
    float spacing = Spacing() * copy.size;
    float dx = c.w[0] - copy.x, dz = c.w[1] - copy.z;
    float distance = std::hypot(dx, dz);
    // On the selected centre a step has no direction: nothing is added.
    if (step && !(distance > 0))
        return;
    // With the selected decal at (0, 0), a spacing of 5 and the cursor at (30, 40), a step lands
    // on (3, 4).
    float x = step ? copy.x + spacing * dx / distance : c.w[0];
    float z = step ? copy.z + spacing * dz / distance : c.w[1];
    float angle = copy.angle;
    switch (EditorPanel.orientation.index) {
    case OrientRandom:
        angle = RandomAngle();
        break;
    case OrientFlow:
        angle = EditorAngleTowards(copy.x, copy.z, c.w);
        break;
    // The copy is hinged to a point half a spacing ahead of the selected decal and turned from
    // there to the cursor. Facing +x at (0, 0) with spacing 4 and the cursor at (10, 0), the hinge
    // is (2, 0). A step puts the centre at 4; without one it is at 8, so that its front meets the
    // cursor.
    case OrientFlow2: {
        float h = spacing / 2, f[2];
        EditorForward(copy.angle, f);
        float px = copy.x + h * f[0], pz = copy.z + h * f[1];
        angle = EditorAngleTowards(px, pz, c.w);
        EditorForward(angle, f);
        x = step ? px + h * f[0] : c.w[0] - h * f[0];
        z = step ? pz + h * f[1] : c.w[1] - h * f[1];
        break;
    }
    case OrientUphill:
        // Takes the slope at the new place, so x and z must be settled first.
        angle = UphillAngle(x, z);
        break;
    default:
        break;
    }
    copy.x = x;
    copy.z = z;
    copy.angle = angle;
    DecalCharge(Ground(), copy, copy.name);
    // The decal must be in the list before DecalInsert, which takes its index.
    int i = DecalAppend(Ground(), copy, copy.name);
    Editor.selectedDecal = i;
    DecalInsert(Ground(), i);
}

// Removes the decals within radius of the cursor that pass the filter; 0 stands for the pick
// radius. The selection stays on the same decal if that survives.
void DecalDelete(float radius)
{
    if (!Stored())
        return;
    ObjectCursor c = ObjectCursorNow();
    if (radius == 0)
        radius = c.r;
    // The picture is kept by value because the selected decal may itself go in the loop, and the
    // filter must still match the rest against it.
    int had = Valid(Editor.selectedDecal);
    Picture before = had ? PictureOf(At(Editor.selectedDecal)) : Picture{};
    for (int i = 0; i < Count();) {
        const Decal* d = At(i);
        if (!PassesFilter(d, had ? &before : nullptr) || !ObjectNear(d->x, d->z, c.w, radius)) {
            ++i;
            continue;
        }
        // The next decal moves into index i, so i doesn't advance. A selection of 5 becomes 4 when
        // decal 3 goes.
        Remove(i);
        if (Editor.selectedDecal > i)
            Editor.selectedDecal--;
        else if (Editor.selectedDecal == i)
            Editor.selectedDecal = -1;
    }
    // If the selected decal went, the last one with the same picture takes over, else the last in
    // the list, so painting can go on. An empty list gives 0, which Valid turns down.
    if (!Valid(Editor.selectedDecal)) {
        int pick = Count() > 0 ? Count() - 1 : 0;
        for (int i = Count() - 1; had && i >= 0; --i)
            if (SamePicture(At(i), before)) {
                pick = i;
                break;
            }
        Editor.selectedDecal = pick;
    }
    DecalsRebuild(Ground());
}
