// What the file caches (textures, images, animation frames, models,
// shapes, sound tables) share: finding an entry by the name asked for and
// by the file any spelling of it reaches, and what a failed read said.
#pragma once

#include "common/data_file_id.h"

#include <string>
#include <unordered_map>

struct CacheIndexName {
    void* entry;
    std::string spelling;  // as first asked for
};

struct CacheIndexFile {
    DataFileId id;  // as it was read
    void* entry;
};

struct CacheIndex {
    std::unordered_map<std::string, CacheIndexName> names;  // by the name in lower case
    std::unordered_map<DataFileId, CacheIndexFile, DataFileIdHash, DataFileIdEqual> files;
};

// The entry this name was asked for as before, exactly or ignoring case
// (then after "Warning: case mismatch on '...'"), else null.
void* CacheIndexFindName(CacheIndex* index, const char* key);
// The entry read from this file, unless it has changed since (another file
// may have taken a deleted one's place).
void* CacheIndexFindFile(CacheIndex* index, const DataFileId& id);
// The name (a first one or another spelling of the same file) and the
// file lead to entry from now on.
void CacheIndexAdd(CacheIndex* index, const char* key, const DataFileId& id, void* entry);
void CacheIndexAddName(CacheIndex* index, const char* key, void* entry);
// Forgets every name and the file of each entry dropped says is going.
template <typename Dropped> void CacheIndexDrop(CacheIndex* index, Dropped dropped)
{
    std::erase_if(index->names, [&](const auto& name) { return dropped(name.second.entry); });
    std::erase_if(index->files, [&](const auto& file) { return dropped(file.second.entry); });
}

// What the console says while a file is read: kept when the read fails, so
// the same unchanged file asked for again says it again without a read.
struct ReadTranscript {
    size_t mark;
};
void ReadTranscriptBegin(ReadTranscript* transcript);
// The lines said since the begin, each ending in '\n'.
std::string ReadTranscriptEnd(ReadTranscript* transcript);
void ReadTranscriptSay(const std::string& lines);
