// The perspective projection every view and overlay of the game uses, and
// the half extents of the view it leaves behind.
#pragma once

// The half width and half height of the view at distance 1 in front of the
// camera: an overlay at z = -1 spans -ScreenHalfWidth to ScreenHalfWidth.
extern float ScreenHalfWidth;
extern float ScreenHalfHeight;

// The half extents for a view of width x height pixels: wider than 4:3
// keeps a 4:3 screen's height and sees more at the sides; otherwise the
// field of view (degrees) is horizontal.
void ViewHalfExtents(float width, float height, float fieldOfView, float* halfX, float* halfY);
// Viewport, frustum from 0.25 to 5000 ft, the half extents stored; leaves
// the modelview current and at identity.
void SetViewProjection(float width, float height, float fieldOfView);
