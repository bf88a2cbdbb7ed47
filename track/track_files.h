// What the track's readers and writers share: file names inside a track
// folder, the names a track file may give, record ends, list growth and
// the replacing writes.
#pragma once

#include "common/dyn_array.h"

#include <cstdlib>
#include <memory>

struct DataFile;

struct TrackTextFree {
    void operator()(char* text) const { free(text); }
};
using TrackText = std::unique_ptr<char, TrackTextFree>;

// folder + "/" + name; running out of memory is fatal.
TrackText TrackFilePath(const char* folder, const char* name);

// The interned name, or null for "null".
const char* TrackNameRead(const char* text);
// "null" for none.
const char* TrackNameWritten(const char* name);
// 1 when a name of a track object may be loaded: a data name that stays
// inside its folder, with or without "!". Null gives 0 quietly; any other
// name is refused with a warning.
int TrackNameLoadable(const char* name);

// 1 when every one of a record's n numbers lies within the field's reach
// (TrackCoordinateLimit); else 0 after "Warning: <what> <record> out of
// range; skipped", what naming the file and the kind of record.
int TrackRecordWithin(const float* fields, int n, const char* what, int record);

// Records one object file may give: tens of thousands, as many as its byte
// bound holds of its longest line; each may open a texture.
constexpr int TrackRecordsMax = 1 << 16;

// 1 while record (counted from 1) is within TrackRecordsMax; past it 0
// after "Warning: '<file>' holds more than 65536 records; the rest is not
// read".
int TrackRecordCounted(int record, const char* file);

// Called when a reader's record did not parse (got fields of it did): a
// record cut short or anything but white space left is reported.
void TrackRecordsEnd(DataFile* stream, int got, const char* file);

// Appends to a list that may not have been created yet; a list that
// cannot grow is fatal. Returns the new index.
int TrackListAppend(DynArray* list, int elementSize, const void* element);

// Writes file into folder through a replacing stream: 1 when every write
// succeeded and the file replaced the old one. "Can't open '%s'" when it
// cannot be created, "Can't save '%s'" when a write failed (the old file
// stays then).
int TrackFileWrite(const char* folder, const char* file, void (*write)(DataFile* stream));
