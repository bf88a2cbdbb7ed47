// Gradients over the editor view: their axes and handles, and the profile
// graph of the selected one laid out from its start towards +x.
#include "editor/gradient_draw.h"

#include "editor/editor.h"
#include "editor/editor_marks.h"
#include "editor/editor_panel.h"
#include "editor/gradient.h"

#include <GL/gl.h>

#include <cmath>

namespace {

constexpr float FaintAlpha = 0.25f;
constexpr float GridAlpha = 0.0625f;
constexpr float GraphHeight = 100;
constexpr float CurveStep = 0.25f;
// Loops over distances count their steps: a profile of huge distances
// from a damaged file still ends.
constexpr int StepLimit = 1 << 14;

// Vertical grid lines every step from d0 while they fit, horizontal ones
// every step up to the graph's top.
void Grid(float d0, float dn, float step, float alpha)
{
    glColor4f(0, 0, 0, alpha);
    glBegin(GL_LINES);
    // Both edges get a line: a step of 10 gives 11 lines for heights 0 to 100. Positions are
    // multiplied out from k, so no rounding error builds up along the grid.
    for (int k = 0; k < StepLimit && (float)k * step <= GraphHeight; ++k) {
        glVertex3f(d0, 0, -(float)k * step);
        glVertex3f(dn, 0, -(float)k * step);
    }
    for (int k = 0; k < StepLimit && (float)k * step <= dn - d0; ++k) {
        glVertex3f(d0 + (float)k * step, 0, 0);
        glVertex3f(d0 + (float)k * step, 0, -GraphHeight);
    }
    glEnd();
}

// Needs at least one point. The graph is moved to the start but not turned: distance d and height
// h lie at start x + d and start z - h, whatever way the axis runs. GradientEditPress and
// GradientEditDrag use the same mapping, so the two must change together.
void ProfileGraph(const Gradient& g)
{
    float m = EditorPickUnit();
    float d0 = g.points[0].distance, dn = g.points[g.count - 1].distance;
    glPushMatrix();
    glTranslatef(g.start[0], 0, g.start[1]);
    // The blend function comes from EditorDrawGradient, which has drawn the selected gradient by
    // now.
    glEnable(GL_BLEND);
    glColor4f(1, 1, 1, FaintAlpha);
    glBegin(GL_QUADS);
    glVertex3f(d0, 0, 0);
    glVertex3f(d0, 0, -GraphHeight);
    glVertex3f(dn, 0, -GraphHeight);
    glVertex3f(dn, 0, 0);
    glEnd();
    Grid(d0, dn, 10, FaintAlpha);
    Grid(d0, dn, 2.5f, GridAlpha);
    glDisable(GL_BLEND);
    glColor4f(0, 0, 0, 1);
    // The outline goes from the base up along the profile and down to the base again; the loop
    // closes it along height 0.
    glBegin(GL_LINE_LOOP);
    glVertex3f(d0, 0, 0);
    for (int i = 0; i < g.count; ++i) {
        // A curve gives its own point as its first vertex and leaves the next point to the next
        // round.
        if (g.types[i] == GradientCurve)
            EditorDrawGradientSegment(g, i);
        else
            glVertex3f(g.points[i].distance, 0, -g.points[i].height);
    }
    glVertex3f(dn, 0, 0);
    glEnd();
    for (int i = 0; i < g.count; ++i)
        EditorDrawHandle(g.points[i].distance, -g.points[i].height, m, i == Editor.selectedPoint);
    glPopMatrix();
}

} // namespace

void EditorDrawGradientSegment(const Gradient& g, int i)
{
    if (i >= g.count - 1) {
        glVertex3f(g.points[g.count - 1].distance, 0, -g.points[g.count - 1].height);
        return;
    }
    float from = g.points[i].distance, to = g.points[i + 1].distance;
    // From distance 10 to 11 the vertices are at 10, 10.25, 10.5 and 10.75. The step limit covers
    // a distance of 4096; past that the outline runs straight to the next point.
    for (int k = 0; k < StepLimit; ++k) {
        float x = from + (float)k * CurveStep;
        // Written negated so that a NaN ends the loop too. Equal distances stop here, before the
        // division by their difference.
        if (!(x < to))
            break;
        glVertex3f(x, 0, -GradientSegmentAt(g, i, (x - from) / (to - from)));
    }
}

void EditorDrawGradient(int index)
{
    const Gradient& g = Editor.gradients.items[index];
    bool selected = index == Editor.selectedGradient;
    float m = EditorPickUnit();
    float alpha = selected && Editor.mode == EditorGradientPlacement ? 1 : FaintAlpha;
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1, 1, 1, alpha);
    glBegin(GL_LINES);
    glVertex3f(g.start[0], 0, g.start[1]);
    glVertex3f(g.end[0], 0, g.end[1]);
    glVertex3f(g.start[0] - 2 * m, 0, g.start[1]);
    glVertex3f(g.start[0] + 2 * m, 0, g.start[1]);
    glVertex3f(g.start[0], 0, g.start[1] - 2 * m);
    glVertex3f(g.start[0], 0, g.start[1] + 2 * m);
    glEnd();
    // The ends wear the selected colours, faint unless being placed.
    EditorDrawHandle(g.start[0], g.start[1], m, 1, alpha);
    EditorDrawHandle(g.end[0], g.end[1], m, 1, alpha);
    if (!selected)
        return;
    int p = Editor.selectedPoint;
    // The circle shows how far out the radial brushes reach: the whole axis, or in Gradient Edit
    // the distance of the selected point.
    float radius = GradientLength(g);
    if (Editor.mode == EditorGradientEdit && p >= 0 && p < g.count)
        radius = g.points[p].distance;
    glColor4f(1, 1, 1, FaintAlpha);
    EditorDrawCircle(g.start[0], g.start[1], radius);
}

void EditorDrawGradients()
{
    // The range test relies on the order of the modes in their enum.
    int mode = Editor.mode;
    if (mode < EditorGradientLinearPaint || mode > EditorGradientEdit)
        return;
    for (int i = 0; i < Editor.gradients.count; ++i)
        EditorDrawGradient(i);
    const Gradient* g = GradientSelected();
    if (mode == EditorGradientEdit && g && g->count > 0)
        ProfileGraph(*g);
    // EditorDrawGradient leaves blending on, so it is turned off once after all gradients.
    glDisable(GL_BLEND);
}
