/*
 * Builds a file's identity from fstat on the stream's open descriptor, so it describes the file
 * being read even if its path is replaced meanwhile; the lookup by name opens a stream first and
 * then goes the same way.
 */
#include "common/data_file_id.h"

#include "common/data_file.h"
#include "common/data_names.h"
#include "common/data_stream.h"

#include <sys/stat.h>

int DataFileIdOf(const DataFile* stream, DataFileId* id)
{
    struct stat status;
    if (!stream || !stream->file || fstat(fileno(stream->file), &status) != 0)
        return 0;
    id->device = (uint64_t)status.st_dev;
    id->inode = (uint64_t)status.st_ino;
    id->offset = stream->baseOffset;
    // An archive member's bytes are its own; a loose file's are the file's.
    int32_t limit = stream->gzip ? stream->compressedSize : stream->sizeLimit;
    // For gzip, GzipBegin has moved the limit into compressedSize, so this is the packed size.
    id->size = limit != DataFileSizeUnlimited ? limit : (int64_t)status.st_size;
    id->modified = (int64_t)status.st_mtim.tv_sec * 1000000000 + status.st_mtim.tv_nsec;
    id->gameOwn = DataFolderIsGameOwn(stream->folder);
    return 1;
}

int DataFileIdOfName(const char* nameOrPath, DataFileId* id)
{
    DataFileHolder stream(DataFileOpen(nameOrPath, "rb"));
    return stream && DataFileIdOf(stream.get(), id);
}
