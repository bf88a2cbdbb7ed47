// The decal list and its buckets: a grid of 8 x 8 sorted index lists over
// the field, merged without repeats when a rectangle spans several.
#include "terrain/decals.h"

#include "common/load_budget.h"
#include "common/memory.h"
#include "terrain/ground_dirty.h"
#include "terrain/terrain.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Stores decals in one growing array and files their indices in the buckets that their bounding
// boxes touch. DecalAppend only stores the record; DecalInsert then enters its index, and
// DecalsInRect reads the buckets back as one ascending list. DecalInsert and DecalRemove both work
// out the buckets from the record's present centre, size and angle, so a decal must be removed
// before these change and inserted afterwards. The area budget is kept separately, through
// DecalCharge and DecalRelease.
constexpr int ListFirstRoom = 16;

// Room for one more element; running out of memory ends the program.
void ListMakeRoom(DynArray* list, int elementSize)
{
    if (list->elementSize == 0)
        list->elementSize = elementSize;
    if (list->count < list->capacity)
        return;
    // Room goes 16, 32, 64 and so on. The doubling is done in 64 bits so that passing the int32_t
    // range is caught by the test below instead of overflowing.
    int64_t capacity = list->capacity > 0 ? (int64_t)list->capacity * 2 : ListFirstRoom;
    if (capacity > 0x7fffffff)
        OutOfMemory();
    // The storage may move here, so element pointers taken earlier must be fetched again.
    list->data = MustRealloc(list->data, (size_t)capacity * (size_t)list->elementSize);
    list->capacity = (int32_t)capacity;
}

void ListCreate(DynArray* list, int elementSize)
{
    if (list->data)
        return;
    *list = DynArray{};
    list->elementSize = elementSize;
    ListMakeRoom(list, elementSize);
}

int32_t* Indices(const DynArray* list) { return (int32_t*)list->data; }

Decal* DecalAt(Terrain* terrain, int index) { return (Decal*)DynArrayAt(&terrain->decals, index); }

// A world coordinate's bucket column or row; NaN goes to bucket 0.
int BucketOf(const Terrain* terrain, float coordinate)
{
    // With 8 buckets over an extent of 800, coordinate 250 gives 250 / 800 * 8 = 2.5, so bucket 2.
    // Anything off the field falls into the nearest edge bucket.
    float b = std::floor(coordinate / terrain->extent * (float)TerrainDecalBuckets);
    if (!(b >= 0))
        return 0;
    // Compared as a float first: converting a value too large for an int would be undefined.
    return b >= TerrainDecalBuckets - 1 ? TerrainDecalBuckets - 1 : (int)b;
}

// A feet coordinate in samples, truncated toward zero and kept to what an
// int holds.
int SampleOf(const Terrain* terrain, float coordinate)
{
    float s = std::trunc(coordinate / terrain->spacing);
    // Written as a negated test so that NaN also takes this branch and never reaches the
    // conversion.
    if (!(s > -1.0e9f))
        return -1000000000;
    return s < 1.0e9f ? (int)s : 1000000000;
}

struct BucketRange {
    int bx0, bz0, bx1, bz1;
};

BucketRange DecalBuckets(Terrain* terrain, const Decal* decal)
{
    float hx, hz;
    DecalHalfExtents(decal, &hx, &hz);
    return {BucketOf(terrain, decal->x - hx), BucketOf(terrain, decal->z - hz), BucketOf(terrain, decal->x + hx),
            BucketOf(terrain, decal->z + hz)};
}

// The lists are ascending: a search rather than a walk, so a rebuild that
// enters the indices in order costs no more than appending them.
void BucketInsert(DynArray* bucket, int32_t index)
{
    ListMakeRoom(bucket, sizeof(int32_t));
    int32_t* list = Indices(bucket);
    // An index above all the others lands at the end and nothing moves. The index must not be in
    // the bucket yet, since upper_bound would place a second copy after the first.
    int32_t* at = std::upper_bound(list, list + bucket->count, index);
    memmove(at + 1, at, (size_t)(list + bucket->count - at) * sizeof(int32_t));
    *at = index;
    bucket->count++;
}

