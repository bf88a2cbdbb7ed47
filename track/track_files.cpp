// The helpers the track's readers and writers share.
#include "track/track_files.h"

#include "common/console.h"
#include "common/data_file.h"
#include "common/memory.h"
#include "common/strings.h"
#include "common/value_range.h"
#include "media/name_rule.h"
#include "terrain/terrain_ranges.h"

#include <cstring>

// Carries out the steps that the track's readers and writers have in common: joining paths,
// mapping names to and from their file form, checking records, growing lists and saving. Null
// names are written as "null" and read back as null. The record checks warn on the console and
// leave skipping or stopping to the caller. The two extra bytes are for the slash and the end
// zero.
TrackText TrackFilePath(const char* folder, const char* name)
{
    size_t a = strlen(folder), b = strlen(name);
    auto* path = (char*)MustMalloc(a + b + 2);
    memcpy(path, folder, a);
    path[a] = '/';
    memcpy(path + a + 1, name, b + 1);
    return TrackText(path);
}

const char* TrackNameRead(const char* text) { return strcmp(text, "null") == 0 ? nullptr : InternString(text); }

const char* TrackNameWritten(const char* name) { return name ? name : "null"; }

int TrackNameLoadable(const char* name)
{
    // Texture names and the names of every other track object follow one
    // rule: a track file must not reach outside the data folders.
    return MediaNameLoadable(name);
}

int TrackRecordWithin(const float* fields, int n, const char* what, int record)
{
    // Stops at the first field out of range, so a record gives one warning at most.
    for (int k = 0; k < n; ++k)
        if (!ValueWithin(fields[k], -TrackCoordinateLimit, TrackCoordinateLimit)) {
            ConsolePrintf("Warning: %s %d out of range; skipped", what, record);
            return 0;
        }
    return 1;
}

int TrackRecordCounted(int record, const char* file)
{
    // Record 65536 still passes and 65537 does not. A reader must stop on 0, or each further
    // record warns again.
    if (record <= TrackRecordsMax)
        return 1;
    ConsolePrintf("Warning: '%s' holds more than %d records; the rest is not read", file, TrackRecordsMax);
    return 0;
}

void TrackRecordsEnd(DataFile* stream, int got, const char* file)
{
    // White space is skipped first, so that a file ending in blank lines peeks as -1 and ends
    // quietly.
    DataFileScanf(stream, " ");
    if (got > 0 || DataFilePeekc(stream) != -1)
        ConsolePrintf("Warning: bad record in '%s', the rest is not read", file);
}

int TrackListAppend(DynArray* list, int elementSize, const void* element)
{
    // Null data marks a list not yet created; it is made here with the first element's size.
    if (!list->data && !DynArrayCreate(list, elementSize))
        OutOfMemory();
    if (!VoskArrayAppend(list, element))
        OutOfMemory();
    return list->count - 1;
}

int TrackFileWrite(const char* folder, const char* file, void (*write)(DataFile* stream))
{
    TrackText path = TrackFilePath(folder, file);
    DataFile* stream = DataFileCreateReplacing(path.get());
    if (!stream) {
        ConsolePrintf("Can't open '%s'\n", file);
        return 0;
    }
    write(stream);
    // The callback returns nothing, so a failed write shows only here.
    if (!DataFileCommit(stream)) {
        ConsolePrintf("Can't save '%s'\n", file);
        return 0;
    }
    return 1;
}
