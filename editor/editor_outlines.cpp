// The statues' triangle outlines under the editor view's statues, so a
// statue seen from straight above still shows its shape.
#include "editor/editor.h"

#include "media/model.h"
#include "media/model_draw.h"
#include "track/statue_draw.h"
#include "track/track_objects.h"

#include <GL/gl.h>

#include <vector>

namespace {

// Kept from frame to frame, so a frame allocates nothing once grown.
std::vector<int32_t> Outlined;

} // namespace

void EditorDrawStatueOutlines(const StatueView& view)
{
    // Bounded as the statues drawn are: the nearest the view's centre first.
    StatuesChoose(view, view.eye, 100, StatueFrameTriangleMax, &Outlined, 1);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    for (int32_t i : Outlined) {
        const Statue* statue = StatueAt(i);
        glBindTexture(GL_TEXTURE_2D, statue->texture);
        glPushMatrix();
        glTranslatef(statue->x, statue->y, statue->z);
        const float* f = statue->frame;
        const GLfloat m[16] = {f[0], f[3], f[6], 0, f[1], f[4], f[7], 0, f[2], f[5], f[8], 0, 0, 0, 0, 1};
        glMultMatrixf(m);
        glColor4f(0, 0, 0, 1);
        ModelDrawOutline(statue->model);
        glPopMatrix();
    }
}
