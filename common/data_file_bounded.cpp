// The byte bound of files from outside: plain streams know their size at
// once; a gzip member is decoded up to the bound and opened again, so a
// small member that unpacks to gigabytes costs only the bound.
#include "common/data_file_bounded.h"

#include "common/console.h"
#include "common/data_file.h"
#include "common/data_file_id.h"
#include "common/data_stream.h"

#include <algorithm>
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

void SayTooLarge(const char* nameOrPath, int64_t bound)
{
    ConsolePrintf("'%.900s' is larger than %lld bytes", nameOrPath, (long long)bound);
}

// The capped stream ends after bound + 1 bytes, a count that must stay
// below the one meaning no limit.
static_assert(DataFileCappedBoundMax + 1 < DataFileSizeUnlimited);

int CappedBoundKept(const char* nameOrPath, int64_t bound)
{
    if (bound >= 0 && bound <= DataFileCappedBoundMax)
        return 1;
    ConsolePrintf("Can't read '%.900s' within %lld bytes: a capped read keeps at most %lld", nameOrPath,
                  (long long)bound, (long long)DataFileCappedBoundMax);
    return 0;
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
        SayTooLarge(nameOrPath, bound);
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

DataFile* DataFileOpenCappedAt(const char* nameOrPath, int64_t bound, DataFileId* id, int* tooLarge)
{
    *tooLarge = 0;
    if (!nameOrPath || !CappedBoundKept(nameOrPath, bound))
        return nullptr;
    DataFileHolder stream(OpenStream(nameOrPath, 1));
    if (!stream || !DataFileIdOf(stream.get(), id))
        return nullptr;
    if (stream->gzip) {
        stream->sizeLimit = (int32_t)std::min<int64_t>(bound + 1, stream->sizeLimit);
        return stream.release();
    }
    if (StreamBytes(stream.get(), bound) > bound) {
        SayTooLarge(nameOrPath, bound);
        *tooLarge = 1;
        return nullptr;
    }
    return stream.release();
}

int DataFileCappedWithin(DataFile* stream, const char* nameOrPath, int64_t bound)
{
    if (!CappedBoundKept(nameOrPath, bound))
        return 0;
    if (!stream->gzip)
        return 1;  // measured at the open
    unsigned char scratch[16384];
    while (stream->position <= bound && DataFileRead(stream, scratch, (int)sizeof scratch) > 0) {
    }
    if (stream->position <= bound)
        return 1;
    SayTooLarge(nameOrPath, bound);
    return 0;
}
