/*
 * Lookup and insertion both renew the cache first, so a change of generation empties the map
 * before either one touches it. The id serves as the map key and is stored in the record too.
 */
#include "common/failed_files.h"

namespace {

void FailedFilesRenew(FailedFiles* failed, int generation)
{
    if (failed->generation == generation)
        return;
    failed->files.clear();
    failed->generation = generation;
}

} // namespace

const FailedFile* FailedFilesFind(FailedFiles* failed, const DataFileId& id, int generation)
{
    FailedFilesRenew(failed, generation);
    auto found = failed->files.find(id);
    // A matching key alone is not enough; the stored id must also be unchanged.
    if (found == failed->files.end() || !DataFileIdUnchanged(found->second.id, id))
        return nullptr;
    return &found->second;
}

void FailedFilesAdd(FailedFiles* failed, const DataFileId& id, int generation, const char* message)
{
    FailedFilesRenew(failed, generation);
    failed->files.insert_or_assign(id, FailedFile{id, message ? message : ""});
}
