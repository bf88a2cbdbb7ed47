// Writing the editable terrain files back, whole or not at all: every file
// goes to a temporary beside its target, and the targets are replaced as
// one commit only once every one of them was written cleanly.
#include "terrain/terrain_files.h"

#include "common/console.h"
#include "common/data_file.h"
#include "common/data_save.h"
#include "media/image.h"
#include "terrain/decals.h"
#include "terrain/terrain.h"
#include "terrain/terrain_values.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The replacing streams of one save, in the order they are renamed.
struct SaveStreams {
    // Streams stay owned here until CommitAll takes them, so a return from SaveFolderFiles at any
    // point before that drops what was opened.
    std::vector<DataFile*> streams;
    ~SaveStreams()
    {
        // After a commit the list is empty and this does nothing; before one it abandons every
        // stream opened so far, leaving the targets as they were.
        for (DataFile* stream : streams)
            DataFileAbandon(stream);
    }
    DataFile* Open(const std::string& folder, const char* name)
    {
        DataFile* stream = DataFileCreateReplacing((folder + "/" + name).c_str());
        if (!stream) {
            ConsolePrintf("Can't open '%s'", name);
            return nullptr;
        }
        // Only a stream that did open is listed, so neither the destructor nor the commit meets a
        // null.
        streams.push_back(stream);
        return stream;
    }
    // Hands over the whole list in one call. It is cleared whatever the result, since the
    // destructor would otherwise abandon streams that DataFileCommitAll has already dealt with.
    int CommitAll()
    {
        int done = DataFileCommitAll(streams.data(), (int)streams.size());
        streams.clear();
        return done;
    }
};

// Sends the bytes in pieces of at most 1 MiB, because the piece length is an int while count is a
// size_t: 2,500,000 bytes go as 1,048,576, 1,048,576 and 402,848. The first short write ends it
// with 0; a count of zero succeeds without writing.
int WriteAll(DataFile* stream, const void* bytes, size_t count)
{
    const unsigned char* p = (const unsigned char*)bytes;
    while (count > 0) {
        int chunk = (int)std::min(count, (size_t)1 << 20);
        if (DataFileWrite(stream, p, chunk) != chunk)
            return 0;
        p += chunk;
        count -= (size_t)chunk;
    }
    return 1;
}

// Writes a binary PPM: a text header, then three bytes a sample. The terrain keeps its shading at
// half scale, so doubled picks between the stored bytes and a copy at full scale.
int WriteShading(DataFile* stream, const Terrain* terrain, int doubled)
{
    int s = terrain->samplesPerSide;
    if (DataFilePrintf(stream, "P6\n%d %d\n255\n", s, s) < 0)
        return 0;
    size_t bytes = (size_t)s * (size_t)s * 3;
    if (!doubled)
        return WriteAll(stream, terrain->shading, bytes);
    std::vector<unsigned char> full(bytes);
    // The product is an int, so it is capped before it is narrowed: 100 becomes 200, and 140
    // becomes 255 rather than wrapping to 24.
    for (size_t k = 0; k < bytes; k++)
        full[k] = (unsigned char)std::min(terrain->shading[k] * 2, 255);
    return WriteAll(stream, full.data(), bytes);
}

int WriteDecals(DataFile* stream, const Terrain* terrain)
{
    for (int k = 0; k < terrain->decals.count; k++) {
        const Decal* d = (const Decal*)terrain->decals.data + k;
        if (DataFilePrintf(stream, "[%f %f] %f %f %f %s\n", (double)d->x, (double)d->z, (double)d->angle,
                           (double)d->size, (double)d->aspect, d->name ? d->name : "") < 0)
            return 0;
    }
    return 1;
}

int SaveFolderFiles(Terrain* terrain, const char* folder);

} // namespace

int TerrainSave(Terrain* terrain)
{
    // With no track loaded there is no folder to build a path from, so the save fails before
    // anything is opened.
    if (!TrackName.folder) {
        ConsolePrint("Can't open 'terrain.hf'");
        return 0;
    }
    return TerrainSaveFolder(terrain, ("@" + std::string(TrackName.folder)).c_str());
}

int TerrainSaveFolder(Terrain* terrain, const char* folder)
{
    // "terrain.png" renamed apart from "terrain.hf" would put new heights
    // under the old scale.
    DataSaveBegin();
    // DataSaveEnd runs whether the files were written or not, so each DataSaveBegin is closed and
    // learns the result.
    return DataSaveEnd(SaveFolderFiles(terrain, folder));
}

namespace {

int SaveFolderFiles(Terrain* terrain, const char* folder)
{
    if (!terrain->heights)
        return 0;
    int s = terrain->samplesPerSide;
    size_t count = (size_t)s * (size_t)s;
    // Both start from sample 0, so the loop can begin at 1. The full scan is needed because
    // TerrainDeform only ever widens the stored range: after a peak is lowered, maxHeight still
    // holds its old height.
    float minimum = terrain->heights[0], maximum = terrain->heights[0];
    for (size_t k = 1; k < count; k++) {
        minimum = std::min(minimum, terrain->heights[k]);
        maximum = std::max(maximum, terrain->heights[k]);
    }
    terrain->minHeight = minimum;
    terrain->maxHeight = maximum;

    SaveStreams save;
    std::string base(folder);
    DataFile* header = save.Open(base, "terrain.hf");
    if (!header)
        return 0;
    // written gathers the result of each step. Once it is 0 the && skips the later writes, and the
    // check before the picture is made returns, which abandons all the streams.
    int written = DataFilePrintf(header, "%d %f %f %f\n", terrain->sizeExponent, (double)terrain->spacing,
                                 (double)minimum, (double)maximum) > 0;

    DataFile* shading = save.Open(base, "shading.ppm");
    if (!shading)
        return 0;
    written = written && WriteShading(shading, terrain, 1);
    DataFile* shadingX2 = save.Open(base, "shadingx2.ppm");
    if (!shadingX2)
        return 0;
    written = written && WriteShading(shadingX2, terrain, 0);
    DataFile* tileMap = save.Open(base, "tilemap");
    if (!tileMap)
        return 0;
    int cells = TerrainCellsPerSideFor(terrain->sizeExponent);
    written = written && WriteAll(tileMap, terrain->tileMap, (size_t)cells * (size_t)cells);
    // Without decals read there is no stream for them, so the commit has no "decals" file to
    // replace.
    if (terrain->decalsRead) {
        DataFile* decals = save.Open(base, "decals");
        if (!decals)
            return 0;
        written = written && WriteDecals(decals, terrain);
    }
    if (!written)
        return 0;

    // A flat field keeps these zeros, as its range of 0 can't be divided by.
    std::vector<uint16_t> samples(count, 0);
    if (maximum != minimum) {
        // Stretches the heights over the full 16 bits, with 0.5 added to round to nearest. With
        // heights from 10 to 30, a sample at 15 gives 0.25 * 65535 + 0.5 = 16384.25, stored as
        // 16384. A reader needs the minimum and maximum in "terrain.hf" to turn it back into a
        // height.
        float scale = 1.0f / (maximum - minimum);
        for (size_t k = 0; k < count; k++)
            samples[k] = (uint16_t)((terrain->heights[k] - minimum) * scale * 65535.0f + 0.5f);
    }
    // The picture is not one of the streams, so it is written before they are committed: if it
    // fails, the return abandons them and their targets stay as they were.
    if (!PngWriteGray16((base + "/terrain.png").c_str(), samples.data(), s, s)) {
        ConsolePrint("Can't write 'terrain.png'");
        return 0;
    }
    return save.CommitAll();
}

} // namespace
