// Values that track load reads, beside the settings of
// track/scene_settings.h. Defined in track/track_values.cpp; start-up
// builds the list (game/track_list.h) and sets the editor flag.
#pragma once

// The track folders found at start-up with their display names (the first
// line of each folder's "desc"); built by game/track_list.h.
struct TrackListState {
    char** folders;  // track folder data names (without "@")
    char** names;    // display names, same order
    int count;
};
extern TrackListState TrackList;

// --editor: the track editor opens with every track loaded.
extern int EditorEnabled;
