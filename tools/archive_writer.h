// The generator's writers for the two container formats: ".qrb" archives
// (a text directory, then the members back to back) and gzip members.
// Everything is kept in memory and written in insertion order, so the same
// content gives the same bytes on every run.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

using ByteVector = std::vector<unsigned char>;

struct ArchiveMember {
    std::string name;  // data name without "@"
    ByteVector bytes;
};

struct DataArchive {
    std::vector<ArchiveMember> members;
};

// Ends the generator with a message: a content fault fails the build.
[[noreturn]] void GeneratorFail(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Adds a member; a name that would leave its folder or that the reader
// would take for an earlier one fails the generator.
void ArchiveAdd(DataArchive& archive, std::string_view name, std::span<const unsigned char> bytes);
void ArchiveAddText(DataArchive& archive, std::string_view name, std::string_view text);
// Adds bytes gzip-compressed under name, which must end in ".gz".
void ArchiveAddGzip(DataArchive& archive, std::string_view name, std::span<const unsigned char> bytes);

// A gzip file of one member: no file name, time stamp 0, fixed level.
ByteVector GzipCompress(std::span<const unsigned char> bytes);

// The whole archive: "size name\n" per member, "-\n", then the bytes.
ByteVector ArchiveBytes(const DataArchive& archive);
// Written to path + ".tmp" and renamed, so a failed run leaves no half file.
// 1 on success.
int ArchiveWriteFile(const DataArchive& archive, const char* path);
int WriteBytesFile(std::span<const unsigned char> bytes, const char* path);
