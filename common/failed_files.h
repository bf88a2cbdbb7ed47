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

#include <string>
#include <unordered_map>

struct FailedFile {
    DataFileId id;        // as it was when it failed
    std::string message;  // what its reader said, to say again
};

struct FailedFiles {
    std::unordered_map<DataFileId, FailedFile, DataFileIdHash, DataFileIdEqual> files;
    int generation;  // of the cache when the files failed
};

// The record of id when it failed in this generation and has not changed
// since, else null.
const FailedFile* FailedFilesFind(FailedFiles* failed, const DataFileId& id, int generation);
inline int FailedFilesHas(FailedFiles* failed, const DataFileId& id, int generation)
{
    return FailedFilesFind(failed, id, generation) != nullptr;
}
// Remembers the file as failed, as it is now, with what its reader said.
void FailedFilesAdd(FailedFiles* failed, const DataFileId& id, int generation, const char* message = "");
