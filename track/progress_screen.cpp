// Drawing the status frame shown while a track loads or a race is set up.
#include "track/progress_screen.h"

#include "track/scene_reads.h"
#include "track/scene_settings.h"

#include "common/program_values.h"
#include "media/font.h"
#include "media/overlay.h"
#include "media/view_projection.h"
#include "platform/vosk_base.h"
#include "platform/vosk_window.h"

#include <GL/gl.h>

namespace {

constexpr int ProgressTextRows = 25;

}  // namespace

void ProgressScreen(const char* message)
{
    // Everything is drawn on the plane at distance 1, where these half extents reach exactly to
    // the view's edges.
    float x = ScreenHalfWidth, y = ScreenHalfHeight;
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_ALPHA_TEST);
    glPushMatrix();
    glTranslatef(0, 0, -1);
    DrawFilledRect(0, 0, 0, 1, -x, y, x, -y);

    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glBindTexture(GL_TEXTURE_2D, TitleTexture);
    glColor4f(1, 1, 1, 1);
    // The picture is a square with sides of 2h = y, half the view's height, whatever the window's
    // shape.
    float h = y / 2;
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(-h, h);
    glTexCoord2f(0, 1);
    glVertex2f(-h, -h);
    glTexCoord2f(1, 1);
    glVertex2f(h, -h);
    glTexCoord2f(1, 0);
    glVertex2f(h, h);
    glEnd();
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    glPopMatrix();

    if (message && *message) {
        VoskLog("%s\n", message);
        OverlayBeginScaled(ProgressTextRows);
        TextDraw(1, 1, 1, 1, message);
        OverlayEnd();
    }

    // Puts the origin in the view's lower right corner and makes one text unit y / 16, a 32nd of
    // the view's height.
    glLoadIdentity();
    glTranslatef(x, -y, -1);
    glScalef(y / 16, y / 16, y / 16);
    TextDrawRightShadowed(0.75f, 0.75f, 0.75f, 1, 0, GameVersionText);
}

void ProgressScreenShow(const char* message)
{
    // When no frame can be begun the message is not logged either, as ProgressScreen does that.
    if (!MainWindow || !VoskGlBeginFrame(MainWindow))
        return;
    // Comes before ProgressScreen, which expects the projection to be set already.
    SetViewProjection((float)FrameWidth, (float)FrameHeight, (float)SettingFieldOfView);
    ProgressScreen(message);
    VoskGlEndFrame(MainWindow);
}
