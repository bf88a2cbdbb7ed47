// Overlay frames in front of the camera and their filled rectangles.
#include "media/overlay.h"

#include "media/frame_size.h"
#include "media/view_projection.h"

#include <GL/gl.h>

void OverlayBegin(int rows, float x, float y, OverlayPair* pos, OverlayPair* scale)
{
    OverlayFrameSetup f = OverlayFrameCompute(rows, x, y, ScreenHalfWidth, ScreenHalfHeight, FrameWidth, FrameHeight);
    glPushMatrix();
    glLoadIdentity();
    // The half sizes of the view hold at distance 1, hence z = -1. Scaling follows, so the last
    // translation counts in frame units.
    glTranslatef(f.left, f.top, -1);
    glScalef(f.unit, f.unit, f.unit);
    glTranslatef(x, y, 0);
    *pos = f.pos;
    *scale = f.scale;
}

void OverlayTranslate(OverlayPair* pos, float dx, float dy)
{
    // The matrix and pos must move together, or pixel positions worked out from pos miss what is
    // drawn.
    glTranslatef(dx, dy, 0);
    pos->x += dx;
    pos->y += dy;
}

void OverlayBeginScaled(int rows)
{
    glPushMatrix();
    glLoadIdentity();
    // With a half height of 1 and 20 rows, k is 0.1 and the origin lies at height 0.9.
    float k = 2 * ScreenHalfHeight / (float)rows;
    glTranslatef(-ScreenHalfWidth, ScreenHalfHeight - k, -1);
    glScalef(k, k, k);
}

void OverlayEnd() { glPopMatrix(); }

// Leaves texturing and blending off and the colour changed, so later textured drawing must enable
// its own state.
void DrawFilledRect(float red, float green, float blue, float alpha, float x0, float y0, float x1, float y1)
{
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(red, green, blue, alpha);
    glBegin(GL_QUADS);
    glVertex3f(x0, y0, 0);
    glVertex3f(x0, y1, 0);
    glVertex3f(x1, y1, 0);
    glVertex3f(x1, y0, 0);
    glEnd();
    glDisable(GL_BLEND);
}
