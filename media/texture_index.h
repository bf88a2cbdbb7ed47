// What the texture, image and animation frame caches share (the model and
// shape caches use the index and the transcript too): finding an entry by
// the name asked for and by the file any spelling of it reaches, what a
// failed read said, and the image budget that every pixel they hold is
// charged to.
#pragma once

#include "common/data_file_id.h"

#include <cstdint>
#include <string>
#include <unordered_map>

struct TextureIndexName {
    void* entry;
    std::string spelling;  // as first asked for
};

struct TextureIndexFile {
    DataFileId id;  // as it was read
    void* entry;
};

struct TextureIndex {
    std::unordered_map<std::string, TextureIndexName> names;  // by the name in lower case
    std::unordered_map<DataFileId, TextureIndexFile, DataFileIdHash, DataFileIdEqual> files;
};

// The entry this name was asked for as before, exactly or ignoring case
// (then after "Warning: case mismatch on '...'"), else null.
void* TextureIndexFindName(TextureIndex* index, const char* key);
// The entry read from this file, unless it has changed since (another file
// may have taken a deleted one's place).
void* TextureIndexFindFile(TextureIndex* index, const DataFileId& id);
// The name (a first one or another spelling of the same file) and the
// file lead to entry from now on.
void TextureIndexAdd(TextureIndex* index, const char* key, const DataFileId& id, void* entry);
void TextureIndexAddName(TextureIndex* index, const char* key, void* entry);
// Forgets every name and the file of each entry dropped says is going.
template <typename Dropped> void TextureIndexDrop(TextureIndex* index, Dropped dropped)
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

// Charges the image budget; when it is full, what earlier loads held and
// this one has not asked for is freed first (once a generation), as the
// purge after the load would. 0 after the budget's line.
int TextureBudgetCharge(int64_t bytes, const char* fileName);
void TextureBudgetRelease(int64_t bytes);
// The bytes a decoded chain of that size holds.
int64_t TextureChainBytes(int width, int height, int channels);
