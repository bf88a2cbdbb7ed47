// Replacing streams: a save goes to a temporary beside its target and is
// renamed over it only once it is whole on disk, so a kill, a crash or a
// full disk mid-save leaves the old file as it was.
#include "common/data_file.h"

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
#include <unistd.h>

namespace {

DataFile* ReplacingOpen(const std::string& target)
{
    if (target.empty() || target.size() + 4 > (size_t)DataNameMax)
        return nullptr;
    std::string temporary = target + ".tmp";
    DataMakeFolders(temporary.c_str());
    errno = 0;
    FILE* file = DataOpenRegular(temporary.c_str(), "wb");
    if (!file)
        return nullptr;
    auto* stream = (DataFile*)MustCalloc(1, sizeof(DataFile));
    stream->file = file;
    stream->sizeLimit = DataFileSizeUnlimited;
    stream->pushedBack = -1;
    stream->replaceTarget = MustStrdup(target.c_str());
    stream->replaceTemporary = MustStrdup(temporary.c_str());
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

int ReplacingRename(DataFile* stream)
{
    if (rename(stream->replaceTemporary, stream->replaceTarget) == 0)
        return 1;
    VoskLog("Can't save '%.900s': %s\n", stream->replaceTarget, strerror(errno));
    unlink(stream->replaceTemporary);
    return 0;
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
        }
    }
    if (!stream)
        VoskLog("Can't save '%.900s': %s\n", nameOrPath, errno ? strerror(errno) : "not a file that can be written");
    return stream;
}

int DataFileCommit(DataFile* stream) { return DataFileCommitAll(&stream, 1); }

int DataFileCommitAll(DataFile* const* streams, int count)
{
    int clean = 1;
    for (int i = 0; i < count; ++i)
        clean = streams[i] && streams[i]->replaceTemporary && ReplacingFinish(streams[i]) && clean;
    int replaced = clean;
    for (int i = 0; i < count; ++i) {
        DataFile* stream = streams[i];
        if (!stream)
            continue;
        if (!stream->replaceTemporary) {
            DataFileClose(stream);
            continue;
        }
        if (replaced)
            replaced = ReplacingRename(stream);
        else
            unlink(stream->replaceTemporary);
        ReplacingFree(stream);
    }
    return replaced;
}

void DataFileAbandon(DataFile* stream)
{
    if (stream && stream->replaceTemporary)
        ReplacingDiscard(stream);
    else
        DataFileClose(stream);
}
