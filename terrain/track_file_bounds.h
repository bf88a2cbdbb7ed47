// How large each kind of track file may be: above the largest the editor
// writes on the largest terrain, so only a damaged or hostile file (a small
// gzip member that unpacks to gigabytes) is refused.
#pragma once

#include <cstdint>

struct DataFile;

// The bound of a track file by its name within the folder ("tilemap",
// "timing_gates"...), with or without the folder before it.
int64_t TrackFileBytesMax(const char* name);

// path (a track folder + "/" + the file's name) for reading, as a regular
// file within its kind's bound; null when it does not open or is refused
// (with the console line saying so).
DataFile* TrackFileRead(const char* path);
