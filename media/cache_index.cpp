// The lookups of the file caches, by hash: a track may name thousands of
// files, each in several spellings.
#include "media/cache_index.h"

#include "common/console.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

std::string LowerCase(const char* key)
{
    std::string lower(key);
    // The cast matters for bytes above 127: tolower is undefined for a negative char.
    for (char& c : lower)
        c = (char)tolower((unsigned char)c);
    return lower;
}

// One buffer serves every nested transcript; each ReadTranscript holds only the offset where its
// own part begins.
std::string ReadTranscriptLines;
int ReadTranscriptDepth;

// Appends text and closes it with a newline, so that ReadTranscriptSay can split the result. The
// empty check protects back() when the first text is itself empty.
void ReadTranscriptKeep(const char* text)
{
    ReadTranscriptLines += text;
    if (ReadTranscriptLines.empty() || ReadTranscriptLines.back() != '\n')
        ReadTranscriptLines += '\n';
}

} // namespace

void* CacheIndexFindName(CacheIndex* index, const char* key)
{
    auto found = index->names.find(LowerCase(key));
    if (found == index->names.end())
        return nullptr;
    // The stored spelling stays the first one, so after "Road.png" every request for "road.png"
    // finds the entry and warns again.
    if (found->second.spelling != key)
        ConsolePrintf("Warning: case mismatch on '%.900s'", key);
    return found->second.entry;
}

void* CacheIndexLookup(CacheIndex* index, const char* key, int variant, int generation, CacheIndexLook* look)
{
    *look = {};
    // A known name is answered before its file is touched, so a change on disk goes unnoticed
    // until the name is dropped.
    if (void* named = CacheIndexFindName(index, key))
        return named;
    if (!DataFileIdOfName(key, &look->id)) {
        look->missing = 1;
        return nullptr;
    }
    return CacheIndexLookupFile(index, key, variant, generation, look);
}

// Reads look->id and does not reset *look, so the caller must have filled the id and zeroed the
// flags.
void* CacheIndexLookupFile(CacheIndex* index, const char* key, int variant, int generation, CacheIndexLook* look)
{
    auto found = index->files.find(CacheIndexFileKey{look->id, variant});
    // A changed file counts as not found; its old entry stays in files until CacheIndexAdd
    // replaces it.
    if (found != index->files.end() && DataFileIdUnchanged(found->second.id, look->id)) {
        index->names.try_emplace(LowerCase(key), CacheIndexName{found->second.entry, key});
        return found->second.entry;
    }
    if (const FailedFile* failed = FailedFilesFind(&index->failures, look->id, generation)) {
        ReadTranscriptSay(failed->message);
        look->failed = 1;
    }
    return nullptr;
}

void CacheIndexAdd(CacheIndex* index, const char* key, int variant, const DataFileId& id, void* entry)
{
    // try_emplace leaves a name already present as it was, while insert_or_assign replaces what an
    // older state of the file led to.
    index->names.try_emplace(LowerCase(key), CacheIndexName{entry, key});
    index->files.insert_or_assign(CacheIndexFileKey{id, variant}, CacheIndexFile{id, entry});
}

void CacheIndexFail(CacheIndex* index, const DataFileId& id, int generation, const std::string& said)
{
    FailedFilesAdd(&index->failures, id, generation, said.c_str());
}

// Only the index forgets; the entries are plain pointers and are not freed here.
void CacheIndexClear(CacheIndex* index)
{
    index->names.clear();
    index->files.clear();
    index->failures.files.clear();
}

// Nested reads (an animation's frame files) share the outer transcript.
void ReadTranscriptBegin(ReadTranscript* transcript)
{
    if (ReadTranscriptDepth++ == 0) {
        ReadTranscriptLines.clear();
        ConsoleEcho = ReadTranscriptKeep;
    }
    // If the outer read has said 20 bytes, a nested mark is 20: the nested end returns the text
    // from there on, and the outer end still returns both parts.
    transcript->mark = ReadTranscriptLines.size();
}

std::string ReadTranscriptEnd(ReadTranscript* transcript)
{
    std::string said = ReadTranscriptLines.substr(transcript->mark);
    // Each begin needs its end, innermost first; only the last one unhooks the echo, after its
    // text has been copied out.
    if (--ReadTranscriptDepth == 0) {
        ConsoleEcho = nullptr;
        ReadTranscriptLines.clear();
    }
    return said;
}

void ReadTranscriptSay(const std::string& lines)
{
    for (size_t start = 0; start < lines.size();) {
        // Without a final newline find gives npos, which min turns into the size, so the last line
        // is still printed and the loop ends.
        size_t end = std::min(lines.find('\n', start), lines.size());
        ConsolePrint(lines.substr(start, end - start).c_str());
        start = end + 1;
    }
}
