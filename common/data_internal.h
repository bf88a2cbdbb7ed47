// What the data-name and stream files share among themselves.
#pragma once

#include <cstdio>

void DataFoldersReset();

// Opens a data file path for reading or writing; only regular files (or
// a path that does not exist yet, for writing) are accepted, so a folder,
// a FIFO or a device never stands in for game data.
FILE* DataOpenRegular(const char* path, const char* mode);

// The commit of common/data_save.cpp, for the replacing streams.
// Creates a fresh temporary beside target (O_EXCL); null when none can be.
FILE* DataSaveCreateTemporary(const char* target, char** temporary);
// A synced temporary and the target it replaces, kept for the open
// group's commit (between DataSaveBegin and DataSaveEnd); whole 0 spoils
// the group.
void DataSaveTake(const char* temporary, const char* target, int whole);
