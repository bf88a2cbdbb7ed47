// The arithmetic of overlay frames and widget rectangles, apart from GL so
// layouts are checked without a window.
#pragma once

#include "settings/widget.h"

// A frame's current origin in its units, and the scale from units to
// window pixels: (u, v) from the origin lies at pixel
// ((pos.x + u) * scale.x, (pos.y + v) * scale.y).
struct OverlayPair {
    float x, y;
};

// Every box's border, in units (a widget row is 1 unit high).
constexpr float WidgetBorder = 0.125f;

// A frame of rows units high in the 4:3 area fitted and centred in the
// view; +y up, origin at (x, y) from the area's top-left corner.
struct OverlayFrameSetup {
    float left, top;  // the area's corner in view units at distance 1
    float unit;       // view units per frame unit
    OverlayPair pos, scale;
};
OverlayFrameSetup OverlayFrameCompute(int rows, float x, float y, float halfWidth, float halfHeight, int frameWidth,
                                      int frameHeight);

// The rectangle of a widget one row high and width units wide at pos.
WidgetRect WidgetRectAt(OverlayPair pos, OverlayPair scale, float width);
