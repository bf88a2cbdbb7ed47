// Replacing streams: a save goes to a temporary beside its target and is
// renamed over it only once it is whole on disk, so a kill, a crash or a
// full disk mid-save leaves the old file as it was.
#include "common/data_file.h"
#include "common/data_save.h"

#include "common/data_internal.h"
#include "common/data_names.h"
#include "common/data_stream.h"
#include "common/memory.h"
#include "platform/vosk_base.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

DataFile* ReplacingOpen(const std::string& target)
{
    if (target.empty() || target.size() > (size_t)DataNameMax)
        return nullptr;
    // A folder or a device in the target's place would fail the rename
    // halfway through a commit of several files: refused here instead.
    struct stat status;
    if (lstat(target.c_str(), &status) == 0 && !S_ISREG(status.st_mode) && !S_ISLNK(status.st_mode)) {
        errno = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
        return nullptr;
    }
    DataMakeFolders(target.c_str());
    errno = 0;
    char* temporary = nullptr;
    FILE* file = DataSaveCreateTemporary(target.c_str(), &temporary);
    if (!file)
        return nullptr;
    auto* stream = (DataFile*)MustCalloc(1, sizeof(DataFile));
    stream->file = file;
    stream->sizeLimit = DataFileSizeUnlimited;
    stream->pushedBack = -1;
    stream->replaceTarget = MustStrdup(target.c_str());
    stream->replaceTemporary = temporary;
    return stream;
}

void ReplacingFree(DataFile* stream)
{
    free(stream->replaceTarget);
    free(stream->replaceTemporary);
    free(stream);
}

// Flushes, syncs and closes the temporary: 1 when every byte written is on
// disk. The stream's file is gone afterwards either way.
int ReplacingFinish(DataFile* stream)
{
    int error = stream->writeError;
    errno = 0;
    if (fflush(stream->file) != 0 && !error)
        error = errno ? errno : EIO;
    if (ferror(stream->file) && !error)
        error = EIO;
    if (fsync(fileno(stream->file)) != 0 && !error)
        error = errno;
    if (fclose(stream->file) != 0 && !error)
        error = errno ? errno : EIO;
    stream->file = nullptr;
    if (error)
        VoskLog("Can't save '%.900s': %s\n", stream->replaceTarget, strerror(error));
    return !error;
}

void ReplacingDiscard(DataFile* stream)
{
    if (stream->file)
        fclose(stream->file);
    unlink(stream->replaceTemporary);
    ReplacingFree(stream);
}

} // namespace

DataFile* DataFileCreateReplacing(const char* nameOrPath)
{
    if (!nameOrPath || !nameOrPath[0])
        return nullptr;
    errno = 0;
    DataFile* stream = nullptr;
    if (nameOrPath[0] != '@') {
        stream = ReplacingOpen(nameOrPath);
    } else if (DataNameIsSafe(nameOrPath + 1)) {
        for (int i = 0; i < DataFolderCount() && !stream; ++i) {
            const char* folder = DataFolder(i);
            if (folder)
                stream = ReplacingOpen(std::string(folder) + (nameOrPath + 1));
            // Something else in the file's place: the save is not moved to
            // a folder where the next load would not look first.
            if (!stream && (errno == EISDIR || errno == EINVAL))
                break;
        }
    }
    if (!stream)
        VoskLog("Can't save '%.900s': %s\n", nameOrPath, errno ? strerror(errno) : "not a file that can be written");
    return stream;
}

int DataFileCommit(DataFile* stream) { return DataFileCommitAll(&stream, 1); }

int DataFileCommitAll(DataFile* const* streams, int count)
{
    DataSaveBegin();
    int clean = 1;
    for (int i = 0; i < count; ++i) {
        DataFile* stream = streams[i];
        if (!stream || !stream->replaceTemporary) {
            DataFileClose(stream);
            clean = 0;
            continue;
        }
        int whole = ReplacingFinish(stream);
        DataSaveTake(stream->replaceTemporary, stream->replaceTarget, whole);
        clean = whole && clean;
        ReplacingFree(stream);
    }
    return DataSaveEnd(clean);
}

void DataFileAbandon(DataFile* stream)
{
    if (stream && stream->replaceTemporary)
        ReplacingDiscard(stream);
    else
        DataFileClose(stream);
}
