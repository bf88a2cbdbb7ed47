// The track list, read by the settings when they save the chosen track.
#include "game/track_list.h"

TrackListState TrackList;
