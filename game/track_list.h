// The track folders found at start-up: every data name ending in
// "/terrain.hf" or "/terrain.hf.gz" marks one, shown by the first line of
// its "desc" and sorted ignoring case.
#pragma once

// TrackListState and TrackList, which track load and the settings read from
// below; defined in track/track_values.cpp.
#include "track/track_values.h"

// Builds the list from DataNameList, sorts it and logs it with DebugLevel
// above 0. Returns the track count.
int TrackListBuild();
// The display name of a folder: the first line of its "desc", or the
// folder name when there is none. The caller frees it.
char* TrackDisplayName(const char* folder);
// The order of the list: ASCII case ignored, up to the end of a.
int TrackNameCompare(const char* a, const char* b);

// The "Track" choice offers the list's display names.
void TrackChoiceFill();
// Selects the entry whose folder is exactly the wanted one, by position:
// display names may repeat. Nothing changes when no folder matches.
void TrackChoiceSelect(const char* wanted);
