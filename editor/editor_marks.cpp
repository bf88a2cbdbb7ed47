// The editor view's rings, handles and circles.
#include "editor/editor_marks.h"

#include "common/unit_math.h"
#include "editor/object_draw.h"

#include <GL/gl.h>

#include <cmath>

namespace {

// Draws handles as two concentric rings and circles as closed line loops, straight into the
// current GL frame.
constexpr int Segments = 64;
constexpr float OutlineWidth = 0.375f;
constexpr float InnerWidth = 0.25f;

} // namespace

void EditorDrawHandle(float x, float z, float m, int selected, float alpha)
{
    float outline = selected ? 0 : 0.5f;
    float inner = selected ? 1 : 0;
    glColor4f(outline, outline, outline, alpha);
    EditorDrawRing(x, z, m / 2, OutlineWidth * m);
    // Drawn second and narrower, so the outline colour stays visible on both sides.
    glColor4f(inner, inner, inner, alpha);
    EditorDrawRing(x, z, m / 2, InnerWidth * m);
}

void EditorDrawCircle(float x, float z, float r)
{
    glBegin(GL_LINE_LOOP);
    // GL_LINE_LOOP joins the last vertex, at 63/64 of a turn, to the first.
    for (int k = 0; k < Segments; ++k) {
        float a = (float)k * TwoPi / Segments;
        glVertex3f(x + r * std::sin(a), 0, z + r * std::cos(a));
    }
    glEnd();
}
