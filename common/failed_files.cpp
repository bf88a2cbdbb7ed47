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

int FailedFilesHas(FailedFiles* failed, const DataFileId& id, int generation)
{
    FailedFilesRenew(failed, generation);
    auto found = failed->files.find(id);
    return found != failed->files.end() && DataFileIdUnchanged(found->second, id);
}

void FailedFilesAdd(FailedFiles* failed, const DataFileId& id, int generation)
{
    FailedFilesRenew(failed, generation);
    failed->files.insert_or_assign(id, id);
}
