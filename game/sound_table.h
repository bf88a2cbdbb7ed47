// Sound tables: recorded engine firings by rpm row and load column, read
// from "SOUNDTABLE" files with raw 16-bit sample files, plus the two
// built-in tables. Tables read from files live in one list, newest first,
// until shutdown; each table file and each sample file is read once
// whatever the spelling of its name, and the samples are shared.
#pragma once

#include <cstdint>

struct DataFile;

struct SoundTableCell {
    const float* samples;  // shared by every cell naming the same file
    int32_t sampleCount;
    int32_t cycles;        // firings recorded, one equal segment each
    int32_t* remap;        // firing number to segment, or null
    int32_t remapCount;
    float rowRpm;
    float columnLoad;
};

struct SoundTable {
    SoundTable* next;
    const char* name;
    SoundTableCell* cells;  // rows x columns, row by row
    int32_t rows;
    int32_t columns;
};

// Cursor positions are 22.10 fixed point, so a sample file holds at most
// this many samples (its bytes, decoded for gzip, a final odd one beside);
// a table at most this many cells. The game's own samples are 8 KiB at most.
constexpr int32_t SampleFileMaxSamples = 1 << 22;
constexpr int64_t SampleFileBytesMax = (int64_t)SampleFileMaxSamples * 2 + 1;
constexpr int32_t SoundTableMaxCells = 4096;
// Far above the game's own tables (209 bytes, remap lists of at most 6):
// a longer list or a larger file is a damaged table.
constexpr int32_t SoundTableRemapMax = 1024;
constexpr int64_t SoundTableFileBytesMax = 1 << 20;

// Tables read from files, newest first.
extern SoundTable* SoundTableList;

// "default_four_stroke" (twoStroke 0) or "default_two_stroke"; made on
// the first call, never in the list.
const SoundTable* SoundTableBuiltIn(int twoStroke);

// The table of the file that data name reaches: from the list (any
// spelling of that file; the name asked for before in another case after
// "Warning: case mismatch on '...'"), else read and put at the head of the
// list. Null after "Error reading '...'" on the console. A file that is
// there but does not read is not read again while it is unchanged, until
// the track generation is raised; asked for again, what its reading said
// is said again.
const SoundTable* SoundTableSelect(const char* name);

// Reads a "SOUNDTABLE" stream named name. Null when any part fails, after
// the cell's message where one applies; nothing of it is kept then.
SoundTable* SoundTableRead(DataFile* stream, const char* name);

// Shutdown: every table of the list with its remap lists, then the sample
// cache (SampleCacheFree).
void SoundTableListFree();

// The samples of a raw signed 16-bit little-endian file (a final odd byte
// dropped), read once for every spelling of the data name that reaches
// the file (as the table names are found) and kept until SampleCacheFree,
// charged to the sound sample budget of the owner loading now. Null when
// it cannot be opened, holds no sample or more than SampleFileMaxSamples
// (then after "'...' is larger than N bytes", said again when the
// unchanged file is asked for again), or memory runs out. SampleSilence
// with *count 1 after the budget's line when the samples would take the
// budget past its bound, until they are asked for when they fit.
const float* SampleCacheGet(const char* name, int32_t* count);
// One silent sample: what a cell plays when the budget had no room for its
// file.
extern const float SampleSilence[1];
// Frees every cached sample, giving its charge back to the owner it was
// charged to, and forgets the files that failed.
void SampleCacheFree();
