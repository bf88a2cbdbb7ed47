// The track editor: one state block over the loaded track's live records,
// the undo ring of heights and shading, and the editor view's steps of the
// loops (keys, tick, drawing).
#pragma once

#include <cstdint>

struct Gradient;
struct StatueView;
struct Terrain;
struct VoskWindow;

constexpr int EditorUndoLevels = 8;

// One ring slot: S * S * 3 shading bytes and S * S heights.
struct UndoLevel {
    unsigned char* shading;
    float* heights;
};

// The gradients (editor/gradient.h), grown by doubling from 16.
struct EditorGradientList {
    Gradient* items;
    int32_t count;
    int32_t capacity;
    int64_t points = 0;  // all the gradients' points, kept so no cap walks them
};

struct EditorState {
    VoskWindow* window;
    Terrain* terrain;
    float* strokeBase;    // the heights at the last checkpoint
    int32_t dirty;        // heights changed since the last checkpoint
    float viewCentre[2];  // world x, z at the middle of the view
    int32_t press;        // 0 none, 1 on the view, EditorPressWidget + widget
    int32_t rightHeld;
    int32_t ticks;        // ticks of the current press
    float panAnchor[2];   // mouse pixels of the last pan step
    int32_t mode;         // EditorMode
    int32_t selectedGate;
    int32_t drag;
    float smudgeAnchor[2];
    EditorGradientList gradients;
    int32_t selectedPoint;
    int32_t selectedGradient;
    int32_t selectedBillboard;
    int32_t lastBillboard;
    int32_t selectedStatue;
    int32_t selectedDecal;
    UndoLevel undo[EditorUndoLevels];
    int32_t undoIndex;    // the slot the next checkpoint writes
    int32_t undoCount;    // filled slots; the newest holds the current state
    const char* status;
};

constexpr int32_t EditorPressWidget = 0x10000;

extern EditorState Editor;
// The panel widget under the mouse, -1 none, and where it was last found.
extern int EditorHover;
extern int EditorHoverX, EditorHoverY;

// Sets the state up for a freshly loaded track; the ring holds its heights.
void EditorOpen(VoskWindow* window, Terrain* terrain);
// Frees what EditorOpen allocated and leaves null pointers: safe twice.
void EditorClose();
// When the heights changed: the stroke base and a new ring slot take them.
void EditorCheckpoint();
// Back to the previous ring slot, or "No more undo levels!".
void EditorUndo();

// The hovered widget, recomputed when the mouse moved.
void EditorHoverRefresh();

// One input event of the editor view; 0 when the caller handles it.
int EditorKey(int key, int pressed);
// One 1/128 s tick of the editor view.
void EditorUpdate();
// One frame of the editor view (GL).
void EditorDraw();
// The triangles of the statues in view in black, in the view's world
// frame (GL), as many as a frame's statues may draw.
void EditorDrawStatueOutlines(const StatueView& view);

// The world point under a window pixel.
void EditorScreenToWorld(float out[2], const float pixel[2]);
// Ground height as TerrainHeightAt gives it, on the editor's terrain.
float EditorHeightAt(const Terrain* terrain, float x, float z);
// Size of handles and markers in world units, at least 1.
float EditorPickUnit();
// World units per window pixel at the current zoom.
float EditorPixelSize();

// Writes the track's files in save order; "Saved!" only when all did.
void EditorSave();
