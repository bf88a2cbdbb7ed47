// Loading a track folder whole: its terrain, timing gates and start
// places, the roost particles' billboards, the flaggers, billboards and
// statues, the lighting, the map and the object grid, with the digest of
// the files that decide the race. Every track file is "@" + folder + "/" +
// its name; the folder is TrackName.folder (terrain/terrain_values.h).
#pragma once

constexpr int RoostBillboardCount = 2000;  // the first billboards of every track
constexpr int TrackDigestBytes = 20;

// RIPEMD-160 of the last track loaded: terrain.hf, terrain.png,
// texturelist, tilemap, tileinfo, timing_gates, statues, then each distinct
// statue shape file in order of first use.
extern unsigned char TrackDigest[TrackDigestBytes];
// The track's "map.png", 0 when it has none.
extern unsigned int TrackMapTexture;

// Loads TrackName.folder and sets TrackName.display (the track list's name,
// else the folder). 0 when the terrain does not load, or when a close
// request (common/close_request.h) stops it between its stages: both
// TrackName texts are freed and cleared, the object lists are empty and
// TrackDigest is all zeros. The texts are owned: malloc'd by whoever sets
// the folder.
int TrackLoad();
// Frees what a load made, start places included; TrackName, TrackDigest,
// the lighting values and the map texture stay.
void TrackFree();
// TrackFree when a track is loaded, then both TrackName texts freed and
// cleared and TrackDigest zeroed: as after a load that failed.
void TrackUnload();

// The first of the RoostBillboardCount billboards the last load made for
// the roost particles; whoever loads a track for bikes hands it to the
// roost pool (bike/roost.h).
extern int TrackRoostFirstBillboard;

struct Terrain;
struct VoskWindow;
// Under --editor (EditorEnabled) the editor opens over each loaded track
// and closes before the track is freed. The editor sits above the track,
// so start-up registers the two; null ones are skipped.
struct TrackEditorHooksRecord {
    void (*open)(VoskWindow* window, Terrain* terrain);
    void (*close)();
};
extern TrackEditorHooksRecord TrackEditorHooks;
