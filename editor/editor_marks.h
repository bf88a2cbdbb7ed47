// Marker shapes of the editor view, drawn in the ground plane (y = 0) of
// the current frame with the current colour (rings: editor/object_draw.h).
#pragma once

// The two-tone ring of a handle of size m (EditorPickUnit): the outline
// colour wide, the inner colour narrow; selected ones black round white,
// the others grey round black. alpha applies to both.
void EditorDrawHandle(float x, float z, float m, int selected, float alpha = 1);
// A line loop of 64 segments.
void EditorDrawCircle(float x, float z, float r);
