// The one terrain record: an S x S height field with its tile map, shading,
// shadows, decals, per-tile ground parameters and the ground renderer's
// state, and the three sampling operations everything else stands on.
#pragma once

#include "common/dyn_array.h"

#include <cstdint>

constexpr int TerrainTileMax = 256;          // ground tiles per terrain
constexpr int TerrainFrictionPoints = 8;     // per tile
constexpr int TerrainRollResistPoints = 8;   // per tile
constexpr int TerrainRoostTypes = 4;         // per tile
constexpr int TerrainErosionValues = 8;      // per tile
constexpr int TerrainDecalBuckets = 8;       // per side
constexpr int GroundWindowLevels = 6;        // ground-texture window levels
constexpr int GroundWindowSide = 4;          // textures per window level side
constexpr int TerrainComposeBytes = 4194304; // scratch image for composing
constexpr int TerrainCameraCellNone = -1000000;
constexpr int TerrainUnloadedTextureSize = 128;
// Largest size exponent accepted: 8193 x 8193 samples.
constexpr int TerrainSizeExponentMax = 12;

// Index of each erosion value of a tile.
enum class TerrainErosion : int {
    Depth,
    Lower,
    Upper,
    Displacement,
    Radius,
    MaxSlope,
    OffSpeed,
    OnSpeed,
};

// One kind of dirt a tile throws; type 0 ends a tile's list.
struct RoostType {
    int32_t type;          // 0 none, 1 roost, 2 splash
    unsigned int texture;  // particle texture
    float count;           // particles per tick; the fraction is a probability
    float dig;
    float slipThreshold;   // ft/s at the contact point below which roost stays
    float slowAngle;       // spread (radians) at slowSpeed
    float fastAngle;       // spread at fastSpeed
    float slowSpeed;       // wheel spin (rad/s) at the slow end of the ramp
    float fastSpeed;
    float size;            // ft at birth
    float grow;            // ft per second
    float drag;            // fraction per second
    float vscale;
    float randomize;       // ft/s of random spread
    unsigned char colour[4];
    signed char fade[4];   // change per tick
};

// Progress of the resumable node-error pass.
struct TerrainErrorUpdate {
    int32_t stamp;      // version the front array reflects; minus it while a pass runs
    int32_t budgetLeft;
    int32_t level;
    int32_t x;
    int32_t z;
    int32_t halfDone;   // 1: the node's first triangle is finished
    int32_t row;
    float runningMax;
};

