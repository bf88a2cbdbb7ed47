// What the object tools share: the cursor with the pick radius and the
// rotate-handle distance at the current zoom, and the pick test.
#pragma once

#include "common/dyn_array.h"

#include <cstdint>
#include <cstring>

struct ObjectCursor {
    float w[2];  // the world point under the mouse
    float r;     // pick radius: half the pick unit
    float h;     // rotate handles lie this far in front of their object
};

ObjectCursor ObjectCursorNow();

// 1 when (x, z) lies strictly within r of w.
inline int ObjectNear(float x, float z, const float w[2], float r)
{
    float dx = x - w[0], dz = z - w[1];
    return dx * dx + dz * dz < r * r;
}

// 1 when wanted passes bound, so the tool places nothing: the status says
// text, and the console says text and the bound ("<bound><unit> at most")
// the first time in a row.
int ObjectRefused(int64_t wanted, int64_t bound, const char* text, const char* unit);

// Takes element i out of a list; the later ones move down one place.
inline void ObjectListRemove(DynArray* list, int i)
{
    char* data = (char*)list->data;
    size_t size = (size_t)list->elementSize;
    memmove(data + (size_t)i * size, data + (size_t)(i + 1) * size, (size_t)(list->count - i - 1) * size);
    list->count--;
}
