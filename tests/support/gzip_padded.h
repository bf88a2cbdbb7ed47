// A short gzip member that unpacks past a reader's byte bound: the text,
// then fill bytes to the given length, deflated a piece at a time so that
// no buffer of that length is ever made. Run lengths alone pack a fill as
// well as anything and fast, for bounds of hundreds of megabytes.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <string>

inline std::string GzipPadded(const std::string& text, int64_t length, char fill = ' ')
{
    z_stream z{};
    deflateInit2(&z, 1, Z_DEFLATED, 31, 9, Z_RLE);
    const std::string piece(1 << 20, fill);
    std::string out;
    unsigned char buffer[1 << 16];
    auto feed = [&](const char* bytes, size_t size, int flush) {
        z.next_in = (Bytef*)bytes;
        z.avail_in = (uInt)size;
        do {
            z.next_out = buffer;
            z.avail_out = sizeof buffer;
            deflate(&z, flush);
            out.append((const char*)buffer, sizeof buffer - z.avail_out);
        } while (z.avail_out == 0);
    };
    feed(text.data(), text.size(), Z_NO_FLUSH);
    for (int64_t left = length - (int64_t)text.size(); left > 0; left -= (int64_t)piece.size())
        feed(piece.data(), (size_t)std::min<int64_t>(left, (int64_t)piece.size()), Z_NO_FLUSH);
    feed(nullptr, 0, Z_FINISH);
    deflateEnd(&z);
    return out;
}
