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

// A world point in the camera's frame: x right, y up, z ahead (the view
// direction), for an eye turned by rotation (row by row, columns right,
// up, backward, as SceneCamera has it).
void ViewCameraPoint(const float eye[3], const float rotation[9], const float point[3], float out[3]);
// 1 when a sphere of that radius about a point in the camera's frame
// touches the perspective view of half extents halfX, halfY at distance 1
// (no far plane).
int ViewSphereVisible(const float camera[3], float radius, float halfX, float halfY);
