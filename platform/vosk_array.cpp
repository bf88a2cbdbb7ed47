// The layer's growable array and its sorted list of interned texts.
#include "platform/vosk_base.h"

#include <cstdlib>
#include <cstring>

// Provides an array of fixed-size elements that doubles when full, and a list that keeps one copy
// of each distinct text. Both report a failed allocation through their result and leave what they
// already held intact.
int VoskArrayCreate(VoskArray* array, int elementSize)
{
    array->count = 0;
    array->elementSize = elementSize;
    array->data = calloc(16, (size_t)elementSize > 0 ? (size_t)elementSize : 1);
    array->capacity = array->data ? 16 : 0;
    return array->data != nullptr;
}

int VoskArrayAppend(VoskArray* array, const void* element)
{
    if (array->count == array->capacity) {
        int64_t capacity = array->capacity > 0 ? (int64_t)array->capacity * 2 : 16;
        // Capacity is stored in 32 bits. Doubling from 16 reaches 1073741824, and the next step,
        // 2147483648, is refused here with the array unchanged.
        if (capacity > 0x7fffffff)
            return 0;
        void* data = realloc(array->data, (size_t)capacity * (size_t)array->elementSize);
        if (!data)
            return 0;
        array->data = data;
        array->capacity = (int32_t)capacity;
    }
    char* slot = (char*)array->data + (size_t)array->count * (size_t)array->elementSize;
    if (element)
        memcpy(slot, element, (size_t)array->elementSize);
    else
        memset(slot, 0, (size_t)array->elementSize);
    array->count++;
    return 1;
}

void VoskArrayFree(VoskArray* array)
{
    free(array->data);
    *array = VoskArray{};
}

namespace {

struct VoskInternEntry {
    VoskInternEntry* next;
    char text[1];
};
VoskInternEntry* VoskInternList;

} // namespace

const char* VoskIntern(const char* text)
{
    VoskInternEntry** link = &VoskInternList;
    while (*link) {
        int order = strcmp((*link)->text, text);
        if (order == 0)
            return (*link)->text;
        // The list ascends by strcmp, so the first greater text proves this one absent, and link
        // already marks where it belongs.
        if (order > 0)
            break;
        link = &(*link)->next;
    }
    size_t length = strlen(text);
    // The text[1] inside the entry pays for the terminator, so only length is added.
    auto* entry = (VoskInternEntry*)malloc(sizeof(VoskInternEntry) + length);
    if (!entry)
        return nullptr;
    memcpy(entry->text, text, length + 1);
    entry->next = *link;
    *link = entry;
    return entry->text;
}
