// The editor's state block, open and close, and the undo ring.
#include "editor/editor.h"

#include "editor/editor_panel.h"
#include "editor/gradient.h"

#include "common/memory.h"
#include "terrain/ground_dirty.h"
#include "terrain/terrain.h"
#include "terrain/terrain_values.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

// Keeps the state of the editing session and a ring of terrain snapshots for undo. EditorOpen
// allocates the buffers and takes the first snapshot, EditorCheckpoint adds one when the terrain
// is dirty, EditorUndo steps back, and EditorClose frees it all. The newest level mirrors the
// terrain as of the last checkpoint, and strokeBase holds the same heights. undoIndex is the slot
// to write next, so the newest level lies just before it.
EditorState Editor;
int EditorHover = -1;
int EditorHoverX = -1000000, EditorHoverY = -1000000;

namespace {

size_t SampleCount(const Terrain* terrain)
{
    // Both sides are widened before multiplying, so the product is formed in size_t.
    return (size_t)terrain->samplesPerSide * (size_t)terrain->samplesPerSide;
}

// The plain tiles that precede the first transition: tile i whose family
// bytes are both i.
int PlainTileCount(const Terrain* terrain)
{
    int count = 0;
    while (count < terrain->tileCount) {
        int32_t code = terrain->tileFamilyCodes[count];
        if (((code >> 8) & 0xff) != count || ((code >> 16) & 0xff) != count)
            break;
        count++;
    }
    return count;
}

} // namespace

void EditorCheckpoint()
{
    Editor.status = "OK";
    // Without a change no level is stored, so repeated checkpoints do not fill the ring with equal
    // copies.
    if (!Editor.dirty)
        return;
    Editor.dirty = 0;
    const Terrain* terrain = Editor.terrain;
    size_t samples = SampleCount(terrain);
    UndoLevel& level = Editor.undo[Editor.undoIndex];
    memcpy(Editor.strokeBase, terrain->heights, samples * sizeof(float));
    memcpy(level.heights, terrain->heights, samples * sizeof(float));
    memcpy(level.shading, terrain->shading, samples * 3);
    // Once the ring is full, the next write replaces the oldest level and the count stays at
    // EditorUndoLevels.
    Editor.undoIndex = (Editor.undoIndex + 1) % EditorUndoLevels;
    Editor.undoCount = std::min(Editor.undoCount + 1, EditorUndoLevels);
}

void EditorUndo()
{
    // Stores pending changes as the newest level, so the step below drops those and not an older
    // edit.
    EditorCheckpoint();
    // A single remaining level is the present state itself, with nothing before it to restore.
    if (Editor.undoCount <= 1) {
        Editor.status = "No more undo levels!";
        return;
    }
    Editor.undoCount--;
    // Adding EditorUndoLevels - 1 steps back one slot without going negative. With three levels in
    // slots 0 to 2 and undoIndex 3, the index becomes 2 and slot 1 is restored.
    Editor.undoIndex = (Editor.undoIndex + EditorUndoLevels - 1) % EditorUndoLevels;
    const UndoLevel& level = Editor.undo[(Editor.undoIndex + EditorUndoLevels - 1) % EditorUndoLevels];
    Terrain* terrain = Editor.terrain;
    size_t samples = SampleCount(terrain);
    Editor.dirty = 0;
    memcpy(Editor.strokeBase, level.heights, samples * sizeof(float));
    memcpy(terrain->heights, level.heights, samples * sizeof(float));
    memcpy(terrain->shading, level.shading, samples * 3);
    terrain->version++;
    int side = terrain->samplesPerSide;
    // The whole square is invalidated, because the restored level can differ at any sample.
    GroundTexturesInvalidate(terrain, 0, 0, side, side);
    Editor.status = "Undo!";
}

void EditorOpen(VoskWindow* window, Terrain* terrain)
{
    // A second open without a close would leak the ring.
    EditorClose();
    Editor.press = Editor.rightHeld = Editor.ticks = 0;
    Editor.window = window;
    Editor.terrain = terrain;
    Editor.mode = EditorRaise;
    Editor.selectedGate = Editor.selectedPoint = Editor.selectedGradient = Editor.lastBillboard = -1;
    Editor.selectedBillboard = Editor.selectedStatue = Editor.selectedDecal = 0;
    Editor.gradients = {(Gradient*)MustMalloc(GradientRoom * sizeof(Gradient)), 0, GradientRoom};
    Editor.viewCentre[0] = Editor.viewCentre[1] = terrain->extent / 2;

    size_t samples = SampleCount(terrain);
    for (UndoLevel& level : Editor.undo) {
        level.shading = (unsigned char*)MustMalloc(samples * 3);
        level.heights = (float*)MustMalloc(samples * sizeof(float));
    }
    Editor.undoIndex = Editor.undoCount = 0;
    Editor.strokeBase = (float*)MustMalloc(samples * sizeof(float));

    // Forces the first snapshot. Otherwise the checkpoint would return early, leaving strokeBase
    // unfilled and undo without a starting state. It must follow the allocations it copies into.
    Editor.dirty = 1;
    EditorCheckpoint();

    int plain = PlainTileCount(terrain);
    MenuSlider& tile = EditorPanel.tile;
    tile.maximum = plain > 0 ? plain - 1 : 0;
    // The slider's value outlives the track: never a tile past the table.
    tile.value = std::clamp(tile.value, tile.minimum, tile.maximum);
    if (TrackName.folder)
        EdinfoRead((std::string("@") + TrackName.folder + "/edinfo").c_str());
    Editor.status = "OK";
}

void EditorClose()
{
    free(Editor.strokeBase);
    Editor.strokeBase = nullptr;
    for (UndoLevel& level : Editor.undo) {
        free(level.shading);
        free(level.heights);
        level = {nullptr, nullptr};
    }
    Editor.undoIndex = Editor.undoCount = 0;
    // Each gradient is released before the array that holds it.
    for (int i = 0; i < Editor.gradients.count; ++i)
        GradientFree(&Editor.gradients.items[i]);
    free(Editor.gradients.items);
    Editor.gradients = {nullptr, 0, 0};
    Editor.press = Editor.rightHeld = 0;
    // EditorKey ignores events while this is null.
    Editor.terrain = nullptr;
}
