// Platform options: [name:value] items in VOSK_OPTIONS.
#include "platform/vosk_base.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Looks up named settings in one string and turns them into flags or integers, with the caller's
// default for items that are missing or unreadable. The In functions search a string they are
// given; the other two pass the environment's text, fetched on first use and kept here until
// VoskOptionsForget drops it.
const char* VoskOptionsText;

const char* VoskOptions()
{
    if (!VoskOptionsText) {
        const char* value = getenv("VOSK_OPTIONS");
        VoskOptionsText = value ? value : "";
    }
    return VoskOptionsText;
}

// The text right after "[name:" at its first occurrence, or null.
const char* VoskOptionValue(const char* options, const char* name)
{
    char search[80];
    // Cutting the name at 60 characters leaves room for the colon, without which a name would also
    // match longer names that begin with it.
    snprintf(search, sizeof search, "[%.60s:", name);
    const char* at = strstr(options, search);
    return at ? at + strlen(search) : nullptr;
}

} // namespace

int VoskOptionBoolIn(const char* options, const char* name, int defaultValue)
{
    const char* value = VoskOptionValue(options, name);
    if (!value)
        return defaultValue;
    // The bracket is compared too, so "yes]" counts but "yes please]" does not.
    if (strncmp(value, "yes]", 4) == 0 || strncmp(value, "on]", 3) == 0)
        return 1;
    if (strncmp(value, "no]", 3) == 0 || strncmp(value, "off]", 4) == 0)
        return 0;
    VoskLog("unrecognized setting for %s\n", name);
    return defaultValue;
}

int VoskOptionIntIn(const char* options, const char* name, int defaultValue)
{
    const char* value = VoskOptionValue(options, name);
    if (!value)
        return defaultValue;
    // strtoll returns 0 for text without a number, so a digit is looked for first: "-5]" passes,
    // "fast]" gives the default.
    const char* p = value;
    while (isspace((unsigned char)*p))
        ++p;
    if (*p == '+' || *p == '-')
        ++p;
    if (!isdigit((unsigned char)*p)) {
        VoskLog("unrecognized setting for %s\n", name);
        return defaultValue;
    }
    // Values out of range are clamped, so 3000000000 becomes 2147483647.
    long long n = strtoll(value, nullptr, 10);
    if (n > 2147483647LL)
        n = 2147483647LL;
    if (n < -2147483647LL - 1)
        n = -2147483647LL - 1;
    return (int)n;
}

int VoskOptionBool(const char* name, int defaultValue) { return VoskOptionBoolIn(VoskOptions(), name, defaultValue); }

int VoskOptionInt(const char* name, int defaultValue) { return VoskOptionIntIn(VoskOptions(), name, defaultValue); }

void VoskOptionsForget() { VoskOptionsText = nullptr; }
