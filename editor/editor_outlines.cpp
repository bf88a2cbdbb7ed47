// The statues' triangle outlines under the editor view's statues, so a
// statue seen from straight above still shows its shape.
#include "editor/editor.h"

#include "media/model_draw.h"
#include "track/track_objects.h"

#include <GL/gl.h>

void EditorDrawStatueOutlines()
{
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    for (int i = 0; i < Statues.count; ++i) {
        const Statue* statue = StatueAt(i);
        if (!statue->model)
            continue;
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
