// Values from above that track load reads, beside the settings of
// track/scene_settings.h. Defined by the game (game/track_values.cpp),
// whose definitions the tests link too and set as they need.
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
