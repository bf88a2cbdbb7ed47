// The lists of the track's objects as a whole.
#include "track/track_objects.h"

#include "common/memory.h"

#include <cstdlib>

// Sets up and tears down the four object lists as one; creating frees first, so a repeated call
// leaks nothing.
void TrackObjectsCreate()
{
    TrackObjectsFree();
    if (!DynArrayCreate(&BillboardSides, sizeof(int32_t)) || !DynArrayCreate(&Billboards, sizeof(Billboard)) ||
        !DynArrayCreate(&Statues, sizeof(Statue)) || !DynArrayCreate(&Flaggers, sizeof(Flagger)))
        OutOfMemory();
}

void TrackObjectsFree()
{
    // StatueFree needs the record, so it runs before the list is freed.
    for (int i = 0; i < Statues.count; ++i)
        StatueFree(StatueAt(i));
    DynArrayFree(&Statues);
    DynArrayFree(&Billboards);
    DynArrayFree(&BillboardSides);
    DynArrayFree(&Flaggers);
    StatueReachesForget();
}
