// The editor's object tools over the track's lists: timing gates,
// billboards, statues and ground decals are picked, dragged, turned,
// copied and deleted at the world point under the mouse. Presses run from
// EditorKey, drags from EditorUpdate while the press on the view is held;
// the selections and the drag kind live in EditorState.
#pragma once

// Timing Gate: an end (drag 1 first, 2 second) or the half disc (drag 0).
void GatePress();
void GateDrag();
// Every lap-list entry of the selected gate made a switch point (plain
// entry) or not (entry + 100000). The section counts of the race's line
// store stay until the timing gates are read again.
void GateSwitchPointsSet();
void GateSwitchPointsClear();
// The panel's report on the selected gate's lap-list entries.
const char* GateSwitchPointText();

// Billboards: pick the next one under the cursor, or copy the selected one
// there; painting lays copies one spacing apart while held.
void BillboardPress();
void BillboardPaint();
// The track's own billboard under the cursor; fixed ones stay.
void BillboardDelete();
// The Height slider's value as the selected billboard's offset, re-seated.
void BillboardReseat();
// The selected billboard's texture name, "[none]" without one.
const char* BillboardTextureText();

// Statues: centre (drag 1, move) or rotate handle (drag 2, turn).
void StatuePress();
void StatueDrag();
void StatueDelete();
void StatueDuplicate();
// The statues between the selected one and the last spaced evenly on the
// line between them; "Bad match for interpolate!" when models or textures
// differ.
void StatueInterpolate();
// The selected statue, -1 when the selection names none.
int EditorSelectedStatue();

// Decals: centre (drag 1), rotate handle (drag 2), or a copy of the
// selected one at the cursor (drag 0, painting while held).
void DecalPick();
void DecalDrag();
// A copy of the selected decal: step 1 one spacing from it towards the
// cursor, 0 at the cursor; the Orientation choice gives its angle.
void DecalAdd(int step);
// Every decal within radius of the cursor (0: the pick radius).
void DecalDelete(float radius);
// 1 when decal i passes the "Hide different" filter.
int DecalShown(int i);

// The mode's press, per-tick part and keys (DEL, 'x', 'X', 'd'); the key
// returns 1 when it was the mode's.
void EditorObjectPress(int mode);
void EditorObjectDrag(int mode);
int EditorObjectKey(int key, int mode);

// Forward direction of an angle: (-sin a, -cos a) in x, z.
void EditorForward(float a, float out[2]);
// The angle whose forward direction points from (px, pz) towards w.
float EditorAngleTowards(float px, float pz, const float w[2]);
