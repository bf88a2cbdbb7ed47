// The static terrain record, its unloaded state and its arrays.
#include "common/memory.h"
#include "terrain/decals.h"
#include "terrain/terrain.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Zero-filled at start-up: only the few non-zero fields of the unloaded
// state are set before anything can read it.
Terrain TerrainStatic;

// Runs once, as the initialiser of ActiveTerrain, so the record is in its unloaded state as soon
// as that pointer is set.
Terrain* TerrainStaticRecord()
{
    TerrainSetUnloaded(&TerrainStatic);
    return &TerrainStatic;
}

} // namespace

Terrain* ActiveTerrain = TerrainStaticRecord();

// Overwrites the pointers without freeing them, so a record that still owns arrays has to go
// through TerrainRelease. It leaves errorUpdate and lodThreshold as they were.
void TerrainSetUnloaded(Terrain* terrain)
{
    terrain->heights = nullptr;
    terrain->nodeErrors = nullptr;
    terrain->nodeErrorsNext = nullptr;
    terrain->lowDetailTextures = nullptr;
    terrain->shading = nullptr;
    terrain->shadows = nullptr;
    terrain->tileMap = nullptr;
    terrain->splitBits = nullptr;
    terrain->lowDetailDirty = nullptr;
    terrain->pageStamps = nullptr;
    terrain->pageTextures = nullptr;
    terrain->decals = DynArray{};
    for (auto& row : terrain->decalBuckets)
        for (DynArray& bucket : row)
            bucket = DynArray{};
    terrain->mergeLists[0] = DynArray{};
    terrain->mergeLists[1] = DynArray{};
    memset(terrain->tileTextures, 0, sizeof terrain->tileTextures);
    for (unsigned char*& image : terrain->tileImages)
        image = nullptr;
    terrain->cameraCell[0] = TerrainCameraCellNone;
    terrain->cameraCell[1] = TerrainCameraCellNone;
    terrain->frameCounter = 0;
    terrain->modified = 0;
    terrain->locked = 0;
    terrain->decalsRead = 0;
    terrain->method = 0;
    terrain->framebuffer = 0;
    terrain->groundTextureSize = TerrainUnloadedTextureSize;
    // No sizes without arrays: sampling an unloaded record reads nothing.
    terrain->sizeExponent = 0;
    terrain->samplesPerSide = 0;
    terrain->lowDetailPerSide = 0;
    terrain->tileCount = 0;
    terrain->version = 0;
    terrain->spacing = 0;
    terrain->doubleSpacing = 0;
    terrain->extent = 0;
}

// Ends in the unloaded state, so no freed pointer stays behind and a second call hands free only
// nulls.
void TerrainRelease(Terrain* terrain)
{
    free(terrain->heights);
    free(terrain->nodeErrors);
    free(terrain->nodeErrorsNext);
    free(terrain->lowDetailTextures);
    free(terrain->shading);
    free(terrain->shadows);
    free(terrain->tileMap);
    free(terrain->splitBits);
    free(terrain->lowDetailDirty);
    free(terrain->pageStamps);
    free(terrain->pageTextures);
    DynArrayFree(&terrain->decals);
    for (auto& row : terrain->decalBuckets)
        for (DynArray& bucket : row)
            DynArrayFree(&bucket);
    DynArrayFree(&terrain->mergeLists[0]);
    DynArrayFree(&terrain->mergeLists[1]);
    TerrainSetUnloaded(terrain);
}

void TerrainRecordReset()
{
    // Goes first, while the record's fields are still in place; the steps below wipe them.
    DecalNamesFree(&TerrainStatic);
    TerrainRelease(&TerrainStatic);
    // Also resets what TerrainSetUnloaded leaves alone, and drops pointers, so it must follow the
    // release.
    TerrainStatic = Terrain{};
    TerrainSetUnloaded(&TerrainStatic);
}

// Returns 1 with the arrays in place, or 0 for bad arguments. The old contents are gone either
// way, and after a 0 the record stays unloaded.
int TerrainAllocate(Terrain* terrain, int n, float spacing)
{
    TerrainRelease(terrain);
    if (n < 0 || n > TerrainSizeExponentMax || !std::isfinite(spacing) || spacing <= 0)
        return 0;
    int samples = TerrainSamplesPerSideFor(n);
    float extent = (float)(samples - 1) * spacing;
    // A finite spacing can still overflow here: 1e38 across 4 cells is beyond the largest float.
    if (!std::isfinite(extent))
        return 0;

    terrain->sizeExponent = n;
    terrain->samplesPerSide = samples;
    terrain->spacing = spacing;
    terrain->doubleSpacing = 2 * spacing;
    terrain->extent = extent;
    // Starts at 1, not 0: TerrainUpdateErrors marks a running pass by the negated version, and 0
    // has no negative.
    terrain->version = 1;
    terrain->errorUpdate = TerrainErrorUpdate{};
    // TerrainUpdateErrors resets the level only when a pass ends, so the first pass needs its
    // finest level from here.
    terrain->errorUpdate.level = n;

    size_t sampleCount = (size_t)samples * (size_t)samples;
    size_t cells = (size_t)TerrainCellsPerSideFor(n);
    size_t nodes = (size_t)TerrainNodeCountFor(n);
    size_t pages = (size_t)TerrainPagesPerSideFor(n) * (size_t)TerrainPagesPerSideFor(n);
    terrain->heights = (float*)MustCalloc(sampleCount, sizeof(float));
    terrain->nodeErrors = (float*)MustCalloc(nodes, sizeof(float));
    // Filled by a running pass and swapped with nodeErrors once complete, so readers never see a
    // half-finished set.
    terrain->nodeErrorsNext = (float*)MustCalloc(nodes, sizeof(float));
    // One bit per node, rounded up to whole bytes: 85 nodes take 92 / 8 = 11.
    terrain->splitBits = (unsigned char*)MustCalloc((nodes + 7) / 8, 1);
    terrain->shading = (unsigned char*)MustCalloc(sampleCount, 3);
    terrain->shadows = (unsigned char*)MustCalloc(sampleCount, 1);
    terrain->tileMap = (unsigned char*)MustCalloc(cells * cells, 1);
    // Without pages both pointers stay null from the release above.
    if (pages) {
        terrain->pageStamps = (int32_t*)MustMalloc(pages * sizeof(int32_t));
        for (size_t k = 0; k < pages; k++)
            terrain->pageStamps[k] = -1;
        terrain->pageTextures = (unsigned int*)MustCalloc(pages, sizeof(unsigned int));
    }
    return 1;
}
