// What the data-name and stream files share among themselves.
#pragma once

#include <cstdio>

void DataFoldersReset();

// Opens a data file path for reading or writing; only regular files (or
// a path that does not exist yet, for writing) are accepted, so a folder,
// a FIFO or a device never stands in for game data.
FILE* DataOpenRegular(const char* path, const char* mode);
