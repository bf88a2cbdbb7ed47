// What a track is furnished with besides its ground: statues (placed
// models that bikes collide with), billboards (textured quads: spectators,
// banners, trees and the roost particles) and flaggers (billboards whose
// picture changes during the race). Their lists, the track files
// "statues", "billboards" and "flaggers", and the editor's writers.
//
// Every record keeps the names it was made from, so a file written back
// holds the same names even when a model, texture or shape did not load.
#pragma once

#include "common/dyn_array.h"

#include <cstdint>

struct ModelPart;
struct ShapeSet;

// A heading from here on turns the statue to face the viewer.
constexpr float StatueFaceViewerHeading = 3.25f;
// A "statues" file is read up to this many statues, far above the game's
// tracks (a few dozen): each costs its record, grid entries and a test
// for every bike on every tick.
constexpr int StatueFileMax = 16384;
// The triangles the statues may draw in one frame, the nearest first
// (StatuesDraw). At least one model at the model bound (ModelTriangleMax,
// 524,288), so that any one statue a file gives is drawn; and every statue
// of what players make of the game's own models, each at its largest
// level, all in view at once: the shipped track's statues with its gates
// (5,496) and a wall of 1000 tyre stacks (624 each) 629,496; 16,384 hay
// bales (24 each) 393,216; a grandstand of 298k beside the shipped
// statues 303.5k. Farther statues wait for a nearer view.
constexpr int64_t StatueFrameTriangleMax = 640 << 10;
constexpr int BillboardTintLength = 8;  // "#rrggbb#"
constexpr int FlaggerCheckpoints = 4;
constexpr int StartFlaggerPoses = 5;
constexpr int LapFlaggerBoards = 4;

struct Statue {
    ModelPart* model;        // null for none
    ShapeSet* shape;         // shares the cached spheres, placed only as a copy; null for none
    unsigned int texture;    // 0 when none
    unsigned int normalMap;  // 0 when none
    unsigned int specularMap;
    float x;
    float y;                 // ground height at (x, z) plus the height offset
    float z;
    float heightOffset;
    float heading;           // radians; StatueFaceViewerHeading or more faces the viewer
    float frame[9];          // TerrainAlignedFrame(x, z, heading)
    float faceViewer;        // 2^heading when facing the viewer, else 0
    float radius;            // about (x, y, z), holding every level of its model: the view's test
    int32_t lastHitTick;     // race tick of the latest contact with a bike
    const char* modelName;   // interned names as given; null for none
    const char* textureName;
    const char* shapeName;
};

struct Billboard {
    float x;
    float y;                 // ground height at (x, z) plus the height offset
    float z;
    float size;              // the roost code writes the particle size here
    float heightOffset;
    float size2;
    int32_t drawKey;         // the scene renderer's sort key, every frame
    unsigned int texture;    // 0 draws nothing
    unsigned char tint[4];   // r, g, b, a
    const char* textureName; // interned, without the tint; null for none
};

struct Flagger {
    int32_t billboard;
    unsigned int idleTexture;
    unsigned int alertTexture;
    int32_t checkpoints[FlaggerCheckpoints];  // -1 for none
};

// The starter walks from a to b and changes pose by the race clock.
struct StartFlaggerRecord {
    int32_t billboard;  // -1 none
    unsigned int poses[StartFlaggerPoses];
    float a[3];
    float b[3];
    float walkSeconds;
};
// The lap-board holder shows the board of the leader's lap count.
struct LapFlaggerRecord {
    int32_t billboard;  // -1 none
    unsigned int boards[LapFlaggerBoards];
};

// Of Statue: the starting-gate statues first, then the track's own.
extern DynArray Statues;
// Of Billboard: the roost particles, the flaggers', then the track's own.
extern DynArray Billboards;
// Of int32_t, two per billboard: the scene renderer's sorting scratch.
extern DynArray BillboardSides;
// Of Flagger: the marshals.
extern DynArray Flaggers;
extern StartFlaggerRecord StartFlagger;
extern LapFlaggerRecord LapFlagger;
// Only statues and billboards from these indices on belong to the track's
// files and are written back.
extern int FirstTrackStatue;
extern int FirstTrackBillboard;

inline Statue* StatueAt(int i) { return (Statue*)DynArrayAt(&Statues, i); }
inline Billboard* BillboardAt(int i) { return (Billboard*)DynArrayAt(&Billboards, i); }
inline Flagger* FlaggerAt(int i) { return (Flagger*)DynArrayAt(&Flaggers, i); }

// Empty lists with room for 16 (the lists also start themselves on first use).
void TrackObjectsCreate();
// Frees every statue (StatueFree) and the four lists; the starter and
// lap-board records and the first track indices stay.
void TrackObjectsFree();

// Loads the model, texture with its normal and specular maps, and shape,
// seats the statue on ActiveTerrain and appends it. Names may be null.
// Returns its index.
int StatueCreate(float x, float heightOffset, float z, float heading, const char* modelName,
                 const char* textureName, const char* shapeName);
// Appends a ready record as it is (the generator furnishes tracks so,
// without loading anything). Returns its index.
int StatueAppend(const Statue* statue);
// Frees the statue's shape; the record stays in the list.
void StatueFree(Statue* statue);
// Forgets the models' reaches kept for placing statues (TrackObjectsFree).
void StatueReachesForget();
// Ground height plus offset, and the frame, after a move or turn.
void StatueSeat(Statue* statue);
// When name ends with suffix: TextureLoad of the name with that suffix
// replaced. Else 0.
unsigned int TextureVariantLoad(const char* name, const char* suffix, const char* replacement);

// A name may start with a tint "#rrggbb#"; the rest names the texture.
int BillboardCreate(float x, float heightOffset, float z, float size, float size2, const char* name);
int BillboardAppend(const Billboard* billboard);
// Splits a tint off name: 1 and *rgb filled when name starts with one.
int BillboardTint(const char* name, unsigned char rgb[3]);

// The readers of the track files at data names or paths; a missing file
// gives no objects. Marshals' checkpoints are limited to checkpointCount.
void StatuesRead(const char* path);
void BillboardsRead(const char* path);
void FlaggersRead(const char* path, int checkpointCount);

// "@" + TrackName's folder + "/statues" or "/billboards": whole or nothing,
// 1 on success; "Can't open 'statues'" (or 'billboards') when the file
// cannot be created.
int StatuesWrite();
int BillboardsWrite();
// The same into any folder prefix: a data name or a path.
int StatuesWriteFolder(const char* folder);
int BillboardsWriteFolder(const char* folder);
