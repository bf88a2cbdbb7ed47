// The object modes' overlays.
#include "editor/object_draw.h"

#include "common/unit_math.h"
#include "editor/editor.h"
#include "editor/editor_panel.h"
#include "editor/object_tools.h"

#include "media/font.h"
#include "terrain/decals.h"
#include "terrain/terrain.h"
#include "track/timing_gates.h"
#include "track/track_objects.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>

namespace {

// Draws flat markers at height 0 for the gates, billboards, statues or decals of the current mode.
// EditorDrawObjectOverlay reads the pick unit once and hands it to one marker function, which
// walks its list and sizes the rings and arrows by that unit, so they match the radius a press is
// tested with. The selection is read from Editor and not changed here. Two-tone shapes go down
// wide first and narrow second, which leaves a contrasting rim.
constexpr int RingSteps = 64;
constexpr float DecalMarkerReach = 100;
constexpr float GateNumberScale = 25;
// In pick units, and tied to picking: ObjectCursorNow uses half a unit as the pick radius and
// HandleUnits, also 4, for the rotate handle. Change one side alone and a press no longer finds
// the drawn far ring.
constexpr float MarkerRadius = 0.5f, MarkerLength = 4;
constexpr float OutlineWidth = 0.375f, InnerWidth = 0.25f;
constexpr float RadiansToDegrees = 180 / Pi;

struct Colour {
    float r, g, b;
};
constexpr Colour Black = {0, 0, 0}, White = {1, 1, 1}, Grey = {0.5f, 0.5f, 0.5f};

void Use(Colour c) { glColor4f(c.r, c.g, c.b, 1); }
Colour Outline(int selected) { return selected ? Black : Grey; }
Colour Inner(int selected) { return selected ? White : Black; }

// With m = 8 the outline spans radii 2.5 to 5.5 and the inner ring 3 to 5, so 0.5 of outline shows
// on both sides.
void TwoToneRing(float x, float z, float m, Colour outline, Colour inner)
{
    Use(outline);
    EditorDrawRing(x, z, m / 2, OutlineWidth * m);
    Use(inner);
    EditorDrawRing(x, z, m / 2, InnerWidth * m);
}

// A quad of width w from (x0, z0) to (x1, z1).
void Bar(float x0, float z0, float x1, float z1, float w)
{
    float dx = x1 - x0, dz = z1 - z0, length = std::hypot(dx, dz);
    // The negated test refuses a NaN length along with zero, ahead of the divisions.
    if (!(length > 0))
        return;
    float nx = -dz / length * w / 2, nz = dx / length * w / 2;
    glBegin(GL_QUADS);
    glVertex3f(x0 + nx, 0, z0 + nz);
    glVertex3f(x1 + nx, 0, z1 + nz);
    glVertex3f(x1 - nx, 0, z1 - nz);
    glVertex3f(x0 - nx, 0, z0 - nz);
    glEnd();
}

void Circle(float x, float z, float r)
{
    glBegin(GL_LINE_LOOP);
    for (int k = 0; k < RingSteps; ++k) {
        float a = (float)k * 2 * Pi / RingSteps;
        glVertex3f(x + r * std::sin(a), 0, z + r * std::cos(a));
    }
    glEnd();
}

// An arrow marker at (x, z) turned by angle, highlighted when selected.
void ArrowMarkerAt(float x, float z, float angle, float m, int selected)
{
    glPushMatrix();
    glTranslatef(x, 0, z);
    // A turn by angle about y takes the marker's -z axis to (-sin, -cos), the direction
    // EditorForward gives, so the far ring falls on the rotate handle.
    glRotatef(angle * RadiansToDegrees, 0, 1, 0);
    glScalef(m, m, m);
    Use(Outline(selected));
    EditorDrawArrowMarker(MarkerRadius, MarkerLength, OutlineWidth);
    Use(Inner(selected));
    EditorDrawArrowMarker(MarkerRadius, MarkerLength, InnerWidth);
    glPopMatrix();
}

void GateMarkers(float m)
{
    glDisable(GL_TEXTURE_2D);
    int count = TimingGates.checkpoints ? TimingGates.checkpointCount : 0;
    for (int i = 0; i < count; ++i) {
        const Checkpoint& g = TimingGates.checkpoints[i];
        int selected = i == Editor.selectedGate;
        float ax = g.point[0], az = g.point[2], L = g.radius;
        float theta = std::atan2(g.direction[0], g.direction[2]);
        Use(selected ? White : Black);
        glBegin(GL_LINE_LOOP);
        // Sweeps 33 points over half a turn centred on the gate's direction; the vertex at the
        // first end then closes the half disc that GatePress accepts.
        for (int k = 0; k <= RingSteps / 2; ++k) {
            float t = theta - Pi / 2 + (float)k * 2 * Pi / RingSteps;
            glVertex3f(ax + L * std::sin(t), 0, az + L * std::cos(t));
        }
        glVertex3f(ax, 0, az);
        glEnd();
        float dx = g.direction[0], dz = g.direction[2], length = std::hypot(dx, dz);
        float bx = length > 0 ? ax + L * dx / length : ax, bz = length > 0 ? az + L * dz / length : az;
        TwoToneRing(ax, az, m, Outline(selected), Inner(selected));
        TwoToneRing(bx, bz, m, Outline(selected), Inner(selected));
    }
    // Numbers wait for a second pass so that a later gate's rings are not drawn over an earlier
    // gate's number.
    for (int i = 0; i < count; ++i) {
        const Checkpoint& g = TimingGates.checkpoints[i];
        char text[16];
        snprintf(text, sizeof text, "%d", i);
        glPushMatrix();
        glTranslatef(g.point[0], 0, g.point[2]);
        glRotatef(-90, 1, 0, 0);
        glScalef(GateNumberScale, GateNumberScale, GateNumberScale);
        TextDrawWhite(text);
        glPopMatrix();
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_BLEND);
    }
}

