// The tools EditorUpdate runs while a press on the view is held, and the
// lattice interpolation over the stroke base they share.
#pragma once

struct Terrain;

// The stroke base at world (x, z) on the lattice of a level (0 .. n).
float BaseHeightAt(int level, float x, float z);
// The same at an integer sample position.
float SnapSample(int level, int ix, int iz);

// One application at the world point c: modes 0-3 and 5-8.
void EditorBrushApply(const float c[2]);
// Snap's lattice cell under c replaced by the coarser level's plane.
void EditorSnapApply(const float c[2]);
// The Tile slider's tile round c, with its neighbours' edges.
void EditorTilePaint(const float c[2]);

// Makes the corners of tile (x, z) named in corners take family, when a
// tile with those corner families exists.
void TileEdgeUpdate(Terrain* terrain, int x, int z, int family, int corners);

// A sample index from a position in samples, limited to 0 .. last before
// the conversion, so no float is ever out of an int's range.
int EditorSampleIndex(double samples, int last);

// The world point under the mouse.
void EditorCursor(float out[2]);
