// The arithmetic of overlay frames and widget rectangles.
#include "media/overlay_frame.h"

OverlayFrameSetup OverlayFrameCompute(int rows, float x, float y, float halfWidth, float halfHeight, int frameWidth,
                                      int frameHeight)
{
    // In double: the area's edge must land on its pixel (160 of 1280 x 720),
    // not a rounding step before it.
    double n = rows, hx = halfWidth, hy = halfHeight;
    OverlayFrameSetup f;
    if (hx / hy > 4.0 / 3.0) {
        // Wider than 4:3: the full height, centred across.
        f.left = (float)(-4.0 / 3.0 * hy);
        f.top = (float)hy;
        f.unit = (float)(2 * hy / n);
        f.pos = {(float)(x + (hx - 4.0 / 3.0 * hy) * n / (2 * hy)), y};
        f.scale = {(float)(frameHeight / n), (float)(-frameHeight / n)};
    } else {
        f.left = (float)-hx;
        f.top = (float)(0.75 * hx);
        f.unit = (float)(1.5 * hx / n);
        f.pos = {x, (float)(y - (hy - 0.75 * hx) * n / (1.5 * hx))};
        double s = 3.0 * frameWidth / (4.0 * n);
        f.scale = {(float)s, (float)-s};
    }
    return f;
}

WidgetRect WidgetRectAt(OverlayPair pos, OverlayPair scale, float width)
{
    double x = pos.x, y = pos.y;
    return {(int32_t)(x * scale.x), (int32_t)((y + 1) * scale.y), (int32_t)((x + width) * scale.x),
            (int32_t)(y * scale.y)};
}