void BillboardMarker(const Billboard* b, float m, Colour a, Colour outline)
{
    Use(a);
    Circle(b->x, b->z, b->size * b->size2 / 2);
    TwoToneRing(b->x, b->z, m, outline, a);
}

void BillboardMarkers(float m)
{
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    // Entries below FirstTrackBillboard get no marker from this loop. The selected one is drawn
    // afterwards, so its white lands over its neighbours' rings.
    for (int i = FirstTrackBillboard; i < Billboards.count; ++i)
        BillboardMarker(BillboardAt(i), m, Black, Grey);
    if (const Billboard* selected = BillboardAt(Editor.selectedBillboard))
        BillboardMarker(selected, m, White, Black);
}

void StatueMarkers(float m)
{
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    for (int i = 0; i < Statues.count; ++i) {
        const Statue* s = StatueAt(i);
        ArrowMarkerAt(s->x, s->z, s->heading, m, i == Editor.selectedStatue);
    }
}

void DecalsNearCursor(const float w[2], float m)
{
    Terrain* terrain = Editor.terrain;
    if (!terrain->decals.data)
        return;
    int count = 0;
    const int32_t* listed = DecalsInRect(terrain, w[0] - DecalMarkerReach, w[1] - DecalMarkerReach,
                                         w[0] + DecalMarkerReach, w[1] + DecalMarkerReach, &count);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    for (int k = 0; k < count; ++k) {
        int i = listed[k];
        const Decal* d = (const Decal*)DynArrayAt(&terrain->decals, i);
        // The list covers a square and this trims it to a circle: a decal at offset (80, 80) is
        // listed but about 113 away.
        if (!d || std::hypot(d->x - w[0], d->z - w[1]) > DecalMarkerReach || !DecalShown(i))
            continue;
        ArrowMarkerAt(d->x, d->z, d->angle, m, i == Editor.selectedDecal);
    }
}

} // namespace

void EditorDrawRing(float x, float z, float r, float w)
{
    glBegin(GL_QUAD_STRIP);
    // Takes one step more than RingSteps because a quad strip does not close itself; the last pair
    // repeats the first. Circle's line loop needs no repeat.
    for (int k = 0; k <= RingSteps; ++k) {
        float a = (float)k * 2 * Pi / RingSteps, s = std::sin(a), c = std::cos(a);
        glVertex3f(x + (r - w / 2) * s, 0, z + (r - w / 2) * c);
        glVertex3f(x + (r + w / 2) * s, 0, z + (r + w / 2) * c);
    }
    glEnd();
}

void EditorDrawArrowMarker(float r, float length, float w)
{
    EditorDrawRing(0, 0, r, w);
    EditorDrawRing(0, -length, r, w);
    // With r = 0.5 and length = 4 the shaft runs from z = -0.5 to -3.5, edge to edge between the
    // rings, and the head's strokes go back from there to (1, -2.5) and (-1, -2.5).
    Bar(0, -r, 0, r - length, w);
    Bar(0, r - length, length / 4, r - 3 * length / 4, w);
    Bar(0, r - length, -length / 4, r - 3 * length / 4, w);
}

void EditorDrawObjectOverlay(int mode, const float w[2])
{
    float m = EditorPickUnit();
    if (mode == EditorTimingGate)
        GateMarkers(m);
    else if (mode == EditorBillboards)
        BillboardMarkers(m);
    else if (mode == EditorStatues)
        StatueMarkers(m);
    else if (mode == EditorDecals)
        DecalsNearCursor(w, m);
}
