// The object grid over the field: made, filled with the statues, rebuilt
// and freed, and the cell of a position.
#include "track/object_grid.h"

#include "track/track_objects.h"

#include "common/memory.h"
#include "media/shapes.h"
#include "terrain/terrain.h"

#include <cmath>
#include <cstdint>

DynArray ObjectGrid[ObjectGridSide][ObjectGridSide];

int ObjectGridCell(float c, float extent)
{
    // Keeps a zero, negative or NaN extent out of the division; everything then falls in cell 0.
    if (!(extent > 0))
        return 0;
    // With extent 800 the grid covers 100 to 700 in cells of 75: c = 300 gives (0.375 - 0.125) *
    // 4/3 * 8 = 2.67, so cell 2.
    double cell = floor(((double)(c / extent) - 0.125) * (4.0 / 3.0) * 8.0);
    // NaN and infinities land in the border cells too.
    if (!(cell >= 0))
        return 0;
    // Limited while still a double, since converting a value too large for int is undefined.
    return cell > ObjectGridSide - 1 ? ObjectGridSide - 1 : (int)cell;
}

void ObjectGridCreate()
{
    for (auto& row : ObjectGrid)
        for (DynArray& cell : row) {
            // Freed first so that creating the grid again does not leak the old lists.
            DynArrayFree(&cell);
            if (!DynArrayCreate(&cell, sizeof(int32_t)))
                OutOfMemory();
        }
}

void ObjectGridFree()
{
    for (auto& row : ObjectGrid)
        for (DynArray& cell : row)
            DynArrayFree(&cell);
}

void ObjectGridInsert(int statue)
{
    const Statue* s = StatueAt(statue);
    if (!s || !s->shape)
        return;
    float r = ShapeBoundingRadius(s->shape), extent = ActiveTerrain->extent;
    int cx0 = ObjectGridCell(s->x - r, extent), cx1 = ObjectGridCell(s->x + r, extent);
    int cz0 = ObjectGridCell(s->z - r, extent), cz1 = ObjectGridCell(s->z + r, extent);
    const int32_t index = statue;
    for (int cz = cz0; cz <= cz1; ++cz)
        for (int cx = cx0; cx <= cx1; ++cx) {
            DynArray& cell = ObjectGrid[cz][cx];
            // Makes a cell that has no storage yet, so inserting also works after ObjectGridFree.
            if (!cell.data && !DynArrayCreate(&cell, sizeof(int32_t)))
                continue;
            DynArrayAppend(&cell, &index);
        }
}

void ObjectGridRebuild()
{
    // Resetting the count keeps each cell's storage for the refill.
    for (auto& row : ObjectGrid)
        for (DynArray& cell : row)
            cell.count = 0;
    for (int i = 0; i < Statues.count; ++i)
        ObjectGridInsert(i);
}
