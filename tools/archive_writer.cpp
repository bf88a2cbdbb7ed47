// The generator's archive writer: ".qrb" members gathered and written with
// their directory, gzip members, and the generator's failure exit.
#include "tools/archive_writer.h"

#include "common/data_names.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <zlib.h>

// Callers put no return after a failed check, so this must go on ending the process.
void GeneratorFail(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    fprintf(stderr, "trelmo_datagen: ");
    vfprintf(stderr, format, args);
    fprintf(stderr, "\n");
    va_end(args);
    exit(1);
}

void ArchiveAdd(DataArchive& archive, std::string_view name, std::span<const unsigned char> bytes)
{
    // The view need not end in a zero, which the C-style name checks require. Line breaks are
    // refused because the directory gives each member one line.
    std::string copy(name);
    if (!DataNameIsSafe(copy.c_str()) || copy.find_first_of("\n\r") != std::string::npos)
        GeneratorFail("bad member name '%s'", copy.c_str());
    if (bytes.size() > 0x7fffffffu)
        GeneratorFail("member '%s' is too large", copy.c_str());
    // Names are compared by DataMemberNamesSame rather than byte by byte, so two different
    // spellings can still clash.
    for (const ArchiveMember& member : archive.members)
        if (DataMemberNamesSame(member.name.c_str(), copy.c_str()))
            GeneratorFail("member '%s' added twice (as '%s')", copy.c_str(), member.name.c_str());
    archive.members.push_back({std::move(copy), ByteVector(bytes.begin(), bytes.end())});
}

void ArchiveAddText(DataArchive& archive, std::string_view name, std::string_view text)
{
    ArchiveAdd(archive, name, {(const unsigned char*)text.data(), text.size()});
}

void ArchiveAddGzip(DataArchive& archive, std::string_view name, std::span<const unsigned char> bytes)
{
    // Four characters at least, so a bare ".gz" is refused.
    if (name.size() < 4 || name.substr(name.size() - 3) != ".gz")
        GeneratorFail("gzip member '%.*s' must end in .gz", (int)name.size(), name.data());
    ArchiveAdd(archive, name, GzipCompress(bytes));
}

ByteVector GzipCompress(std::span<const unsigned char> bytes)
{
    // Header: magic, deflate, no flags, time 0, "maximum compression", Unix.
    ByteVector out = {0x1f, 0x8b, 8, 0, 0, 0, 0, 0, 2, 3};
    z_stream z{};
    // Negative window bits make zlib write a raw deflate stream, without its own header or
    // checksum. The gzip header above and the trailer below are therefore added by hand.
    if (deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        GeneratorFail("deflateInit2 failed");
    size_t headerSize = out.size();
    // deflateBound gives the worst-case size, which lets a single deflate call with Z_FINISH
    // complete the stream.
    out.resize(headerSize + deflateBound(&z, (uLong)bytes.size()));
    z.next_in = (Bytef*)bytes.data();
    z.avail_in = (uInt)bytes.size();
    z.next_out = out.data() + headerSize;
    z.avail_out = (uInt)(out.size() - headerSize);
    if (deflate(&z, Z_FINISH) != Z_STREAM_END)
        GeneratorFail("deflate failed");
    // Cuts the unused room off before the trailer is appended right behind the data.
    out.resize(headerSize + z.total_out);
    deflateEnd(&z);

    // The trailer is the CRC-32 and the length of the uncompressed bytes, lowest byte first: a
    // length of 300 becomes 2c 01 00 00.
    uLong crc = crc32(0, bytes.data(), (uInt)bytes.size());
    uint32_t length = (uint32_t)bytes.size();
    for (int i = 0; i < 4; ++i)
        out.push_back((unsigned char)(crc >> (8 * i)));
    for (int i = 0; i < 4; ++i)
        out.push_back((unsigned char)(length >> (8 * i)));
    return out;
}

ByteVector ArchiveBytes(const DataArchive& archive)
{
    // Members "a" of 5 bytes and "b" of 3 give "5 a\n3 b\n-\n" and then 8 bytes. No offsets are
    // stored; a member's place follows from the sizes before it, so both loops must keep the same
    // order.
    std::string directory;
    size_t total = 0;
    for (const ArchiveMember& member : archive.members) {
        directory += std::to_string(member.bytes.size()) + " " + member.name + "\n";
        total += member.bytes.size();
    }
    directory += "-\n";
    if (directory.size() + total > 0x7fffffffu)
        GeneratorFail("archive would pass 2 GiB");
    ByteVector out(directory.begin(), directory.end());
    out.reserve(out.size() + total);
    for (const ArchiveMember& member : archive.members)
        out.insert(out.end(), member.bytes.begin(), member.bytes.end());
    return out;
}

int WriteBytesFile(std::span<const unsigned char> bytes, const char* path)
{
    std::string temporary = std::string(path) + ".tmp";
    FILE* file = fopen(temporary.c_str(), "wb");
    if (!file)
        return 0;
    int ok = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first in the condition so that the file is closed even after a short write; it
    // can also report a failed flush.
    ok = fclose(file) == 0 && ok;
    if (ok)
        ok = rename(temporary.c_str(), path) == 0;
    if (!ok)
        remove(temporary.c_str());
    return ok;
}

int ArchiveWriteFile(const DataArchive& archive, const char* path) { return WriteBytesFile(ArchiveBytes(archive), path); }
