// Sound tables: the "SOUNDTABLE" files read with their sample files, kept
// by the file a name reaches, and the table picked for a bike.
#include "game/sound_table.h"

#include "common/console.h"
#include "common/data_file.h"
#include "common/data_file_bounded.h"
#include "common/memory.h"
#include "media/cache_index.h"
#include "media/model.h"
#include "media/name_rule.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

SoundTable* SoundTableList;

namespace {

// Of SoundTable*, stamped from the model cache; never destroyed, as the
// list is not.
CacheIndex& TableFiles = *new CacheIndex;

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
        // Silence in place of samples the budget had no room for: the
        // table still loads.
        if (cell->samples == SampleSilence)
            cell->cycles = 1;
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
    const int generation = ModelCache.generation;
    CacheIndexLook look;
    if (void* known = CacheIndexLookup(&TableFiles, name, 0, generation, &look))
        return (const SoundTable*)known;
    if (look.missing || look.failed) {
        ConsolePrintf("Error reading '%.512s'", name);
        return nullptr;
    }
    ReadTranscript transcript;
    ReadTranscriptBegin(&transcript);
    SoundTable* table = nullptr;
    if (DataFileHolder stream{DataFileOpenBounded(name, SoundTableFileBytesMax)})
        table = SoundTableRead(stream.get(), name);
    std::string said = ReadTranscriptEnd(&transcript);
    if (!table) {
        CacheIndexFail(&TableFiles, look.id, generation, said);
        ConsolePrintf("Error reading '%.512s'", name);
        return nullptr;
    }
    table->next = SoundTableList;
    SoundTableList = table;
    CacheIndexAdd(&TableFiles, name, 0, look.id, table);
    return table;
}

void SoundTableListFree()
{
    while (SoundTableList) {
        SoundTable* next = SoundTableList->next;
        TableRelease(SoundTableList);
        SoundTableList = next;
    }
    CacheIndexClear(&TableFiles);
    SampleCacheFree();
}
