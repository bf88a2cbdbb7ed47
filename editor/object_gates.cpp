// Timing Gate mode: picking and dragging a gate's ends, and its switch
// points in the lap lists.
#include "editor/object_tools.h"
#include "editor/object_pick.h"

#include "editor/editor.h"

#include "terrain/terrain.h"
#include "track/timing_gates.h"

#include <cmath>

namespace {

// Closer than this the cursor gives the second end no direction.
constexpr float GateMinLength = 1.0f / 1024;

// Null for a missing list or an index outside it, -1 included, so GateDrag needs no range check of
// its own.
Checkpoint* SelectedGate()
{
    int i = Editor.selectedGate;
    if (!TimingGates.checkpoints || i < 0 || i >= TimingGates.checkpointCount)
        return nullptr;
    return &TimingGates.checkpoints[i];
}

// B = A + L * unit(D.x, D.z); A itself when D has no direction.
void GateSecondEnd(const Checkpoint& c, float out[2])
{
    // D need not have unit length: A = (10, 20), D = (3, 4) and L = 10 give (16, 28).
    float dx = c.direction[0], dz = c.direction[2];
    float length = std::sqrt(dx * dx + dz * dz);
    out[0] = c.point[0];
    out[1] = c.point[2];
    if (length > 0) {
        out[0] += c.radius * dx / length;
        out[1] += c.radius * dz / length;
    }
}

// First-lap and normal-lap entries share one array and are counted together. A null list counts as
// 0, which keeps the loops here from touching it.
int LapEntries() { return TimingGates.lapList ? TimingGates.firstLapCount + TimingGates.normalLapCount : 0; }

// Every entry equal to from becomes to.
void LapEntriesReplace(int32_t from, int32_t to)
{
    for (int i = 0; i < LapEntries(); ++i)
        if (TimingGates.lapList[i] == from)
            TimingGates.lapList[i] = to;
}

} // namespace

// Tests the ends of every gate before any half disc, so an end lying inside another gate's half
// disc can still be grabbed. In both passes the lowest index wins. A half disc hit leaves drag at
// 0, which GateDrag takes as nothing to move, and a press that hits nothing clears the selection.
void GatePress()
{
    ObjectCursor c = ObjectCursorNow();
    int count = TimingGates.checkpoints ? TimingGates.checkpointCount : 0;
    Editor.drag = 0;
    for (int i = 0; i < count; ++i) {
        const Checkpoint& g = TimingGates.checkpoints[i];
        float b[2];
        GateSecondEnd(g, b);
        int end = ObjectNear(g.point[0], g.point[2], c.w, c.r) ? 1 : ObjectNear(b[0], b[1], c.w, c.r) ? 2 : 0;
        if (end) {
            Editor.selectedGate = i;
            Editor.drag = end;
            return;
        }
    }
    for (int i = 0; i < count; ++i) {
        const Checkpoint& g = TimingGates.checkpoints[i];
        float dx = c.w[0] - g.point[0], dz = c.w[1] - g.point[2];
        // The sign of the dot product picks the side the gate faces, so direction needs no
        // normalizing.
        if (dx * dx + dz * dz < g.radius * g.radius && dx * g.direction[0] + dz * g.direction[2] > 0) {
            Editor.selectedGate = i;
            return;
        }
    }
    Editor.selectedGate = -1;
}

void GateDrag()
{
    Checkpoint* g = SelectedGate();
    if (!g || Editor.terrain->locked || Editor.drag == 0)
        return;
    ObjectCursor c = ObjectCursorNow();
    if (Editor.drag == 1) {
        g->point[0] = c.w[0];
        g->point[1] = 0;
        g->point[2] = c.w[1];
    } else {
        float dx = c.w[0] - g->point[0], dz = c.w[1] - g->point[2];
        float length = std::sqrt(dx * dx + dz * dz);
        // On the first end the gate keeps its direction and length.
        if (!(length >= GateMinLength))
            return;
        // Direction keeps the raw offset and radius its length: a cursor (3, 4) away from the
        // first end stores (3, 0, 4) and 5. GateSecondEnd divides the length out again.
        g->direction[0] = dx;
        g->direction[1] = 0;
        g->direction[2] = dz;
        g->radius = length;
    }
    Editor.terrain->modified = 1;
}

void GateSwitchPointsSet()
{
    if (Editor.selectedGate >= 0)
        LapEntriesReplace(Editor.selectedGate + LapNoSection, Editor.selectedGate);
}

void GateSwitchPointsClear()
{
    if (Editor.selectedGate >= 0)
        LapEntriesReplace(Editor.selectedGate, Editor.selectedGate + LapNoSection);
}

const char* GateSwitchPointText()
{
    // Without a selection the loop does not run and both counts stay 0, which leads to the last
    // text.
    int plain = 0, marked = 0;
    for (int i = 0; i < LapEntries() && Editor.selectedGate >= 0; ++i) {
        plain += TimingGates.lapList[i] == Editor.selectedGate;
        marked += TimingGates.lapList[i] == Editor.selectedGate + LapNoSection;
    }
    if (plain > 0 && marked > 0)
        return "Switch Point: Mixed";
    if (marked > 0)
        return "Switch Point: No";
    if (plain > 0)
        return "Switch Point: Yes";
    return "Gate not referenced";
}
