/*
 * Checks how decals are sorted into the square buckets of a terrain, found again by rectangle, and
 * how a changed decal marks the ground textures over it as stale. Each terrain test allocates the
 * active terrain through Field, appends decals, puts them into buckets by a rebuild or single
 * inserts, and ends with Release. Decals are known by their index in order of appending.
 */
#include "terrain/decals.h"
#include "terrain/terrain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// n = 7, spacing 2: extent 512, buckets of 64 feet.
Terrain* Field()
{
    Terrain* t = ActiveTerrain;
    // EXPECT and not ASSERT, since ASSERT returns without a value and this function returns one.
    EXPECT_EQ(TerrainAllocate(t, 7, 2.0f), 1);
    DecalListsCreate(t);
    return t;
}

// Appending alone puts the decal in no bucket; DecalsRebuild or DecalInsert does that.
int Add(Terrain* t, float x, float z, float size = 4, float aspect = 1, float angle = 0)
{
    Decal d{};
    d.x = x;
    d.z = z;
    d.size = size;
    d.aspect = aspect;
    d.angle = angle;
    return DecalAppend(t, d, "@mark.png");
}

std::vector<int> Bucket(const Terrain* t, int bx, int bz)
{
    // Buckets are stored by row, so the z index comes first.
    const DynArray& b = t->decalBuckets[bz][bx];
    return std::vector<int>((const int32_t*)b.data, (const int32_t*)b.data + b.count);
}

std::vector<int> InRect(Terrain* t, float x0, float z0, float x1, float z1)
{
    int count = 0;
    const int32_t* list = DecalsInRect(t, x0, z0, x1, z1, &count);
    return std::vector<int>(list, list + count);
}

void Release(Terrain* t)
{
    DecalNamesFree(t);
    TerrainRelease(t);
}

} // namespace

// Unturned, the half extents are size and size / aspect, here 3 and 3 / 2 = 1.5; a quarter turn
// swaps them.
TEST(Decals, HalfExtents)
{
    Decal d{};
    d.size = 3;
    d.aspect = 2;
    d.sine = 0;
    d.cosine = 1;
    float hx, hz;
    DecalHalfExtents(&d, &hx, &hz);
    EXPECT_FLOAT_EQ(hx, 3);
    EXPECT_FLOAT_EQ(hz, 1.5f);
    d.sine = 1;
    d.cosine = 0;
    DecalHalfExtents(&d, &hx, &hz);
    EXPECT_FLOAT_EQ(hx, 1.5f);
    EXPECT_FLOAT_EQ(hz, 3);
}

TEST(Decals, BucketsAndRectangles)
{
    Terrain* t = Field();
    int across = Add(t, 64, 10);        // crosses the border of buckets 0 and 1
    int outside = Add(t, -100, 900);    // beyond the field: a border bucket
    int inOne = Add(t, 300, 300);       // bucket (4, 4)
    EXPECT_EQ(Add(t, NAN, 10), 3);      // no place: bucket 0
    DecalsRebuild(t);
    EXPECT_EQ(Bucket(t, 0, 0), (std::vector<int>{across, 3}));
    EXPECT_EQ(Bucket(t, 1, 0), (std::vector<int>{across}));
    EXPECT_EQ(Bucket(t, 0, 7), (std::vector<int>{outside}));
    EXPECT_EQ(Bucket(t, 4, 4), (std::vector<int>{inOne}));

    // The rectangle covers buckets 0 and 1, which both hold the first decal, yet it is listed
    // once.
    EXPECT_EQ(InRect(t, 0, 0, 100, 20), (std::vector<int>{across, 3}));
    // The rectangle lies well short of the decal at x = 64: the answer goes by bucket, not by the
    // decal's own box.
    EXPECT_EQ(InRect(t, 10, 10, 20, 20), (std::vector<int>{across, 3}));
    EXPECT_EQ(InRect(t, 0, 0, 512, 512), (std::vector<int>{0, 1, 2, 3}));
    // A rectangle whose x0 lies beyond its x1 finds nothing.
    EXPECT_EQ(InRect(t, 100, 0, 10, 0), (std::vector<int>{}));

    // Removing an index a bucket does not hold leaves it as it was.
    DecalRemove(t, inOne);
    EXPECT_EQ(Bucket(t, 4, 4), (std::vector<int>{}));
    DecalRemove(t, inOne);
    DecalRemove(t, 99);
    EXPECT_EQ(Bucket(t, 0, 0), (std::vector<int>{across, 3}));
    Release(t);
}

TEST(Decals, InsertKeepsBucketsAscendingAndGrows)
{
    Terrain* t = Field();
    for (int k = 0; k < 10; k++)
        Add(t, 30, 30);
    for (int index : {5, 2, 9})
        DecalInsert(t, index);
    EXPECT_EQ(Bucket(t, 0, 0), (std::vector<int>{2, 5, 9}));
    // Past the first room of 16.
    for (int k = 0; k < 40; k++)
        DecalInsert(t, 1);
    // Equal indices are kept, not merged: 3 + 40 = 43. The forty 1s fill places 0 to 39, so the 2
    // follows at 40.
    EXPECT_EQ(t->decalBuckets[0][0].count, 43);
    EXPECT_EQ(Bucket(t, 0, 0)[40], 2);
    Release(t);
}

TEST(Decals, InvalidateStampsPagesUnderTheBox)
{
    Terrain* t = Field();
    t->frameCounter = 5;
    // Cleared first, so a 5 found below was stamped by the call under test.
    for (int k = 0; k < 4; k++)
        t->pageStamps[k] = 0;
    t->cameraCell[0] = t->cameraCell[1] = 0;
    // Samples 126 to 130 in x: pages 0 and 1 of the first row.
    int index = Add(t, 256, 20, 8, 1);
    DecalInvalidate(t, index);
    EXPECT_EQ(t->pageStamps[0], 5);
    EXPECT_EQ(t->pageStamps[1], 5);
    EXPECT_EQ(t->pageStamps[2], 0);
    EXPECT_EQ(t->pageStamps[3], 0);
    // The window near the camera is not under it.
    EXPECT_EQ(t->windowStamps[1][0][0], 0);
    int near = Add(t, 1, 1, 2, 1);
    DecalInvalidate(t, near);
    EXPECT_EQ(t->windowStamps[1][0][0], 5);
    Release(t);
}
