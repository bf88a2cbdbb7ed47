// The track list, read by the settings when they save the chosen track and
// by track load for the display name; --editor's flag, read by track load.
#include "track/track_values.h"

TrackListState TrackList;
int EditorEnabled;
