// A track list of the test's own folders and names, lent to TrackList
// while it lives; the list before it (one a race start built) is put back.
#pragma once

#include "track/track_values.h"

struct TrackListLent {
    TrackListState before = TrackList;
    TrackListLent(char** folders, char** names, int count) { TrackList = {folders, names, count}; }
    ~TrackListLent() { TrackList = before; }
    TrackListLent(const TrackListLent&) = delete;
    TrackListLent& operator=(const TrackListLent&) = delete;
};
