// Gzip members: our own header parse (RFC 1952), zlib's raw inflate. The
// trailer is not checked; a member that is cut short or corrupt simply ends
// the data after the bytes that decoded.
#include "common/data_stream.h"
#include "common/little_endian.h"

#include <cstring>

namespace {

enum GzipFlag : unsigned { GzipText = 1, GzipHeaderCrc = 2, GzipExtra = 4, GzipName = 8, GzipComment = 16,
                           GzipReserved = 0xE0 };

// Length of the header at the start of bytes, or 0 when it is wrong or
// does not fit.
size_t GzipHeaderLength(const unsigned char* bytes, size_t length)
{
    if (length < 4 || bytes[0] != 0x1f || bytes[1] != 0x8b || bytes[2] != 8 || (bytes[3] & GzipReserved))
        return 0;
    unsigned flags = bytes[3];
    size_t at = 4 + 6;
    if (at > length)
        at = length;
    if (flags & GzipExtra) {
        if (at + 2 > length)
            return 0;
        size_t extra = LittleEndianGet(bytes + at, 2);
        at += 2;
        if (at + extra > length)
            return 0;
        at += extra;
    }
    for (unsigned text : {GzipName, GzipComment}) {
        if (!(flags & text))
            continue;
        while (at < length && bytes[at] != 0)
            ++at;
        if (at < length)
            ++at;
    }
    if (flags & GzipHeaderCrc) {
        if (at + 2 > length)
            return 0;
        at += 2;
    }
    return at;
}

// Reads the next piece of the member into the input buffer; 0 at its end.
size_t GzipRefill(DataFile* stream)
{
    int64_t left = (int64_t)stream->compressedSize - stream->compressedConsumed;
    size_t want = left < GzipInputBytes ? (size_t)(left > 0 ? left : 0) : (size_t)GzipInputBytes;
    size_t got = want ? fread_unlocked(stream->input, 1, want, stream->file) : 0;
    stream->compressedConsumed += (int32_t)got;
    stream->inflate.next_in = stream->input;
    stream->inflate.avail_in = (uInt)got;
    return got;
}

} // namespace

int GzipBegin(DataFile* stream)
{
    stream->compressedSize = stream->sizeLimit;
    stream->sizeLimit = DataFileSizeUnlimited;
    stream->compressedConsumed = 0;
    stream->streamEnd = 0;
    z_stream& z = stream->inflate;
    memset(&z, 0, sizeof z);
    z.next_out = stream->output;
    z.avail_out = GzipOutputBytes;
    stream->readPointer = stream->output;

    size_t got = GzipRefill(stream);
    size_t header = GzipHeaderLength(stream->input, got);
    if (header == 0)
        return 0;
    z.next_in = stream->input + header;
    z.avail_in = (uInt)(got - header);
    return inflateInit2(&z, -15) == Z_OK;
}

int GzipRead(DataFile* stream, unsigned char* buffer, int count)
{
    z_stream& z = stream->inflate;
    int delivered = 0;
    for (;;) {
        size_t ready = (size_t)(z.next_out - stream->readPointer);
        if (ready) {
            size_t take = ready < (size_t)(count - delivered) ? ready : (size_t)(count - delivered);
            memcpy(buffer + delivered, stream->readPointer, take);
            stream->readPointer += take;
            delivered += (int)take;
            if (delivered == count)
                return delivered;
        }
        if (stream->streamEnd)
            return delivered;
        if (z.avail_out == 0) {
            z.next_out = stream->readPointer = stream->output;
            z.avail_out = GzipOutputBytes;
        }
        while (z.avail_out > 0) {
            if (z.avail_in == 0)
                GzipRefill(stream);
            int result = inflate(&z, Z_NO_FLUSH);
            // Z_BUF_ERROR means no progress was possible: the member was
            // cut short. Any other error is corrupt data. Both end it.
            if (result != Z_OK) {
                stream->streamEnd = 1;
                break;
            }
        }
    }
}

void GzipEnd(DataFile* stream) { inflateEnd(&stream->inflate); }
