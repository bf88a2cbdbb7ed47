// Overlay frames at distance 1 in front of the camera, measured in text
// rows, and the filled rectangle every overlay draws with. The arithmetic
// lives in overlay_frame.h.
#pragma once

#include "media/overlay_frame.h"

// Pushes the modelview and sets up a frame rows units high in the 4:3
// area centred in the view, its origin (x, y) units from the area's
// top-left corner, +y up. pos and scale map the origin to window pixels.
void OverlayBegin(int rows, float x, float y, OverlayPair* pos, OverlayPair* scale);
// Pushes the modelview and makes rows units fill the view's height, with
// the origin one row below the view's top-left corner.
void OverlayBeginScaled(int rows);
// Moves the origin by (dx, dy) units, keeping pos's pixel mapping right.
void OverlayTranslate(OverlayPair* pos, float dx, float dy);
// Pops what an overlay frame pushed.
void OverlayEnd();
// A blended rectangle in the current frame's units, untextured.
void DrawFilledRect(float red, float green, float blue, float alpha, float x0, float y0, float x1, float y1);
