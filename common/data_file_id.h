// Which file a data name or path reaches, whatever its spelling: "@x",
// "@./x", "@X" and doubled slashes that find one folder file or one archive
// member give one identity, so a cache reads that file once and remembers a
// failure of that file, not of a spelling.
#pragma once

#include <cstddef>
#include <cstdint>

struct DataFile;

struct DataFileId {
    uint64_t device;
    uint64_t inode;
    int64_t offset;    // of an archive member in its archive, else 0
    int64_t size;      // bytes in the container (the member's for an archive)
    int64_t modified;  // nanoseconds; the archive's for a member
    int gameOwn;       // found in the game's own data, not the per-user folder
};

// 1 with the identity of the file the stream reads from.
int DataFileIdOf(const DataFile* stream, DataFileId* id);
// The identity of what DataFileOpen(nameOrPath, "rb") would read, found
// without reading past a gzip header. 0 when nothing opens.
int DataFileIdOfName(const char* nameOrPath, DataFileId* id);

// The same file or member (its size and time aside).
inline bool DataFileIdSame(const DataFileId& a, const DataFileId& b)
{
    return a.device == b.device && a.inode == b.inode && a.offset == b.offset;
}
// The same file, not changed between the two looks.
inline bool DataFileIdUnchanged(const DataFileId& a, const DataFileId& b)
{
    return DataFileIdSame(a, b) && a.size == b.size && a.modified == b.modified;
}

// Hash and equality by DataFileIdSame, for unordered containers.
struct DataFileIdHash {
    size_t operator()(const DataFileId& id) const
    {
        uint64_t h = id.device * 0x9E3779B97F4A7C15ull;
        h ^= id.inode + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2);
        h ^= (uint64_t)id.offset + 0x85EBCA77C2B2AE63ull + (h << 6) + (h >> 2);
        return (size_t)h;
    }
};
struct DataFileIdEqual {
    bool operator()(const DataFileId& a, const DataFileId& b) const { return DataFileIdSame(a, b); }
};
