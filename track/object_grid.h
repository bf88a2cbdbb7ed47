// The object grid: 8 x 8 lists of statue indices over the middle three
// quarters of the field, so a bike tests only the statues near it. A
// statue with a shape is listed, in ascending order, in every cell its
// bounding square spans; a statue without shape in none.
#pragma once

#include "common/dyn_array.h"

constexpr int ObjectGridSide = 8;

// Of int32_t statue indices; cell (cx, cz) is ObjectGrid[cz][cx].
extern DynArray ObjectGrid[ObjectGridSide][ObjectGridSide];

// The column or row of a coordinate on a field of that extent:
// floor((c / extent - 1/8) * 4/3 * 8) limited to 0..7.
int ObjectGridCell(float c, float extent);

// Empty cells with room for 16 (TrackLoad); freed by ObjectGridFree.
void ObjectGridCreate();
void ObjectGridFree();
// Lists the statue in the cells its bounding square spans on
// ActiveTerrain's field; a cell that cannot grow is skipped.
void ObjectGridInsert(int statue);
// Empties every cell and lists every statue in index order.
void ObjectGridRebuild();
