// What track load asks of the track editor under --editor (EditorEnabled):
// open over each loaded track, close before it is freed. Defined by the
// editor (editor/editor_state.cpp).
#pragma once

struct Terrain;
struct VoskWindow;

void EditorOpen(VoskWindow* window, Terrain* terrain);
// Safe when nothing is open, and twice.
void EditorClose();
