/*
 * Remembers names as heap copies in one array, searched from the front and holding a single
 * generation at a time. Both the query and the add first go through the renewal, which creates the
 * array on first use and empties it when the generation differs, so callers need no separate
 * reset.
 */
#include "media/failed_names.h"

#include "common/data_file.h"
#include "common/memory.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

char* NameAt(const FailedNames& failed, int i) { return *(char**)DynArrayAt(&failed.names, i); }

// Drops what an older generation remembered.
void FailedNamesRenew(FailedNames* failed, int generation)
{
    if (!failed->names.data)
        DynArrayCreate(&failed->names, sizeof(char*));
    if (failed->generation == generation)
        return;
    // The array owns its strings, so they are freed before the count forgets them.
    for (int i = 0; i < failed->names.count; ++i)
        free(NameAt(*failed, i));
    failed->names.count = 0;
    failed->generation = generation;
}

} // namespace

int FailedNamesHas(FailedNames* failed, const char* name, int generation, int caseless)
{
    FailedNamesRenew(failed, generation);
    for (int i = 0; i < failed->names.count; ++i) {
        const char* known = NameAt(*failed, i);
        if (caseless ? strcasecmp(known, name) == 0 : strcmp(known, name) == 0)
            return 1;
    }
    return 0;
}

void FailedNamesAdd(FailedNames* failed, const char* name, int generation)
{
    FailedNamesRenew(failed, generation);
    char* copy = MustStrdup(name);
    int before = failed->names.count;
    DynArrayAppend(&failed->names, &copy);
    // An unchanged count means that the append did not take the pointer, so the copy is freed here
    // and the name stays unremembered.
    if (failed->names.count == before)
        free(copy);
}

void FailedNamesAddWhenPresent(FailedNames* failed, const char* name, int generation)
{
    DataFileHolder file(DataFileOpen(name, "rb"));
    if (file)
        FailedNamesAdd(failed, name, generation);
}
