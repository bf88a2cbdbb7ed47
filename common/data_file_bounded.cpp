// The byte bound of files from outside: plain streams know their size at
// once; a gzip member is decoded up to the bound and opened again, so a
// small member that unpacks to gigabytes costs only the bound.
#include "common/data_file_bounded.h"

#include "common/console.h"
#include "common/data_file.h"
#include "common/data_stream.h"

#include <cstdlib>
#include <sys/stat.h>

namespace {

DataFile* OpenRegular(const char* nameOrPath)
{
    auto* stream = (DataFile*)calloc(1, sizeof(DataFile));
    if (!stream)
        return nullptr;
    if (!DataFileOpenInto(stream, nameOrPath, "rb", 1)) {
        free(stream);
        return nullptr;
    }
    return stream;
}

// Bytes the stream holds, or bound + 1 when more.
int64_t StreamBytes(DataFile* stream, int64_t bound)
{
    if (!stream->gzip) {
        if (stream->sizeLimit != DataFileSizeUnlimited)
            return stream->sizeLimit;
        struct stat status;
        if (fstat(fileno(stream->file), &status) != 0)
            return bound + 1;
        return (int64_t)status.st_size;
    }
    unsigned char scratch[16384];
    int64_t total = 0;
    while (total <= bound) {
        int got = DataFileRead(stream, scratch, (int)sizeof scratch);
        if (got <= 0)
            break;
        total += got;
    }
    return total;
}

} // namespace

DataFile* DataFileOpenBounded(const char* nameOrPath, int64_t bound, int64_t* bytes)
{
    if (!nameOrPath)
        return nullptr;
    DataFileHolder stream(OpenRegular(nameOrPath));
    if (!stream)
        return nullptr;
    int64_t size = StreamBytes(stream.get(), bound);
    if (size > bound) {
        stream.reset();
        ConsolePrintf("'%.900s' is larger than %lld bytes", nameOrPath, (long long)bound);
        return nullptr;
    }
    if (bytes)
        *bytes = size;
    if (!stream->gzip)
        return stream.release();
    // Measuring decoded the whole member; a fresh stream starts it again.
    stream.reset();
    return OpenRegular(nameOrPath);
}
