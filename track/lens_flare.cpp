// The lighting's lens flares: projected, faded at the screen's edge,
// shown as far as the sun's pixels are visible, and drawn added to the frame.
#include "track/lens_flare.h"

#include "track/lighting.h"
#include "track/scene_reads.h"
#include "track/scene_settings.h"

#include "media/gl_caps.h"
#include "media/scene_values.h"
#include "media/view_projection.h"

#include <algorithm>
#include <cmath>

namespace {

// The depth a direction flare needs behind it: the sky box lies beyond.
constexpr float LensFlareSkyDepth = 0.4f;
// A colour byte must exceed this, so 224 is the lowest that counts as sun.
constexpr unsigned char LensFlareBright = 223;

// Rises linearly from 0 at either edge to 1 at margin inside it. With half 1 and margin 0.25, s =
// -0.9 gives 0.1 / 0.25 = 0.4.
float EdgeFade(float s, float half, float margin)
{
    if (s < margin - half)
        return std::clamp((s + half) / margin, 0.0f, 1.0f);
    if (s > half - margin)
        return std::clamp((half - s) / margin, 0.0f, 1.0f);
    return 1;
}

int PixelOf(float s, float half, int size)
{
    // Maps -half..half onto 0..size, so s = half gives size itself, one past the last pixel; the
    // range test at the end of LensFlareProject turns that down.
    return (int)((float)size * std::clamp((s + half) / (2 * half), 0.0f, 1.0f));
}

}  // namespace

// Inverts the perspective depth for a near plane at 0.25 and a far plane at 5000: z = 0 gives 1250
// / 5000 - 0.25 = 0, and z = 1 gives 5000 - 0.25, which the last factor scales to about 1.
float DepthToLinear(float z) { return ((1.0f / (4999.75f * z - 5000.0f)) * -1250.0f - 0.25f) * 0.00020001f; }

int LensFlareProject(const LensFlare* flare, const float eye[3], const float rotation[9], float halfX,
                     float halfY, int width, int height, LensFlareView* view)
{
    float v[3];
    // A direction leaves the eye's position out, so such a flare does not shift as the viewer
    // moves.
    for (int i = 0; i < 3; ++i)
        v[i] = flare->kind == 0 ? flare->position[i] - eye[i] : flare->position[i];
    for (int c = 0; c < 3; ++c)
        view->camera[c] = v[0] * rotation[c] + v[1] * rotation[3 + c] + v[2] * rotation[6 + c];
    const float* c = view->camera;
    // The camera looks along negative c[2], so behind the eye the bounds turn negative and the
    // test fails. The negated form also turns down NaN, and the zero check covers a flare exactly
    // at the eye before the divisions.
    if (!(std::fabs(c[0]) <= -halfX * c[2] && std::fabs(c[1]) <= -halfY * c[2]) || c[2] == 0)
        return 0;
    view->screen[0] = -c[0] / c[2];
    view->screen[1] = -c[1] / c[2];
    view->pixel[0] = PixelOf(view->screen[0], halfX, width);
    view->pixel[1] = PixelOf(view->screen[1], halfY, height);
    return view->pixel[0] >= 0 && view->pixel[0] < width && view->pixel[1] >= 0 && view->pixel[1] < height;
}

float LensFlareEdgeFade(const float screen[2], float halfX, float halfY)
{
    // One margin serves both axes, so the fading band is equally wide at all four edges.
    float margin = std::min(halfX, halfY) / 32;
    return std::min(EdgeFade(screen[0], halfX, margin), EdgeFade(screen[1], halfY, margin));
}

float LensFlareVisibility(const LensFlare* flare, const LensFlareView* view, const unsigned char rgb[3],
                          float depth, float halfX, float halfY)
{
    if (rgb[0] <= LensFlareBright || rgb[1] <= LensFlareBright || rgb[2] <= LensFlareBright)
        return 0;
    // A point's distance goes on the same scale as DepthToLinear so that the two compare directly.
    // The fixed sky value 0.4 corresponds to a distance of about 2000.
    float expected = flare->kind == 0 ? std::clamp((-view->camera[2] - 0.25f) * 0.00020001f, 0.0f, 1.0f)
                                      : LensFlareSkyDepth;
    if (expected > DepthToLinear(depth))
        return 0;
    return LensFlareEdgeFade(view->screen, halfX, halfY);
}

void LensFlareDraw(const float eye[3], const float rotation[9])
{
    if (!SettingLensFlares || LensFlares.count == 0)
        return;
    float halfX = ScreenHalfWidth, halfY = ScreenHalfHeight;
    int any = 0;
    // The frame is read for every flare before the first one is drawn; otherwise light added by
    // one flare could brighten the pixel that tests the next.
    for (int i = 0; i < LensFlares.count; ++i) {
        LensFlare* flare = (LensFlare*)DynArrayAt(&LensFlares, i);
        // Cleared before the projection, so a flare out of view does not reach the drawing loop
        // with last frame's value.
        flare->visibility = 0;
        LensFlareView view;
        if (!LensFlareProject(flare, eye, rotation, halfX, halfY, FrameWidth, FrameHeight, &view))
            continue;
        flare->screen[0] = view.screen[0];
        flare->screen[1] = view.screen[1];
        unsigned char rgb[3] = {};
        float depth = 0;
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(view.pixel[0], view.pixel[1], 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
        glReadPixels(view.pixel[0], view.pixel[1], 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        flare->visibility = LensFlareVisibility(flare, &view, rgb, depth, halfX, halfY);
        any |= flare->visibility != 0;
    }
    if (!any)
        return;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    for (int i = 0; i < LensFlares.count; ++i) {
        const LensFlare* flare = (const LensFlare*)DynArrayAt(&LensFlares, i);
        if (flare->visibility == 0)
            continue;
        float sx = flare->screen[0], sy = flare->screen[1];
        for (int e = 0; e < flare->elementCount && e < LensFlareElementMax; ++e) {
            glBindTexture(GL_TEXTURE_2D, flare->textures[e]);
            RenderStats.textureChanges++;
            const float* rgb = flare->colours[e];
            glColor3f(flare->visibility * rgb[0], flare->visibility * rgb[1], flare->visibility * rgb[2]);
            float a = flare->offsets[e][0], b = flare->offsets[e][1], s = flare->sizes[e];
            // b moves along the line from the screen's centre to the flare, a at right angles to
            // it. Offsets (0, 1) land on the flare itself, (0, -1) on its mirror image across the
            // centre.
            float x = a * sy + b * sx, y = -a * sx + b * sy;
            glBegin(GL_QUADS);
            glTexCoord2f(0, 1);
            glVertex3f(x - s, y + s, -1);
            glTexCoord2f(0, 0);
            glVertex3f(x - s, y - s, -1);
            glTexCoord2f(1, 0);
            glVertex3f(x + s, y - s, -1);
            glTexCoord2f(1, 1);
            glVertex3f(x + s, y + s, -1);
            glEnd();
        }
    }
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
}
