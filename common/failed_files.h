// Files that are there but read as nothing, kept by a cache so that a
// track naming one damaged file thousands of times (one texture for every
// billboard, one model and shape for every statue) reads it once. A file is
// known by its identity: asked for again, it is read again when it changed
// (its size or time) or when the name now reaches another file; only the
// same unchanged file fails at once. Missing files are not kept: looking
// for them again costs no reading. A new generation (a new track load)
// forgets them all, which bounds what is kept.
#pragma once

#include "common/data_file_id.h"

#include <unordered_map>

struct FailedFiles {
    std::unordered_map<DataFileId, DataFileId, DataFileIdHash, DataFileIdEqual> files;
    int generation;  // of the cache when the files failed
};

// 1 when id is a file that failed in this generation and has not changed.
int FailedFilesHas(FailedFiles* failed, const DataFileId& id, int generation);
// Remembers the file as failed, as it is now.
void FailedFilesAdd(FailedFiles* failed, const DataFileId& id, int generation);
