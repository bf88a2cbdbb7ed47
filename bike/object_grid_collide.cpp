// A bike's contacts with the ground and the statues in its grid cells.
#include "bike/object_grid_collide.h"

#include "bike/bike_collide.h"
#include "track/object_grid.h"
#include "track/race_values.h"
#include "track/track_objects.h"

#include "common/dyn_array.h"
#include "common/memory.h"
#include "terrain/terrain.h"

#include <atomic>
#include <cstdint>

namespace {

// Within this many feet of its frame a bike looks for statues.
constexpr float ObjectGridReach = 6.0f;

constexpr float ObjectGridIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// Each thread's own, as bikes find their contacts on several at once.
struct ObjectGridScratchLists {
    DynArray lists[2] = {};
    ~ObjectGridScratchLists()
    {
        for (DynArray& list : lists)
            DynArrayFree(&list);
    }
};
thread_local ObjectGridScratchLists ObjectGridScratchOwn;
DynArray (&ObjectGridScratch())[2] { return ObjectGridScratchOwn.lists; }

const int32_t* ObjectGridIndices(const DynArray* list) { return (const int32_t*)list->data; }

// Ascending merge of two ascending lists; equal heads are kept once, and
// only the first room indices are written. Returns how many were.
int ObjectGridMergeInto(const int32_t* x, int xCount, const int32_t* y, int yCount, int32_t* out, int room)
{
    int i = 0, j = 0, n = 0;
    while ((i < xCount || j < yCount) && n < room) {
        int32_t next;
        if (j >= yCount || (i < xCount && x[i] < y[j]))
            next = x[i++];
        else if (i >= xCount || y[j] < x[i])
            next = y[j++];
        else {
            next = x[i++];
            j++;
        }
        out[n++] = next;
    }
    return n;
}

// The same into a list grown first to hold both (the scratch keeps its
// room from tick to tick); what does not fit is dropped, as an append
// that cannot grow drops it.
void ObjectGridMerge(const DynArray* a, const DynArray* b, DynArray* out)
{
    int needed = a->count + b->count;
    DynArrayReserve(out, needed);
    int room = out->capacity < needed ? out->capacity : needed;
    out->count = ObjectGridMergeInto(ObjectGridIndices(a), a->count, ObjectGridIndices(b), b->count,
                                     (int32_t*)out->data, room);
}

} // namespace

void ObjectGridScratchCreate()
{
    for (DynArray& list : ObjectGridScratch()) {
        DynArrayFree(&list);
        if (!DynArrayCreate(&list, sizeof(int32_t)))
            OutOfMemory();
    }
}

void ObjectGridScratchFree()
{
    for (DynArray& list : ObjectGridScratch())
        DynArrayFree(&list);
}

void ObjectGridCollideRider(Bike* bike)
{
    BikePlaces places = BikePlacesOf(bike);
    ObjectGridCollideRiderPlaced(&places);
}

float ObjectGridCollideRiderPlaced(BikePlaces* places)
{
    BikeTerrainContactsPlaced(places);
    ContactVec frame = BikeFramePlaced(places);
    float x = frame.x, z = frame.z, extent = ActiveTerrain->extent;
    int cx0 = ObjectGridCell(x - ObjectGridReach, extent), cx1 = ObjectGridCell(x + ObjectGridReach, extent);
    int cz0 = ObjectGridCell(z - ObjectGridReach, extent), cz1 = ObjectGridCell(z + ObjectGridReach, extent);
    const DynArray* result = &ObjectGrid[cz0][cx0];
    if (cx0 != cx1 || cz0 != cz1) {
        DynArray(&scratch)[2] = ObjectGridScratch();
        for (DynArray& list : scratch) {
            if (!list.data)
                DynArrayCreate(&list, sizeof(int32_t));
            list.count = 0;
        }
        int written = 0;
        result = &scratch[0];
        for (int cz = cz0; cz <= cz1; cz++)
            for (int cx = cx0; cx <= cx1; cx++) {
                written ^= 1;
                ObjectGridMerge(result, &ObjectGrid[cz][cx], &scratch[written]);
                result = &scratch[written];
            }
    }
    // Contacts move no body, so the reach holds for every statue.
    float reach = BikeReachPlaced(places);
    for (int k = 0; k < result->count; k++) {
        Statue* statue = StatueAt(ObjectGridIndices(result)[k]);
        if (!statue || !statue->shape)
            continue;
        const float position[3] = {statue->x, statue->y, statue->z};
        if (!BikeMayReachSet(frame, reach, statue->shape, position))
            continue;
        const float* turn = statue->faceViewer != 0.0f ? ObjectGridIdentity : statue->frame;
        // Bikes on other threads may touch it in the same tick: they
        // write the same tick.
        if (BikeCollideObjectPlaced(places, statue->shape, nullptr, position, turn))
            std::atomic_ref<int32_t>(statue->lastHitTick).store(RaceClock.tick, std::memory_order_relaxed);
    }
    return reach;
}
