// Sound tables: the "SOUNDTABLE" files read with their sample files, the
// samples cached by name, and the table picked for a bike.
#include "game/sound_table.h"

#include "common/console.h"
#include "common/data_file.h"
#include "common/data_file_bounded.h"
#include "common/dyn_array.h"
#include "common/little_endian.h"
#include "common/memory.h"
#include "common/strings.h"
#include "media/name_rule.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

SoundTable* SoundTableList;

namespace {

struct SampleCacheEntry {
    const char* name;  // interned
    float* samples;
    int32_t count;
};

DynArray SampleCache;

constexpr int SampleReadPiece = 65536;

// The whole file's bytes into a block the caller frees; null on any
// failure or when it holds more than a sample file may.
unsigned char* SampleFileBytes(DataFile* stream, int64_t* size)
{
    const int64_t limit = (int64_t)SampleFileMaxSamples * 2 + 1;
    unsigned char* bytes = nullptr;
    int64_t used = 0, capacity = 0;
    for (;;) {
        if (capacity - used < SampleReadPiece) {
            capacity = capacity ? capacity * 2 : SampleReadPiece;
            auto* grown = static_cast<unsigned char*>(realloc(bytes, (size_t)capacity));
            if (!grown) {
                free(bytes);
                return nullptr;
            }
            bytes = grown;
        }
        int got = DataFileRead(stream, bytes + used, SampleReadPiece);
        if (got <= 0)
            break;
        used += got;
        if (used > limit) {
            free(bytes);
            return nullptr;
        }
    }
    *size = used;
    return bytes;
}

float* SampleFileRead(const char* name, int32_t* count)
{
    DataFileHolder stream(DataFileOpen(name, "rb"));
    if (!stream)
        return nullptr;
    int64_t size = 0;
    unsigned char* bytes = SampleFileBytes(stream.get(), &size);
    if (!bytes)
        return nullptr;
    int64_t n = size / 2;
    float* samples = n > 0 && n <= SampleFileMaxSamples ? static_cast<float*>(malloc((size_t)n * sizeof(float))) : nullptr;
    if (samples) {
        for (int64_t i = 0; i < n; ++i) {
            auto value = (int16_t)(uint16_t)LittleEndianGet(bytes + 2 * i, 2);
            samples[i] = (float)value * (1.0f / 32768.0f);
        }
        *count = (int32_t)n;
    }
    free(bytes);
    return samples;
}

void TableRelease(SoundTable* table)
{
    if (!table)
        return;
    for (int32_t i = 0; i < table->rows * table->columns; ++i)
        free(table->cells[i].remap);
    free(table);
}

// The cell's remap list up to its -1, into cell; 0 after its message.
int RemapListRead(DataFile* stream, SoundTableCell* cell, int row, int column)
{
    int32_t list[SoundTableRemapMax];
    int32_t count = 0;
    for (;;) {
        int value = 0;
        if (DataFileScanf(stream, "%d", &value) != 1) {
            ConsolePrintf("(%d, %d) Bad remap entry", row, column);
            return 0;
        }
        if (value == -1)
            break;
        if (count == SoundTableRemapMax) {
            ConsolePrintf("(%d, %d) Remap list longer than %d entries", row, column, (int)SoundTableRemapMax);
            return 0;
        }
        list[count++] = value;
    }
    if (count > 0) {
        cell->remap = static_cast<int32_t*>(MustMalloc((size_t)count * sizeof(int32_t)));
        memcpy(cell->remap, list, (size_t)count * sizeof(int32_t));
        cell->remapCount = count;
    }
    return 1;
}

// One cell: remap list, cycles and sample file. 0 after its message.
int CellRead(DataFile* stream, SoundTableCell* cell, int row, int column)
{
    if (!RemapListRead(stream, cell, row, column))
        return 0;
    float cycles = 0;
    char sampleName[1024] = "";
    int fields = DataFileScanf(stream, "%f %1023s", &cycles, sampleName);
    // Cycles below 1 or beyond the samples would divide by zero or play
    // empty segments.
    int ok = fields == 2 && std::isfinite(cycles) && cycles >= 1 && cycles < 2147483648.0f;
    if (ok)
        ok = MediaNameLoadable(sampleName);
    if (ok) {
        cell->cycles = (int32_t)cycles;
        cell->samples = SampleCacheGet(sampleName, &cell->sampleCount);
        ok = cell->samples && cell->cycles <= cell->sampleCount;
    }
    if (!ok) {
        ConsolePrintf("(%d, %d) Error reading '%.512s'", row, column, sampleName);
        return 0;
    }
    for (int32_t i = 0; i < cell->remapCount; ++i)
        cell->remap[i] = (int32_t)((uint32_t)cell->remap[i] % (uint32_t)cell->cycles);
    return 1;
}

// count increasing-order keys; equal neighbours would divide by zero.
int KeysRead(DataFile* stream, float* keys, int count)
{
    for (int i = 0; i < count; ++i) {
        if (DataFileScanf(stream, "%f", &keys[i]) != 1 || !std::isfinite(keys[i]))
            return 0;
        for (int j = 0; j < i; ++j)
            if (keys[j] == keys[i])
                return 0;
    }
    return 1;
}

} // namespace

