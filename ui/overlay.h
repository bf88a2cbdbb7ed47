// Overlay frames at distance 1 in front of the camera, measured in text
// rows, and the filled rectangle every overlay draws with.
#pragma once

// Pushes the modelview and makes rows units fill the view's height, with
// the origin one row below the view's top-left corner.
void OverlayBeginScaled(int rows);
// Pops what an overlay frame pushed.
void OverlayEnd();
// A blended rectangle in the current frame's units, untextured.
void DrawFilledRect(float red, float green, float blue, float alpha, float x0, float y0, float x1, float y1);