// Arrays of samples are row-major by z: sample (i, j) is at index j * S + i
// and lies at world x = i * spacing, z = j * spacing.
struct Terrain {
    float* heights;                   // S * S, feet
    float* nodeErrors;                // one per quadtree node, read by the mesh
    float* nodeErrorsNext;            // filled by the error pass, then swapped
    unsigned int* lowDetailTextures;  // m * m, row-major by z; null with method 1
    unsigned char* shading;           // S * S * 3, half scale (128 = full light)
    unsigned char* shadows;           // S * S, 0 lit to 255 shadowed
    unsigned char* tileMap;           // N * N tile indices, each below tileCount
    unsigned char* splitBits;         // one bit per quadtree node
    unsigned char* lowDetailDirty;    // one bit per low-detail texture
    int32_t* pageStamps;              // P * P; -1 never rendered, 0 clean, else frame
    DynArray decals;                  // Decal records in file order
    DynArray decalBuckets[TerrainDecalBuckets][TerrainDecalBuckets];
    DynArray mergeLists[2];
    unsigned int windowTextures[GroundWindowLevels][GroundWindowSide][GroundWindowSide];
    unsigned int* pageTextures;       // P * P, one per 128 x 128 samples
    int32_t windowFilled[GroundWindowLevels][GroundWindowSide][GroundWindowSide];
    int32_t windowStamps[GroundWindowLevels][GroundWindowSide][GroundWindowSide];
    int32_t groundTextureSize;        // texels per ground texture edge
    int32_t method;                   // GroundTextureMethod: 0 unloaded, 1, 2, 3
    uint32_t framebuffer;             // method 3's framebuffer object, 0 for none
    float extent;                     // (S - 1) * spacing
    float spacing;                    // feet between neighbouring samples
    float doubleSpacing;              // edge of one tile cell
    float cameraPosition[3];
    float viewDirection[3];
    float lodThreshold;
    float maxHeight;
    float minHeight;
    float loadedMinHeight;            // minHeight as loaded; ruts lower only minHeight
    float frictionValues[TerrainTileMax][TerrainFrictionPoints];
    float frictionSpeeds[TerrainTileMax][TerrainFrictionPoints];  // 0 ends the list
    float rollResistValues[TerrainTileMax][TerrainRollResistPoints][2];
    float rollResistSpeeds[TerrainTileMax][TerrainRollResistPoints];  // 0 ends the list
    RoostType roostTypes[TerrainTileMax][TerrainRoostTypes];
    float erosion[TerrainTileMax][TerrainErosionValues];  // indexed by TerrainErosion
    float lowDetailTexelScale;        // 1 / edge of the smallest low-detail texture
    int32_t sizeExponent;             // n
    int32_t samplesPerSide;           // S = 2^(n+1) + 1
    int32_t cameraCell[2];            // TerrainCameraCellNone for none
    unsigned int tileTextures[TerrainTileMax];
    unsigned char* tileImages[TerrainTileMax];  // RGBA with room for the MIP chain
    int32_t tileImageWidths[TerrainTileMax];
    int32_t tileImageHeights[TerrainTileMax];
    int32_t tileFamilyCodes[TerrainTileMax];
    int32_t tileCount;
    int32_t groundPolygonCount;
    int32_t decalDrawCount;
    int32_t viewOctantMask;
    int32_t lowDetailPerSide;         // m; 0 with method 1
    int32_t version;                  // 1 after loading, raised by every height change
    TerrainErrorUpdate errorUpdate;
    unsigned char composeBuffer[TerrainComposeBytes];
    int32_t lowDetailCursor;
    int32_t frameCounter;             // 1 to 2147483647 and round again; 0 after loading
    int32_t modified;                 // 1 once a height changed since loading
    int32_t locked;                   // 1 when heights must not change (online)
    int32_t decalsRead;               // 1 when a "decals" file was read: the save writes one
    int64_t decalArea;                // charged to LoadBudgetDecalArea, given back with the names
};
static_assert(sizeof(TerrainErrorUpdate) == 8 * 4);

// The one static record; never null, never changes.
extern Terrain* ActiveTerrain;

// Sizes that follow from the size exponent n.
constexpr int TerrainCellsPerSideFor(int n) { return 1 << n; }                    // N
constexpr int TerrainSamplesPerSideFor(int n) { return (2 << n) + 1; }            // S
constexpr int TerrainPagesPerSideFor(int n) { return n >= 6 ? 1 << (n - 6) : 0; } // P
constexpr int64_t TerrainNodeCountFor(int n) { return ((int64_t)4 << (2 * n)) / 3; }          // 4 N N / 3

// Back to the unloaded state without freeing anything: pointers null, tile
// textures 0, no decal list, camera cell none, counters 0, method 0,
// ground texture size 128.
void TerrainSetUnloaded(Terrain* terrain);
// On an unloaded or allocated record (never on uninitialised memory):
// frees whatever arrays are held, then sizes the record for exponent n and
// spacing and allocates every array that depends only on them: heights,
// both node-error arrays and the split bits, shading, shadows and tile map
// (all zero), the page stamps (-1) and page texture ids (0). Version 1,
// error pass at its start. 0 for an unusable n or spacing (record unloaded).
int TerrainAllocate(Terrain* terrain, int n, float spacing);
// Frees every array the record holds and leaves it unloaded. GL objects
// named in it must be deleted first by their owners.
void TerrainRelease(Terrain* terrain);
// For tests, which load many fields in one process: the static record
// released, its decal names freed and every field back as at start-up,
// the tile tables a track's files filled included.
void TerrainRecordReset();

// Ground height at world (x, z): the plane of the cell triangle under the
// point; border samples extend outward. 0 on an unloaded terrain.
double TerrainHeightAt(const Terrain* terrain, float x, float z);
// Weighted mean height round (x, z): weight 1 within r, falling to 0 one
// spacing further out; border samples extend outward. Keeps cameras above
// the ground.
float TerrainDiscAverage(const Terrain* terrain, float x, float z, float r);
// Upward normal of the same triangle, not normalised: y is spacing squared.
void TerrainNormal(const Terrain* terrain, float x, float z, float out[3]);
// Row-major 3 x 3 frame whose columns are right, up and back for an object
// standing on ActiveTerrain at (x, z) turned by heading. heading >= 3.25
// gives the identity; heading <= -2 pi ignores the ground's slope.
void TerrainAlignedFrame(float out[9], float x, float z, float heading);
