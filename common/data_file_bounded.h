// Reading a file that came from outside the game (a downloaded track):
// only regular files open, by plain path too, and a file larger than its
// kind can be is refused before any reader sees it.
#pragma once

#include <cstdint>

struct DataFileId;

struct DataFile;

// Opens nameOrPath for reading like DataFileOpen, but a plain path must be
// a regular file, and a stream holding more than bound bytes (decoded
// bytes for gzip) is closed with "'name' is larger than N bytes" on the
// console. Null when nothing opens or the file is too large. *bytes (when
// given) gets the stream's size, as measured for the bound.
DataFile* DataFileOpenBounded(const char* nameOrPath, int64_t bound, int64_t* bytes = nullptr);
// The same for a path the player gives, which opens as given: a FIFO or a
// device cannot be measured without being used up, so its stream ends
// after bound bytes instead.
DataFile* DataFileOpenBoundedAsGiven(const char* nameOrPath, int64_t bound);

// Opens nameOrPath for one bounded pass, as DataFileOpenBounded does, but
// a gzip member is not decoded ahead to be measured: its stream ends after
// bound + 1 decoded bytes, and DataFileCappedWithin tells after the read
// whether it held more. So a file is unpacked at most once. *id gets the
// file's identity whenever one opens; *tooLarge is 1 (after the line) when
// its size is known at once to be past the bound, and the stream is null.
// A stream counts its bytes in 31 bits, its largest count standing for no
// limit: so the largest bound it keeps is 2^31 - 3, and a bound past it
// (or below 0) opens nothing, after a line saying so. A constant bound is
// checked as the program is built, through DataFileOpenCapped.
constexpr int64_t DataFileCappedBoundMax = 2147483645;
DataFile* DataFileOpenCappedAt(const char* nameOrPath, int64_t bound, DataFileId* id, int* tooLarge);
template <int64_t Bound> DataFile* DataFileOpenCapped(const char* nameOrPath, DataFileId* id, int* tooLarge)
{
    static_assert(Bound >= 0 && Bound <= DataFileCappedBoundMax, "a capped stream cannot keep this bound");
    return DataFileOpenCappedAt(nameOrPath, Bound, id, tooLarge);
}
// 1 when the capped stream held no more than bound bytes, reading what is
// left of it (up to the bound); else 0 after the line, as for a bound the
// stream cannot keep.
int DataFileCappedWithin(DataFile* stream, const char* nameOrPath, int64_t bound);
