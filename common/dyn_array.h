// The growable array: room for 16 elements at first, doubling after.
#pragma once

#include "platform/vosk_base.h"

#include <cstddef>

using DynArray = VoskArray;

inline int DynArrayCreate(DynArray* array, int elementSize) { return VoskArrayCreate(array, elementSize); }
// Drops the element silently when the array cannot grow.
inline void DynArrayAppend(DynArray* array, const void* element) { VoskArrayAppend(array, element); }
// Grows the room, by the appends' own doubling, to hold count elements
// without changing the count; false when it cannot grow that far.
inline bool DynArrayReserve(DynArray* array, int count)
{
    int kept = array->count;
    array->count = array->capacity;
    while (array->capacity < count && VoskArrayAppend(array, nullptr))
        array->count = array->capacity;
    array->count = kept;
    return array->capacity >= count;
}
// Element i, or null outside 0 <= i < count.
inline void* DynArrayAt(const DynArray* array, int i)
{
    if (i < 0 || i >= array->count)
        return nullptr;
    return (char*)array->data + (size_t)i * (size_t)array->elementSize;
}
inline void DynArrayPop(DynArray* array)
{
    if (array->count > 0)
        array->count--;
}
inline void DynArrayFree(DynArray* array) { VoskArrayFree(array); }
