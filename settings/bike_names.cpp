// The bike model names, their skin prefixes and the old names still read.
#include "settings/bike_names.h"

#include <cstring>
#include <string>

// Holds the model names in chooser order and derives two things from a name: the prefix of its
// skins and the current name for an old saved one.
const char* const BikeModelOptions[BikeModelCount] = {
    "450sxf(2011)", "crf450(2011)", "kx450f(2011)", "rmz450(2011)", "yz450f(2011)", "350sxf(2011)",
    "250sx(2012)",  "cr250(2007)",  "kx250(2006)",  "rm250(2008)",  "yz250(2012)",  "crf250(2009)",
    "kx250f(2009)", "rmz250(2009)", "yz250f(2009)", "crf250(2008)", "kx250f(2008)", "rmz250(2008)",
    "yz250f(2008)", "crf250(2007)", "kx250f(2007)", "rmz250(2007)", "yz250f(2007)", "yz250f_se(2006)",
    "125sx",        "cr125",        "kx125",        "rm125",        "yz125",        "rs50cr",
    "rs50kx",       "rs50rm",       "rs50yz",
};

const char* BikeSkinPrefix(int index)
{
    // Each prefix is built on first use and kept in static storage, so the returned pointer stays
    // valid.
    static std::string prefixes[BikeModelCount];
    if (index < 0 || index >= BikeModelCount)
        return nullptr;
    std::string& prefix = prefixes[index];
    if (prefix.empty()) {
        const char* name = BikeModelOptions[index];
        // "rs50cr" loses its first four characters and gives "cr125-", while "crf250(2009)" gives
        // "crf250-", shared by all its years.
        if (strncmp(name, "rs50", 4) == 0)
            prefix = std::string(name + 4) + "125-";
        else
            prefix = std::string(name, strcspn(name, "(")) + "-";
    }
    return prefix.c_str();
}

const char* BikeLegacyName(const char* name)
{
    static const char* const legacy[][2] = {
        {"crf250", "crf250(2008)"},
        {"kx250f", "kx250f(2008)"},
        {"rmz250", "rmz250(2008)"},
        {"yz250f", "yz250f(2008)"},
    };
    // Whole names are compared, so "crf250(2007)" passes through as the caller's own pointer.
    for (const auto& pair : legacy)
        if (strcmp(name, pair[0]) == 0)
            return pair[1];
    return name;
}
