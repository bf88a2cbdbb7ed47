// Reading a file that came from outside the game (a downloaded track):
// only regular files open, by plain path too, and a file larger than its
// kind can be is refused before any reader sees it.
#pragma once

#include <cstdint>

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
