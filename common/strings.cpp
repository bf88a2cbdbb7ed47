// Interned strings, path joining and the text tests.
#include "common/strings.h"

#include "common/memory.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_set>

namespace {

// Looked up by hash: a file naming tens of thousands of distinct objects
// must not compare each new name with every one before it.
// Never destroyed: names stay valid for whatever runs at exit.
std::unordered_set<std::string_view>& InternTable()
{
    static auto* table = new std::unordered_set<std::string_view>;
    return *table;
}

} // namespace

const char* InternString(const char* text)
{
    std::unordered_set<std::string_view>& table = InternTable();
    auto found = table.find(text);
    if (found != table.end())
        return found->data();
    const char* copy = MustStrdup(text);
    table.insert(copy);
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
