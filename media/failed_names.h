// Names whose files are there but read as nothing, kept by a cache for one
// of its generations. A track may name one file thousands of times (one
// texture for every billboard, one model and shape for every statue), and
// a damaged file would otherwise be read again in full at every request. A
// new generation (a new track load) forgets them, so a file mended between
// loads is read again. Missing files are not kept: looking for them again
// costs no reading, and their names are not bounded by any file.
#pragma once

#include "common/dyn_array.h"

struct FailedNames {
    DynArray names;  // char*, creation order
    int generation;  // of the cache when the names failed
};

// 1 when name failed in this generation, compared exactly or, with
// caseless, ignoring case. The names of an older generation are dropped.
int FailedNamesHas(FailedNames* failed, const char* name, int generation, int caseless);
// Remembers name for this generation; its file opened but did not read.
void FailedNamesAdd(FailedNames* failed, const char* name, int generation);
// The same for a reader that does not say why it failed: only when the
// name still opens, so a missing file stays unremembered.
void FailedNamesAddWhenPresent(FailedNames* failed, const char* name, int generation);
