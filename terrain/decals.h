// Ground decals and the 8 x 8 buckets that find the decals under a ground
// texture: each bucket keeps, ascending, the indices of the decals whose
// bounding box touches it.
#pragma once

#include <cstdint>

struct Terrain;

// One element of the terrain's decal list.
struct Decal {
    unsigned char* pixels;  // RGBA chain (method 1), else null; the image cache's
    int32_t width;
    int32_t height;
    unsigned int texture;   // methods 2 and 3, else 0; the texture cache's
    float x;                // centre, feet
    float z;
    float angle;            // radians
    float size;             // one edge, feet
    float aspect;           // the other edge as a multiple of size
    float sine;
    float cosine;
    char* name;             // the picture's data name as the file gave it; owned
};

// Decals one "decals" file gives: thousands of times the shipped track's
// three, and few enough that the save's longest lines (some 1.1 KB, most
// of it the name) stay within the file's byte bound, so it reads back.
constexpr int DecalFileMax = 1 << 15;
// Either edge of one decal (size and size x aspect) in feet at the most:
// far above the shipped track's longest (56) and the sizes the ground
// renderer splits for one driver (1000).
constexpr float DecalEdgeMax = 2048.0f;
// 1 when both edges are finite and within DecalEdgeMax.
int DecalEdgesWithin(const Decal& decal);
// The square feet the decal is charged to LoadBudgetDecalArea: its edges,
// each taken as at least a foot (a sliver still spans its buckets and
// pages), multiplied and rounded up.
int64_t DecalArea(const Decal& decal);
// Charges the decal's area to the budget and the terrain: 1, or 0 after
// the budget's line naming fileName.
int DecalCharge(Terrain* terrain, const Decal& decal, const char* fileName);
// Gives one decal's area back, never more than the terrain holds charged.
void DecalRelease(Terrain* terrain, const Decal& decal);

// Half-extents of the decal's bounding box.
void DecalHalfExtents(const Decal* decal, float* hx, float* hz);
// Marks the ground textures under the decal for re-rendering.
void DecalInvalidate(Terrain* terrain, int index);
// Invalidates, then enters the index into every bucket its box spans.
void DecalInsert(Terrain* terrain, int index);
// Invalidates, then takes the index out of every bucket its box spans;
// the record stays in the list.
void DecalRemove(Terrain* terrain, int index);
// Empties the buckets and inserts every decal in index order.
void DecalsRebuild(Terrain* terrain);
// Ascending indices, without repeats, of the decals in the buckets that the
// world rectangle spans. Owned by the terrain, valid until the next call.
const int32_t* DecalsInRect(Terrain* terrain, float x0, float z0, float x1, float z1, int* count);

// Creates the empty decal list, its buckets and merge lists (a no-op when
// they exist): they exist whenever a terrain is loaded.
void DecalListsCreate(Terrain* terrain);
// Appends a decal, copying name; sine and cosine are set from the angle.
// Returns its index.
int DecalAppend(Terrain* terrain, const Decal& decal, const char* name);
// Frees every decal's name and gives back the area charged for the
// terrain's decals (the lists themselves go with the record).
void DecalNamesFree(Terrain* terrain);
