// Interned strings, path joining and the text tests.
#include "common/strings.h"

#include "common/dyn_array.h"
#include "common/memory.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace {

DynArray InternTable;
int InternTableMade;

} // namespace

const char* InternString(const char* text)
{
    if (!InternTableMade) {
        InternTableMade = 1;
        if (!DynArrayCreate(&InternTable, sizeof(const char*)))
            OutOfMemory();
    }
    auto** entries = (const char**)InternTable.data;
    for (int i = 0; i < InternTable.count; ++i)
        if (strcmp(entries[i], text) == 0)
            return entries[i];
    const char* copy = MustStrdup(text);
    DynArrayAppend(&InternTable, &copy);
    return copy;
}

char* PathJoin(const char* first, const char* second)
{
    if (!first || !second)
        return nullptr;
    size_t a = strlen(first);
    size_t b = strlen(second);
    char* joined = (char*)malloc(a + b + 1);
    if (!joined)
        return nullptr;
    size_t out = 0;
    for (size_t i = 0; i < a + b; ++i) {
        char c = i < a ? first[i] : second[i - a];
        if (c == '\\')
            c = '/';
        if (c == '/' && out > 0 && joined[out - 1] == '/')
            continue;
        joined[out++] = c;
    }
    joined[out] = 0;
    return joined;
}

int EndsWith(const char* text, const char* tail)
{
    size_t a = strlen(text), b = strlen(tail);
    return a >= b && memcmp(text + a - b, tail, b) == 0;
}

char* NameSwapSuffix(const char* name, const char* suffix, const char* replacement)
{
    if (!EndsWith(name, suffix))
        return nullptr;
    size_t stem = strlen(name) - strlen(suffix), tail = strlen(replacement);
    char* out = (char*)MustMalloc(stem + tail + 1);
    memcpy(out, name, stem);
    memcpy(out + stem, replacement, tail + 1);
    return out;
}

int IntegerFromText(const char* text, int* out)
{
    while (isspace((unsigned char)*text))
        ++text;
    // from_chars takes a '-' but no '+'.
    if (*text == '+' && text[1] != '-')
        ++text;
    const char* end = text + strlen(text);
    int value = 0;
    if (std::from_chars(text, end, value).ec != std::errc())
        return 0;
    *out = value;
    return 1;
}
