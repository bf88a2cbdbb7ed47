/*
 * Places a modelview frame sized in text rows before the camera and draws blended rectangles in
 * whatever frame is current; an OverlayBeginScaled needs its OverlayEnd, or the matrix stack stays
 * one deeper.
 */
#include "ui/overlay.h"

#include "game/view_projection.h"

#include <GL/gl.h>

void OverlayBeginScaled(int rows)
{
    glPushMatrix();
    glLoadIdentity();
    // With a half-height of 0.5 and 20 rows, one row is 0.05 units.
    float k = 2 * ScreenHalfHeight / (float)rows;
    glTranslatef(-ScreenHalfWidth, ScreenHalfHeight - k, -1);
    glScalef(k, k, k);
}

void OverlayEnd() { glPopMatrix(); }

void DrawFilledRect(float red, float green, float blue, float alpha, float x0, float y0, float x1, float y1)
{
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(red, green, blue, alpha);
    // With y0 the upper edge and x0 the left one, the corners run counter-clockwise.
    glBegin(GL_QUADS);
    glVertex3f(x0, y0, 0);
    glVertex3f(x0, y1, 0);
    glVertex3f(x1, y1, 0);
    glVertex3f(x1, y0, 0);
    glEnd();
    glDisable(GL_BLEND);
}
