// Billboards and the "billboards" file.
#include "track/track_objects.h"
#include "track/track_files.h"

#include "common/data_file.h"
#include "common/strings.h"
#include "media/texture.h"
#include "terrain/terrain.h"
#include "terrain/track_file_bounds.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

// Holds the billboard list and moves it between memory and the "billboards" file. BillboardsRead
// passes each accepted record to BillboardCreate, which splits off a tint, loads the texture and
// stands the billboard on ActiveTerrain, so the terrain must be in place first. BillboardAppend
// grows BillboardSides along with the list, for the sort at draw time. Writing reverses the
// reading.
DynArray Billboards;
DynArray BillboardSides;
int FirstTrackBillboard;

namespace {

int IsWhite(const unsigned char tint[4]) { return tint[0] == 255 && tint[1] == 255 && tint[2] == 255; }

void BillboardsWriteRecords(DataFile* stream)
{
    // Starts at FirstTrackBillboard so that entries before it stay out of the file.
    for (int i = FirstTrackBillboard; i < Billboards.count; ++i) {
        const Billboard* b = BillboardAt(i);
        if (!b->textureName)
            continue;
        // Writes the offset, not y, because reading adds the terrain height again.
        DataFilePrintf(stream, "[%f %f %f] %f %f ", b->x, b->heightOffset, b->z, b->size, b->size2);
        if (IsWhite(b->tint))
            DataFilePrintf(stream, "%s\n", b->textureName);
        else
            DataFilePrintf(stream, "#%02x%02x%02x#%s\n", b->tint[0], b->tint[1], b->tint[2], b->textureName);
    }
}

} // namespace

int BillboardTint(const char* name, unsigned char rgb[3])
{
    if (!name || strlen(name) < BillboardTintLength || name[0] != '#' || name[7] != '#')
        return 0;
    // strtoul alone would also take signs, spaces or "0x", so each character is checked first.
    for (int i = 1; i < 7; ++i)
        if (!isxdigit((unsigned char)name[i]))
            return 0;
    char digits[7];
    memcpy(digits, name + 1, 6);
    digits[6] = 0;
    // "#ff8000#" gives 255, 128, 0.
    unsigned long v = strtoul(digits, nullptr, 16);
    rgb[0] = (unsigned char)((v >> 16) & 255);
    rgb[1] = (unsigned char)((v >> 8) & 255);
    rgb[2] = (unsigned char)(v & 255);
    return 1;
}

int BillboardCreate(float x, float heightOffset, float z, float size, float size2, const char* name)
{
    Billboard b{};
    b.x = x, b.z = z, b.heightOffset = heightOffset, b.size = size, b.size2 = size2;
    // Opaque white by default; a tint replaces the first three values and leaves alpha at 255.
    b.tint[0] = b.tint[1] = b.tint[2] = b.tint[3] = 255;
    if (name && BillboardTint(name, b.tint))
        name += BillboardTintLength;
    if (name) {
        // The name is kept even when it isn't loadable, so the record can still be written back.
        b.textureName = InternString(name);
        if (TrackNameLoadable(name))
            b.texture = TextureLoad(name);
    }
    b.y = (float)TerrainHeightAt(ActiveTerrain, x, z) + heightOffset;
    return BillboardAppend(&b);
}

int BillboardAppend(const Billboard* billboard)
{
    // Two entries per billboard, one for the draw list and one for the sort's scratch.
    const int32_t zero = 0;
    TrackListAppend(&BillboardSides, sizeof(int32_t), &zero);
    TrackListAppend(&BillboardSides, sizeof(int32_t), &zero);
    return TrackListAppend(&Billboards, sizeof(Billboard), billboard);
}

void BillboardsRead(const char* path)
{
    DataFileHolder file(TrackFileRead(path));
    if (!file)
        return;
    for (int record = 1;; record++) {
        float x, heightOffset, z, size, size2;
        char name[1024];
        // 1023 leaves room for the terminator in name.
        int got = DataFileScanf(file.get(), "[ %f %f %f ] %f %f %1023s ", &x, &heightOffset, &z, &size, &size2,
                                name);
        if (got != 6) {
            TrackRecordsEnd(file.get(), got, "billboards");
            return;
        }
        if (!TrackRecordCounted(record, "billboards"))
            return;
        const float fields[5] = {x, heightOffset, z, size, size2};
        // The record has been consumed whole, so skipping it leaves the next one readable.
        if (!TrackRecordWithin(fields, 5, "'billboards' record", record))
            continue;
        BillboardCreate(x, heightOffset, z, size, size2, name);
    }
}

int BillboardsWriteFolder(const char* folder)
{
    return TrackFileWrite(folder, "billboards", BillboardsWriteRecords);
}