const float* SampleCacheGet(const char* name, int32_t* count)
{
    if (!SampleCache.elementSize)
        DynArrayCreate(&SampleCache, sizeof(SampleCacheEntry));
    const char* interned = InternString(name);
    for (int i = 0; i < SampleCache.count; ++i) {
        auto* entry = static_cast<SampleCacheEntry*>(DynArrayAt(&SampleCache, i));
        if (entry->name == interned) {
            *count = entry->count;
            return entry->samples;
        }
    }
    SampleCacheEntry entry{interned, nullptr, 0};
    entry.samples = SampleFileRead(name, &entry.count);
    if (!entry.samples)
        return nullptr;
    DynArrayAppend(&SampleCache, &entry);
    *count = entry.count;
    return entry.samples;
}

SoundTable* SoundTableRead(DataFile* stream, const char* name)
{
    int rows = 0, columns = 0;
    if (DataFileScanf(stream, "SOUNDTABLE %d %d", &rows, &columns) != 2 || rows < 1 || columns < 1 ||
        rows > SoundTableMaxCells || columns > SoundTableMaxCells / rows)
        return nullptr;
    float rowRpm[SoundTableMaxCells], columnLoad[SoundTableMaxCells];
    if (!KeysRead(stream, rowRpm, rows) || !KeysRead(stream, columnLoad, columns))
        return nullptr;

    // One block: the record, its cells, its name.
    size_t cellBytes = (size_t)rows * (size_t)columns * sizeof(SoundTableCell);
    size_t nameBytes = strlen(name) + 1;
    auto* block = static_cast<char*>(MustMalloc(sizeof(SoundTable) + cellBytes + nameBytes));
    auto* table = reinterpret_cast<SoundTable*>(block);
    table->next = nullptr;
    table->cells = reinterpret_cast<SoundTableCell*>(block + sizeof(SoundTable));
    memset(table->cells, 0, cellBytes);
    char* storedName = block + sizeof(SoundTable) + cellBytes;
    memcpy(storedName, name, nameBytes);
    table->name = storedName;
    table->rows = rows;
    table->columns = columns;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            SoundTableCell* cell = &table->cells[r * columns + c];
            cell->rowRpm = rowRpm[r];
            cell->columnLoad = columnLoad[c];
            if (!CellRead(stream, cell, r, c)) {
                TableRelease(table);
                return nullptr;
            }
        }
    return table;
}

const SoundTable* SoundTableSelect(const char* name)
{
    for (SoundTable* table = SoundTableList; table; table = table->next)
        if (strcmp(table->name, name) == 0)
            return table;
    SoundTable* table = nullptr;
    if (DataFileHolder stream{DataFileOpenBounded(name, SoundTableFileBytesMax)})
        table = SoundTableRead(stream.get(), name);
    if (!table) {
        ConsolePrintf("Error reading '%.512s'", name);
        return nullptr;
    }
    table->next = SoundTableList;
    SoundTableList = table;
    return table;
}

void SoundTableListFree()
{
    while (SoundTableList) {
        SoundTable* next = SoundTableList->next;
        TableRelease(SoundTableList);
        SoundTableList = next;
    }
}
