// What every file cache (textures, images, animation frames, models and
// their levels, shapes, sound tables, samples) shares: finding an entry by
// the name asked for and by the file any spelling of it reaches, the
// replay of what a failed read said, and the drop of entries a cache
// frees. One rule for case: a name asked for again in another case finds
// the entry after "Warning: case mismatch on '...'".
#pragma once

#include "common/data_file_id.h"
#include "common/failed_files.h"

#include <string>
#include <unordered_map>

struct CacheIndexName {
    void* entry;
    std::string spelling;  // as first asked for
};

// The file and what the name asking for it says about how it is used (a
// texture's wrap flags and resolution): two names of one file that differ
// in that are two entries.
struct CacheIndexFileKey {
    DataFileId id;
    int variant;
};
struct CacheIndexFileKeyHash {
    size_t operator()(const CacheIndexFileKey& key) const
    {
        return DataFileIdHash{}(key.id) ^ ((size_t)(unsigned)key.variant * 0x9E3779B97F4A7C15ull);
    }
};
struct CacheIndexFileKeyEqual {
    bool operator()(const CacheIndexFileKey& a, const CacheIndexFileKey& b) const
    {
        return a.variant == b.variant && DataFileIdSame(a.id, b.id);
    }
};

struct CacheIndexFile {
    DataFileId id;  // as it was read
    void* entry;
};

struct CacheIndex {
    std::unordered_map<std::string, CacheIndexName> names;  // by the name in lower case
    std::unordered_map<CacheIndexFileKey, CacheIndexFile, CacheIndexFileKeyHash, CacheIndexFileKeyEqual> files;
    FailedFiles failures;
};

// How a lookup that found no entry ended.
struct CacheIndexLook {
    DataFileId id;  // of the file the name reaches, when one opens
    int missing;    // nothing opens by the name
    int failed;     // the same unchanged file failed in this generation: what its read said has been said again
};

// The entry of key: by the name as asked for before, else by the file the
// name reaches now in the same variant (unless that file has changed since:
// another file may have taken a deleted one's place), the name becoming
// another spelling of it. Else null, with *look telling whether the file
// is missing, failed before, or is to be read (look->id).
void* CacheIndexLookup(CacheIndex* index, const char* key, int variant, int generation, CacheIndexLook* look);
// The same after the name, for a cache that opened the file itself (once,
// to read it): look->id is the open file's.
void* CacheIndexLookupFile(CacheIndex* index, const char* key, int variant, int generation, CacheIndexLook* look);
// The entry the name was asked for as before, without opening anything.
void* CacheIndexFindName(CacheIndex* index, const char* key);
// The name and the file (in that variant) lead to entry from now on.
void CacheIndexAdd(CacheIndex* index, const char* key, int variant, const DataFileId& id, void* entry);
// The file did not read: what its read said is said again, without a
// read, while it is the same unchanged file in the same generation.
void CacheIndexFail(CacheIndex* index, const DataFileId& id, int generation, const std::string& said);
// Forgets every name and file of each entry dropped says is going.
template <typename Dropped> void CacheIndexDrop(CacheIndex* index, Dropped dropped)
{
    std::erase_if(index->names, [&](const auto& name) { return dropped(name.second.entry); });
    std::erase_if(index->files, [&](const auto& file) { return dropped(file.second.entry); });
}
// Forgets every entry and failure.
void CacheIndexClear(CacheIndex* index);

// What the console says while a file is read: kept when the read fails, so
// the same unchanged file asked for again says it again without a read.
struct ReadTranscript {
    size_t mark;
};
void ReadTranscriptBegin(ReadTranscript* transcript);
// The lines said since the begin, each ending in '\n'.
std::string ReadTranscriptEnd(ReadTranscript* transcript);
void ReadTranscriptSay(const std::string& lines);
