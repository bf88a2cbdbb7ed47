// Family codes: transition tiles "a-b-MASK.ext" and variants "a-altN.ext"
// related to their base tiles "a.ext" and "b.ext".
#include "terrain/ground_tiles.h"

#include <cstring>
#include <string_view>

namespace {

// The first name that is prefix followed by ".", or -1.
int TileNamed(std::string_view prefix, const char* const* names, int count)
{
    // The dot must follow the prefix at once, so "grass" finds "grass.png" but not "grass2.png".
    // The earliest match wins.
    for (int k = 0; k < count; k++) {
        std::string_view name(names[k]);
        if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 && name[prefix.size()] == '.')
            return k;
    }
    return -1;
}

} // namespace

// Packs the first base's index from bit 16 up, the second's from bit 8 and the mask in the low
// four bits. With sand at 2 and mud at 5, "sand-mud-0110.png" gives 0x20506.
int TileFamilyLookup(const char* family, const char* const* names, int count)
{
    std::string_view f(family);
    size_t firstHyphen = f.find('-');
    if (firstHyphen == std::string_view::npos || count <= 0)
        return TileFamilyNone;
    int a = TileNamed(f.substr(0, firstHyphen), names, count);
    if (a < 0)
        return TileFamilyNone;
    std::string_view after = f.substr(firstHyphen + 1);
    // A variant has one base, so it stands in both places with a mask of 0. A digit must follow
    // "alt"; otherwise the text is taken as a second base.
    if (after.size() >= 4 && after.compare(0, 3, "alt") == 0 && after[3] >= '0' && after[3] <= '9')
        return (a << 16) | (a << 8);
    size_t secondHyphen = after.find('-');
    if (secondHyphen == std::string_view::npos)
        return TileFamilyUnknownSecond;
    int b = TileNamed(after.substr(0, secondHyphen), names, count);
    if (b < 0)
        return TileFamilyUnknownSecond;
    std::string_view digits = after.substr(secondHyphen + 1);
    int mask = 0;
    // All four digits must be 0 or 1: "011x" drops the whole mask and keeps just the two bases.
    for (size_t k = 0; k < 4; k++) {
        if (k >= digits.size() || (digits[k] != '0' && digits[k] != '1'))
            return (a << 16) | (b << 8);
        mask = mask * 2 + (digits[k] - '0');
    }
    return (a << 16) | (b << 8) | mask;
}
