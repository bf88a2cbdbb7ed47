// The editor's gradient operations: new, copy, set from the ground, flatten,
// the presses and per-tick drags of Gradient Placement and Gradient Edit,
// and the gradient heights the brushes paint.
#include "editor/gradient.h"

#include "editor/editor.h"
#include "editor/editor_panel.h"
#include "editor/editor_tools.h"

#include "common/memory.h"
#include "terrain/terrain.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr float CopyOffset = 10;
constexpr float NewLength = 50;
// Set From Terrain drops points this close to the line through their
// neighbours: first anywhere, then between two curves.
constexpr float StraightTolerance = 1.0f / 1024;
constexpr float CurveTolerance = 0.0625f;
// Set From Terrain samples at most this many points along the axis, so a
// gradient from a damaged file cannot take the editor's memory.
constexpr int SampleLimit = 1 << 16;

float Distance(const float a[2], const float b[2]) { return std::hypot(a[0] - b[0], a[1] - b[1]); }

// After g of the editor's list went from before points to its count.
void PointsKept(const Gradient& g, int before) { Editor.gradients.points += g.count - before; }

// The pick radius of handles and profile points.
float PickRadius() { return 0.5f * EditorPickUnit(); }

// Height of the line through points a and b at point i's distance.
float Chord(const Gradient& g, int a, int b, int i)
{
    const GradientPoint& p = g.points[a];
    const GradientPoint& q = g.points[b];
    return p.height + (q.height - p.height) * (g.points[i].distance - p.distance) / (q.distance - p.distance);
}

// One pass over the inner points from the last down to the first: a point
// goes when keep says so against its neighbours as they are by then (the
// lower one not yet looked at, the upper one the nearest kept).
void RemovePass(Gradient* g, bool second)
{
    int m = g->count - 1;
    if (m < 2)
        return;
    std::vector<int> kept{m};
    for (int i = m - 1; i >= 1; --i) {
        int next = kept.back();
        float tolerance = second ? CurveTolerance : StraightTolerance;
        bool curves = g->types[i - 1] == GradientCurve && g->types[i] == GradientCurve;
        bool straight = std::fabs(g->points[i].height - Chord(*g, i - 1, next, i)) <= tolerance;
        if (straight && (!second || curves)) {
            if (!second)
                g->types[i - 1] = GradientLine;
            continue;
        }
        kept.push_back(i);
    }
    kept.push_back(0);
    int count = 0;
    for (auto at = kept.rbegin(); at != kept.rend(); ++at, ++count) {
        g->points[count] = g->points[*at];
        g->types[count] = g->types[*at];
    }
    g->count = count;
}

} // namespace

Gradient* GradientSelected()
{
    int i = Editor.selectedGradient;
    if (i < 0 || i >= Editor.gradients.count)
        return nullptr;
    return &Editor.gradients.items[i];
}

float LinearGradientAt(float x, float z)
{
    const Gradient* g = GradientSelected();
    return g ? GradientLinearAt(*g, x, z) : 0;
}

float RadialGradientAt(float x, float z)
{
    const Gradient* g = GradientSelected();
    return g ? GradientRadialAt(*g, x, z) : 0;
}

float GradientPointSlope(int i)
{
    const Gradient* g = GradientSelected();
    return g ? GradientPointSlope(*g, i) : 0;
}

void GradientFlatten()
{
    Gradient* g = GradientSelected();
    if (!g)
        return;
    int before = g->count;
    g->count = 0;
    GradientPointAppend(g, {0, 0}, GradientLine);
    GradientPointAppend(g, {GradientLength(*g), 0}, GradientLine);
    PointsKept(*g, before);
    Editor.selectedPoint = -1;
}

Gradient* GradientListAppend(const Gradient& g)
{
    EditorGradientList& list = Editor.gradients;
    if (list.count == list.capacity) {
        list.capacity = list.capacity > 0 ? list.capacity * 2 : GradientRoom;
        list.items = (Gradient*)MustRealloc(list.items, (size_t)list.capacity * sizeof(Gradient));
    }
    Editor.selectedGradient = list.count;
    list.items[list.count] = g;
    list.points += g.count;
    return &list.items[list.count++];
}

void GradientAdd()
{
    if (!EdinfoRoomFor(1, 2))
        return;
    Gradient g{};
    g.start[0] = Editor.viewCentre[0];
    g.start[1] = Editor.viewCentre[1];
    g.end[0] = g.start[0] + NewLength;
    g.end[1] = g.start[1];
    g.points = (GradientPoint*)MustMalloc(GradientRoom * sizeof(GradientPoint));
    g.types = (uint8_t*)MustMalloc(GradientRoom);
    g.capacity = GradientRoom;
    GradientListAppend(g);
    GradientFlatten();
}

void GradientCopy()
{
    int source = Editor.selectedGradient;
    if (!GradientSelected() || !EdinfoRoomFor(1, std::max(2, GradientSelected()->count)))
        return;
    GradientAdd();
    const Gradient& from = Editor.gradients.items[source];
    Gradient* to = GradientSelected();
    // A source without direction gets its copy on top of it.
    float length = GradientLength(from);
    float side[2] = {0, 0};
    if (length > 0 && std::isfinite(length)) {
        side[0] = CopyOffset * (from.end[1] - from.start[1]) / length;
        side[1] = -CopyOffset * (from.end[0] - from.start[0]) / length;
    }
    for (int k = 0; k < 2; ++k) {
        to->start[k] = from.start[k] + side[k];
        to->end[k] = from.end[k] + side[k];
    }
    int before = to->count;
    to->count = 0;
    for (int i = 0; i < from.count; ++i)
        GradientPointAppend(to, from.points[i], from.types[i]);
    PointsKept(*to, before);
}