void BucketRemove(DynArray* bucket, int32_t index)
{
    int32_t* list = Indices(bucket);
    int32_t* at = std::lower_bound(list, list + bucket->count, index);
    // An index that isn't in the bucket leaves it unchanged.
    if (at == list + bucket->count || *at != index)
        return;
    memmove(at, at + 1, (size_t)(list + bucket->count - at - 1) * sizeof(int32_t));
    bucket->count--;
}

// out = the ascending union of a and b.
void MergeInto(DynArray* out, const DynArray* a, const DynArray* b)
{
    // out is emptied first, so it must be neither a nor b.
    out->count = 0;
    const int32_t* pa = Indices(a);
    const int32_t* pb = Indices(b);
    int i = 0, j = 0;
    while (i < a->count || j < b->count) {
        int32_t next;
        if (j >= b->count || (i < a->count && pa[i] < pb[j])) {
            next = pa[i++];
        } else if (i >= a->count || pb[j] < pa[i]) {
            next = pb[j++];
        } else {
            // Equal heads: taken once, with both lists stepping on. Merging 1, 4 with 2, 4 gives
            // 1, 2, 4.
            next = pa[i++];
            j++;
        }
        ListMakeRoom(out, sizeof(int32_t));
        Indices(out)[out->count++] = next;
    }
}

} // namespace

int DecalEdgesWithin(const Decal& decal)
{
    float length = decal.size * decal.aspect;
    return std::fabs(decal.size) <= DecalEdgeMax && std::fabs(length) <= DecalEdgeMax;
}

int64_t DecalArea(const Decal& decal)
{
    // Also catches NaN and infinite edges, which fail the comparison, before the conversion to an
    // integer below.
    if (!DecalEdgesWithin(decal))
        return INT64_MAX;
    double size = std::max(std::fabs((double)decal.size), 1.0);
    double length = std::max(std::fabs((double)decal.size * decal.aspect), 1.0);
    // Size 0.5 with aspect 4 has edges 0.5 and 2; the first counts as 1, so the charge is 2.
    return (int64_t)std::ceil(size * length);
}

int DecalCharge(Terrain* terrain, const Decal& decal, const char* fileName)
{
    int64_t area = DecalArea(decal);
    // A refused charge returns before decalArea changes, so the terrain's total holds only what
    // the budget accepted.
    if (!LoadBudgetCharge(LoadBudgetDecalArea, LoadOwnerTrack, area, fileName, 0))
        return 0;
    terrain->decalArea += area;
    return 1;
}

void DecalRelease(Terrain* terrain, const Decal& decal)
{
    int64_t area = std::min(DecalArea(decal), terrain->decalArea);
    LoadBudgetRelease(LoadBudgetDecalArea, LoadOwnerTrack, area);
    terrain->decalArea -= area;
}

void DecalHalfExtents(const Decal* decal, float* hx, float* hz)
{
    // At angle 0 (sine 0, cosine 1) the size x aspect edge lies along x: size 10 and aspect 2 give
    // hx = 10 and hz = 5. The absolute values add up the reach of both edges at any angle.
    float half = 0.5f * decal->size;
    float halfLength = 0.5f * decal->size * decal->aspect;
    *hx = std::fabs(half * decal->sine) + std::fabs(halfLength * decal->cosine);
    *hz = std::fabs(half * decal->cosine) + std::fabs(halfLength * decal->sine);
}

void DecalInvalidate(Terrain* terrain, int index)
{
    const Decal* decal = DecalAt(terrain, index);
    // Stamps take the frame counter, which is 0 until the first frame:
    // stamping then changes nothing, and a load skips the walk.
    if (!decal || !terrain->heights || terrain->frameCounter == 0)
        return;
    float hx, hz;
    DecalHalfExtents(decal, &hx, &hz);
    GroundTexturesStamp(terrain, SampleOf(terrain, decal->x - hx), SampleOf(terrain, decal->z - hz),
                        SampleOf(terrain, decal->x + hx), SampleOf(terrain, decal->z + hz));
}

