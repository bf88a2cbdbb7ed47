// The billboards drawn back to front: track billboards and the roost
// particles, keyed by their distance along the view, radix sorted, grouped
// by texture where that cannot change what is seen, and drawn as upright
// quads turned to the camera.
#pragma once

#include <cstdint>

// Keys count 1/1024 ft along the view's backward axis from the eye, offset
// so that the eye's own key is this.
constexpr int32_t BillboardEyeKey = 16777216;

// The key of a point p seen from eye along the backward axis, plus width.
// Kept at 0 or more for billboards beyond 16,000 ft in front of the eye.
int32_t BillboardSortKey(const float p[3], const float eye[3], const float backward[3], float width);

// Keys every drawable billboard (a texture and a non-zero tint alpha; the
// roost particles, the first RoostBillboardCount, with their width added)
// and lists those in front of the eye, farthest first, in BillboardSides;
// the list ends with -1. Returns the list and its length in *count.
int32_t* BillboardsSortedList(const float eye[3], const float backward[3], int* count);
// Stable least-significant-byte-first sort of billboard indices by their
// drawKey, ascending; scratch holds count entries. The result is in list.
void BillboardsRadixSort(int32_t* list, int32_t* scratch, int count);
// Moves the next billboard of the same texture within lookahead places up
// beside each one, when it passes every billboard in between without their
// extents overlapping as seen from the eye. right is the horizontal right
// vector of the view.
void BillboardsGroupByTexture(int32_t* list, int count, int lookahead, const float eye[3], const float right[3]);

// Keys, sorts, groups and draws them (the camera's rotation as the scene
// keeps it); the number drawn goes into RenderStats. Nothing is drawn when
// the view's backward axis is vertical.
void BillboardsDraw(const float eye[3], const float rotation[9]);
