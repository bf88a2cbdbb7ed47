// The object modes' overlays on the editor view: gates with their half
// discs, end rings and numbers; billboard markers; statue and decal arrow
// markers, the selected object highlighted.
#pragma once

// A flat ring at height 0 from radius r - w/2 to r + w/2.
void EditorDrawRing(float x, float z, float r, float w);
// Rings at (0, 0) and (0, -L), a bar between and an arrow head, in the
// current frame; the far ring is the rotate handle.
void EditorDrawArrowMarker(float r, float length, float w);
// The overlay of Timing Gate, Billboards, Statues or Decals mode at the
// cursor w; nothing in other modes.
void EditorDrawObjectOverlay(int mode, const float w[2]);
