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

DataFile* OpenStream(const char* nameOrPath, int plainRegular)
{
    auto* stream = (DataFile*)calloc(1, sizeof(DataFile));
    if (!stream)
        return nullptr;
    if (!DataFileOpenInto(stream, nameOrPath, "rb", plainRegular)) {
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

int StreamIsRegular(DataFile* stream)
{
    struct stat status;
    return fstat(fileno(stream->file), &status) == 0 && S_ISREG(status.st_mode);
}

DataFile* OpenBounded(const char* nameOrPath, int64_t bound, int64_t* bytes, int plainRegular)
{
    if (!nameOrPath)
        return nullptr;
    DataFileHolder stream(OpenStream(nameOrPath, plainRegular));
    if (!stream)
        return nullptr;
    // Data names resolve only to regular files; so this is a player's path.
    if (!plainRegular && !StreamIsRegular(stream.get())) {
        stream->sizeLimit = (int32_t)(bound < stream->sizeLimit ? bound : stream->sizeLimit);
        return stream.release();
    }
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
    return OpenStream(nameOrPath, plainRegular);
}

} // namespace

DataFile* DataFileOpenBounded(const char* nameOrPath, int64_t bound, int64_t* bytes)
{
    return OpenBounded(nameOrPath, bound, bytes, 1);
}

DataFile* DataFileOpenBoundedAsGiven(const char* nameOrPath, int64_t bound)
{
    return OpenBounded(nameOrPath, bound, nullptr, 0);
}
