// The growable array: room for 16 elements at first, doubling after.
#pragma once

#include "platform/vosk_base.h"

#include <cstddef>

using DynArray = VoskArray;

inline int DynArrayCreate(DynArray* array, int elementSize) { return VoskArrayCreate(array, elementSize); }
// Drops the element silently when the array cannot grow.
inline void DynArrayAppend(DynArray* array, const void* element) { VoskArrayAppend(array, element); }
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