void GradientSetFromTerrain()
{
    Gradient* g = GradientSelected();
    if (!g)
        return;
    if (!EdinfoRoomFor(0, SampleLimit + 1 - g->count))
        return;
    const Terrain* terrain = Editor.terrain;
    int n = terrain->sizeExponent;
    float sp = terrain->spacing;
    float length = GradientLength(*g);
    int before = g->count;
    g->count = 0;
    if (length > 0 && std::isfinite(length)) {
        float vx = (g->end[0] - g->start[0]) / length;
        float vz = (g->end[1] - g->start[1]) / length;
        for (int k = 0; k < SampleLimit; ++k) {
            float t = (float)k * sp;
            if (!(t < length))
                break;
            GradientPointAppend(g, {t, BaseHeightAt(n, g->start[0] + vx * t, g->start[1] + vz * t)}, GradientLine);
        }
    }
    float end = std::isfinite(length) ? length : 0;
    GradientPointAppend(g, {end, BaseHeightAt(n, g->end[0], g->end[1])}, GradientLine);
    for (int i = 0; i < g->count; ++i)
        g->types[i] = GradientCurve;
    RemovePass(g, false);
    RemovePass(g, true);
    PointsKept(*g, before);
    Editor.selectedPoint = -1;
}

void GradientEditPress()
{
    Gradient* g = GradientSelected();
    if (!g)
        return;
    float c[2];
    EditorCursor(c);
    float r = PickRadius();
    for (int i = 0; i < g->count; ++i) {
        float at[2] = {g->start[0] + g->points[i].distance, g->start[1] - g->points[i].height};
        if (Distance(c, at) <= r) {
            Editor.selectedPoint = i;
            Editor.drag = 1;
            EditorPanel.segmentType.index = g->types[i];
            return;
        }
    }
    Editor.drag = 0;
    for (int i = 1; i < g->count; ++i) {
        if (!(g->start[0] + g->points[i - 1].distance < c[0] && c[0] < g->start[0] + g->points[i].distance))
            continue;
        GradientPoint point = {c[0] - g->start[0], g->start[1] - c[1]};
        // Rounding may put the point on a neighbour: then nothing is split.
        if (!(g->points[i - 1].distance < point.distance && point.distance < g->points[i].distance))
            return;
        if (!EdinfoRoomFor(0, 1))
            return;
        uint8_t type = g->types[i - 1];
        GradientPointInsert(g, i, point, type);
        Editor.gradients.points++;
        Editor.selectedPoint = i;
        Editor.drag = 1;
        EditorPanel.segmentType.index = type;
        return;
    }
}

void GradientEditDrag(const float cursor[2])
{
    Gradient* g = GradientSelected();
    int p = Editor.selectedPoint;
    if (!g || Editor.drag != 1 || p < 0 || p >= g->count)
        return;
    float d = cursor[0] - g->start[0];
    float h = g->start[1] - cursor[1];
    float grain = (float)EditorPanel.granularity.value;
    if (grain != 0) {
        d = grain * std::floor(d / grain + 0.5f);
        h = grain * std::floor(h / grain + 0.5f);
    }
    // The ends keep their distances, 0 and the length.
    if (p == 0 || p == g->count - 1) {
        g->points[p].height = h;
        return;
    }
    if (g->points[p - 1].distance < d && d < g->points[p + 1].distance) {
        g->points[p] = {d, h};
        return;
    }
    GradientPointRemove(g, p);
    Editor.gradients.points--;
    Editor.drag = 0;
    Editor.selectedPoint = -1;
}

void GradientPlacementPress()
{
    Gradient* g = GradientSelected();
    if (!g)
        return;
    float w[2];
    EditorCursor(w);
    float r = PickRadius();
    if (Distance(w, g->start) <= r) {
        Editor.drag = 1;
        return;
    }
    if (Distance(w, g->end) <= r) {
        Editor.drag = 2;
        return;
    }
    Editor.drag = 0;
    for (int i = 0; i < Editor.gradients.count; ++i) {
        const Gradient& other = Editor.gradients.items[i];
        if (Distance(w, other.start) <= r || Distance(w, other.end) <= r) {
            Editor.selectedGradient = i;
            Editor.selectedPoint = -1;
        }
    }
}

void GradientPlacementDrag(const float cursor[2])
{
    Gradient* g = GradientSelected();
    if (!g)
        return;
    bool flat = GradientIsFlat(*g);
    // Neither end may land on the other: the axis would lose its direction.
    if (Editor.drag == 1) {
        if (flat) {
            if (cursor[0] != g->end[0] || cursor[1] != g->end[1]) {
                g->start[0] = cursor[0];
                g->start[1] = cursor[1];
            }
            return;
        }
        for (int k = 0; k < 2; ++k) {
            g->end[k] += cursor[k] - g->start[k];
            g->start[k] = cursor[k];
        }
    } else if (Editor.drag == 2) {
        if (flat) {
            if (cursor[0] != g->start[0] || cursor[1] != g->start[1]) {
                g->end[0] = cursor[0];
                g->end[1] = cursor[1];
            }
            return;
        }
        float length = Distance(cursor, g->start);
        if (!(length > 0) || !std::isfinite(length))
            return;
        float reach = g->points[g->count - 1].distance;
        for (int k = 0; k < 2; ++k)
            g->end[k] = g->start[k] + (cursor[k] - g->start[k]) / length * reach;
    }
}

void GradientPlacementRelease()
{
    const Gradient* g = GradientSelected();
    if (Editor.drag != 0 && g && GradientIsFlat(*g))
        GradientFlatten();
}
