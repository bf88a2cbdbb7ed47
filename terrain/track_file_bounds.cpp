#include "terrain/track_file_bounds.h"

#include "common/data_file_bounded.h"
#include "terrain/terrain.h"

#include <cstring>

namespace {

constexpr int64_t Samples = TerrainSamplesPerSideFor(TerrainSizeExponentMax);
constexpr int64_t Cells = TerrainCellsPerSideFor(TerrainSizeExponentMax);
constexpr int64_t HeaderRoom = 4096;
// Lists the editor grows without a count (decals, statues, flares...):
// tens of thousands of records of the longest line.
constexpr int64_t ListBytes = 64 << 20;

struct TrackFileBound {
    const char* name;
    int64_t bytes;
};

constexpr TrackFileBound Bounds[] = {
    {"terrain.hf", HeaderRoom + Samples * Samples * 2},
    {"shading.ppm", HeaderRoom + Samples * Samples * 3},
    {"shadingx2.ppm", HeaderRoom + Samples * Samples * 3},
    {"shadows.pgm", HeaderRoom + Samples * Samples},
    {"tilemap", Cells * Cells},
    // 256 tiles of a few dozen lines of up to 1 KB.
    {"tileinfo", 8 << 20},
    {"texturelist", 1 << 20},
    // 160 places, 256 checkpoints and 256 lap entries.
    {"timing_gates", 1 << 20},
    {"decals", ListBytes},
    {"statues", ListBytes},
    // The most billboards a file gives (65536) of the longest line the
    // save writes (five coordinates at their limit and a 1023-byte name).
    {"billboards", 2 * ListBytes},
    {"flaggers", ListBytes},
    // Any edinfo of ListBytes reads whole, and what the save writes of it
    // reads back: a gradient line of 21 bytes saves as up to 205.
    {"edinfo", 10 * ListBytes},
    {"lighting", ListBytes},
};

} // namespace

int64_t TrackFileBytesMax(const char* name)
{
    const char* slash = strrchr(name, '/');
    const char* base = slash ? slash + 1 : name;
    for (const TrackFileBound& bound : Bounds)
        if (strcmp(bound.name, base) == 0)
            return bound.bytes;
    return ListBytes;
}

DataFile* TrackFileRead(const char* path) { return DataFileOpenBounded(path, TrackFileBytesMax(path)); }