namespace {

// Invalidates the decal's ground, then applies change to every bucket its
// box spans.
void DecalBucketsEach(Terrain* terrain, int index, void (*change)(DynArray*, int32_t))
{
    const Decal* decal = DecalAt(terrain, index);
    if (!decal)
        return;
    // The ground under the box changes whether the decal comes or goes, so insertion and removal
    // both mark it.
    DecalInvalidate(terrain, index);
    BucketRange r = DecalBuckets(terrain, decal);
    for (int bz = r.bz0; bz <= r.bz1; bz++)
        for (int bx = r.bx0; bx <= r.bx1; bx++)
            change(&terrain->decalBuckets[bz][bx], index);
}

} // namespace

void DecalInsert(Terrain* terrain, int index) { DecalBucketsEach(terrain, index, BucketInsert); }

void DecalRemove(Terrain* terrain, int index) { DecalBucketsEach(terrain, index, BucketRemove); }

void DecalsRebuild(Terrain* terrain)
{
    // Only the counts go to zero; the storage stays for the refill.
    for (auto& row : terrain->decalBuckets)
        for (DynArray& bucket : row)
            bucket.count = 0;
    for (int index = 0; index < terrain->decals.count; index++)
        DecalInsert(terrain, index);
}

const int32_t* DecalsInRect(Terrain* terrain, float x0, float z0, float x1, float z1, int* count)
{
    int bx0 = BucketOf(terrain, x0), bz0 = BucketOf(terrain, z0);
    int bx1 = BucketOf(terrain, x1), bz1 = BucketOf(terrain, z1);
    // Within one bucket the bucket's own storage is returned without a copy, so a later insert or
    // removal there changes what the caller sees.
    if (bx0 == bx1 && bz0 == bz1) {
        const DynArray& bucket = terrain->decalBuckets[bz0][bx0];
        *count = bucket.count;
        return Indices(&bucket);
    }
    DynArray* lists = terrain->mergeLists;
    lists[0].count = 0;
    lists[1].count = 0;
    int last = 0;
    for (int bz = bz0; bz <= bz1; bz++)
        for (int bx = bx0; bx <= bx1; bx++) {
            // The two merge lists take turns: one holds the union so far while the other receives
            // it joined with the next bucket. Over four buckets the writes go to lists 1, 0, 1, 0,
            // and last ends at 0.
            MergeInto(&lists[1 - last], &lists[last], &terrain->decalBuckets[bz][bx]);
            last = 1 - last;
        }
    *count = lists[last].count;
    return Indices(&lists[last]);
}

void DecalListsCreate(Terrain* terrain)
{
    ListCreate(&terrain->decals, sizeof(Decal));
    ListCreate(&terrain->mergeLists[0], sizeof(int32_t));
    ListCreate(&terrain->mergeLists[1], sizeof(int32_t));
    for (auto& row : terrain->decalBuckets)
        for (DynArray& bucket : row)
            ListCreate(&bucket, sizeof(int32_t));
}

int DecalAppend(Terrain* terrain, const Decal& decal, const char* name)
{
    ListMakeRoom(&terrain->decals, sizeof(Decal));
    // The slot past the last element; it counts as part of the list only once count goes up at the
    // end. decal must not refer to an element of this list, as making room may have moved it.
    Decal* stored = (Decal*)terrain->decals.data + terrain->decals.count;
    *stored = decal;
    stored->sine = std::sin(decal.angle);
    stored->cosine = std::cos(decal.angle);
    // Replaces the pointer copied with the record, so the list owns its own string and the caller
    // keeps the one it passed.
    stored->name = MustStrdup(name ? name : "");
    return terrain->decals.count++;
}

void DecalNamesFree(Terrain* terrain)
{
    for (int index = 0; index < terrain->decals.count; index++) {
        Decal* decal = DecalAt(terrain, index);
        free(decal->name);
        // Cleared so that a second call frees nothing twice.
        decal->name = nullptr;
    }
    LoadBudgetRelease(LoadBudgetDecalArea, LoadOwnerTrack, terrain->decalArea);
    terrain->decalArea = 0;
}
