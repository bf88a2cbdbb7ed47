// The data index: every loose file below the search folders and every
// member of the ".qrb" archives among them, with the list of data names.
#include "common/data_internal.h"
#include "common/data_names.h"
#include "common/dyn_array.h"
#include "common/heap_sort.h"
#include "common/memory.h"
#include "common/strings.h"
#include "platform/vosk_base.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>

namespace {

// One way an entry answers a lookup: by its own name, or, for a ".gz"
// name, by the name without the suffix.
struct DataIndexKey {
    const char* text;  // the entry's name
    size_t length;     // of the name looked up
    int32_t entry;     // the entry's place in (source, name) order
    int32_t gzip;
};

struct DataIndexState {
    DynArray entries;         // of DataIndexEntry, finally by (source, name)
    const char** nameList;    // distinct names in strcmp order, null-terminated
    DataIndexKey* keys;       // by name ignoring case, then entry
    int keyCount;
    int built;
};
DataIndexState DataIndex;

const char* const DataNameListEmpty[] = {nullptr};

constexpr int64_t ArchiveOffsetLimit = 0x7fffffff;  // stream offsets are 32-bit
constexpr int ArchiveLineBytes = 1024;

int DataIndexCompareName(const void* a, const void* b)
{
    auto* x = (const DataIndexEntry*)a;
    auto* y = (const DataIndexEntry*)b;
    int byName = strcmp(x->name, y->name);
    if (byName)
        return byName;
    return x->source > y->source ? 1 : x->source < y->source ? -1 : 0;
}

int DataIndexCompareSource(const void* a, const void* b)
{
    auto* x = (const DataIndexEntry*)a;
    auto* y = (const DataIndexEntry*)b;
    if (x->source != y->source)
        return x->source > y->source ? 1 : -1;
    return strcmp(x->name, y->name);
}

// Byte order after ASCII tolower, a shorter text before its extensions.
int CompareIgnoringCase(const char* a, size_t aLength, const char* b, size_t bLength)
{
    size_t common = aLength < bLength ? aLength : bLength;
    for (size_t i = 0; i < common; ++i) {
        int x = tolower((unsigned char)a[i]), y = tolower((unsigned char)b[i]);
        if (x != y)
            return x - y;
    }
    return aLength > bLength ? 1 : aLength < bLength ? -1 : 0;
}

// Equal names by entry, so the first key of a name is the entry a walk in
// (source, name) order meets first.
int DataIndexCompareKey(const void* a, const void* b)
{
    auto* x = (const DataIndexKey*)a;
    auto* y = (const DataIndexKey*)b;
    int byText = CompareIgnoringCase(x->text, x->length, y->text, y->length);
    if (byText)
        return byText;
    return x->entry > y->entry ? 1 : x->entry < y->entry ? -1 : 0;
}

DataIndexEntry* EntryAt(int i) { return (DataIndexEntry*)DynArrayAt(&DataIndex.entries, i); }

void EntryAppend(char* container, char* name, int64_t offset, int64_t size, int source, int folder)
{
    DataIndexEntry entry = {container, name, (int32_t)offset, (int32_t)size, source, folder};
    int before = DataIndex.entries.count;
    DynArrayAppend(&DataIndex.entries, &entry);
    if (DataIndex.entries.count == before) {
        free(name);
        if (source < DataFolderCount())
            free(container);
    }
}

// Lists a folder recursively. Only regular files are added: links to files
// count, links to folders are not followed, so a scan always ends.
int DataIndexScanFolder(const std::string& folder, size_t folderLength, int source, int depth)
{
    DIR* listing = opendir(folder.c_str());
    if (!listing)
        return 0;
    std::string base = folder;
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    while (dirent* item = readdir(listing)) {
        if (strcmp(item->d_name, ".") == 0 || strcmp(item->d_name, "..") == 0)
            continue;
        std::string path = base + "/" + item->d_name;
        struct stat status;
        if (lstat(path.c_str(), &status) != 0)
            continue;
        if (S_ISDIR(status.st_mode)) {
            if (depth < 64)
                DataIndexScanFolder(path, folderLength, source, depth + 1);
            continue;
        }
        if (S_ISLNK(status.st_mode) && stat(path.c_str(), &status) != 0)
            continue;
        if (!S_ISREG(status.st_mode) || status.st_size > ArchiveOffsetLimit)
            continue;
        const char* name = path.c_str() + folderLength;
        if (!DataNameIsSafe(name))
            continue;
        EntryAppend(MustStrdup(path.c_str()), MustStrdup(name), 0, status.st_size, source, source);
    }
    closedir(listing);
    return 1;
}

struct ArchiveLine {
    char* name;
    int64_t size;
};

// Reads one directory line with its line feed into line; 0 when the file
// ends first or the line is too long.
int ArchiveReadLine(FILE* file, char line[ArchiveLineBytes], size_t* length)
{
    if (!fgets(line, ArchiveLineBytes, file))
        return 0;
    *length = strlen(line);
    return *length > 0 && line[*length - 1] == '\n';
}

char* CollapseSlashes(const char* text, size_t length)
{
    char* copy = (char*)MustMalloc(length + 1);
    size_t out = 0;
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == '/' && out > 0 && copy[out - 1] == '/')
            continue;
        copy[out++] = text[i];
    }
    copy[out] = 0;
    return copy;
}

// Adds the members of one archive. A directory that is malformed, ends
// before its "-" line, lists too many members, or whose members do not fit
// the file adds nothing.
// Members whose names would leave the data folder are skipped alone.
void DataIndexReadArchive(char* container, int source, int folder)
{
    FILE* file = DataOpenRegular(container, "rb");
    if (!file)
        return;
    struct stat status;
    int64_t fileSize = fstat(fileno(file), &status) == 0 ? (int64_t)status.st_size : 0;

    DynArray lines;
    if (!DynArrayCreate(&lines, sizeof(ArchiveLine))) {
        fclose(file);
        return;
    }
    char line[ArchiveLineBytes];
    size_t length = 0;
    int64_t directoryLength = 0;
    int good = 0;
    while (ArchiveReadLine(file, line, &length)) {
        directoryLength += (int64_t)length;
        if (length == 2 && line[0] == '-') {
            good = 1;
            break;
        }
        char* end = nullptr;
        errno = 0;
        long long size = strtoll(line, &end, 10);
        // Digits, one separator and a name: anything else spoils the directory.
        if (end == line || errno == ERANGE || size < 0 || (size_t)(end - line) + 2 >= length)
            break;
        if (lines.count == DataArchiveMemberMax) {
            VoskLog("Archive '%.900s' lists more than %d members: none are read\n", container, DataArchiveMemberMax);
            break;
        }
        const char* name = end + 1;
        ArchiveLine entry = {CollapseSlashes(name, (size_t)(line + length - 1 - name)), size};
        int before = lines.count;
        DynArrayAppend(&lines, &entry);
        if (lines.count == before) {
            free(entry.name);
            break;
        }
    }
    fclose(file);

    // Once a member does not fit, no further size is added: the sum of two
    // sizes may not even fit 64 bits.
    int64_t offset = directoryLength;
    for (int i = 0; good && i < lines.count; ++i) {
        auto* entry = (ArchiveLine*)DynArrayAt(&lines, i);
        if (entry->size > ArchiveOffsetLimit - offset || offset + entry->size > fileSize)
            good = 0;
        else
            offset += entry->size;
    }
    offset = directoryLength;
    for (int i = 0; i < lines.count; ++i) {
        auto* entry = (ArchiveLine*)DynArrayAt(&lines, i);
        if (good && DataNameIsSafe(entry->name))
            EntryAppend(container, entry->name, offset, entry->size, source, folder);
        else
            free(entry->name);
        if (good)
            offset += entry->size;
    }
    DynArrayFree(&lines);
}

int EqualIgnoringCase(const char* a, const char* b, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        if (tolower((unsigned char)a[i]) != tolower((unsigned char)b[i]))
            return 0;
    return 1;
}

int NameIsGzip(const char* name, size_t length) { return length >= 3 && EqualIgnoringCase(name + length - 3, ".gz", 3); }

void DataIndexBuildKeys()
{
    int count = DataIndex.entries.count;
    int keys = count;
    for (int i = 0; i < count; ++i) {
        const char* name = EntryAt(i)->name;
        keys += NameIsGzip(name, strlen(name));
    }
    DataIndex.keys = (DataIndexKey*)MustMalloc(sizeof(DataIndexKey) * ((size_t)keys + 1));
    int k = 0;
    for (int i = 0; i < count; ++i) {
        const char* name = EntryAt(i)->name;
        size_t length = strlen(name);
        DataIndex.keys[k++] = {name, length, i, 0};
        if (NameIsGzip(name, length))
            DataIndex.keys[k++] = {name, length - 3, i, 1};
    }
    DataIndex.keyCount = k;
    HeapSort(DataIndex.keys, k, sizeof(DataIndexKey), DataIndexCompareKey);
}

} // namespace

void DataIndexBuild()
{
    if (DataIndex.built)
        return;
    DataIndex.built = 1;
    if (!DynArrayCreate(&DataIndex.entries, sizeof(DataIndexEntry)))
        OutOfMemory();
    int folders = DataFolderCount();
    for (int i = 0; i < folders; ++i) {
        std::string folder = DataFolder(i);
        DataIndexScanFolder(folder, folder.size(), i, 0);
    }
    HeapSort(DataIndex.entries.data, DataIndex.entries.count, sizeof(DataIndexEntry), DataIndexCompareName);

    // Archives are numbered in name order, so the one whose name sorts
    // first overrides the others ("zzzz.qrb" comes last).
    int present = DataIndex.entries.count;
    int archive = 0;
    for (int i = 0; i < present; ++i) {
        DataIndexEntry* entry = EntryAt(i);
        if (strlen(entry->name) <= 4 || !EndsWith(entry->name, ".qrb"))
            continue;
        DataIndexReadArchive(entry->container, folders + archive++, entry->source);
    }
    HeapSort(DataIndex.entries.data, DataIndex.entries.count, sizeof(DataIndexEntry), DataIndexCompareName);

    int count = DataIndex.entries.count;
    DataIndex.nameList = (const char**)MustMalloc(sizeof(const char*) * ((size_t)count + 1));
    int names = 0;
    for (int i = 0; i < count; ++i) {
        const char* name = EntryAt(i)->name;
        if (names == 0 || strcmp(DataIndex.nameList[names - 1], name) != 0)
            DataIndex.nameList[names++] = name;
    }
    DataIndex.nameList[names] = nullptr;

    HeapSort(DataIndex.entries.data, DataIndex.entries.count, sizeof(DataIndexEntry), DataIndexCompareSource);
    DataIndexBuildKeys();
}

const char* const* DataNameList()
{
    DataIndexBuild();
    return DataIndex.nameList ? DataIndex.nameList : DataNameListEmpty;
}

int DataMemberNamesSame(const char* a, const char* b)
{
    for (;;) {
        if (tolower((unsigned char)*a) != tolower((unsigned char)*b))
            return 0;
        if (!*a)
            return 1;
        if (*a == '/') {
            while (a[1] == '/')
                ++a;
            while (b[1] == '/')
                ++b;
        }
        ++a, ++b;
    }
}

const DataIndexEntry* DataIndexFind(const char* name, int* gzip)
{
    DataIndexBuild();
    size_t length = strlen(name);
    // The first key not before the name: the lowest entry of that name.
    int low = 0, high = DataIndex.keyCount;
    while (low < high) {
        int middle = low + (high - low) / 2;
        const DataIndexKey& key = DataIndex.keys[middle];
        if (CompareIgnoringCase(key.text, key.length, name, length) < 0)
            low = middle + 1;
        else
            high = middle;
    }
    if (low == DataIndex.keyCount)
        return nullptr;
    const DataIndexKey& key = DataIndex.keys[low];
    if (CompareIgnoringCase(key.text, key.length, name, length) != 0)
        return nullptr;
    *gzip = key.gzip;
    return EntryAt(key.entry);
}

int DataIndexCount()
{
    DataIndexBuild();
    return DataIndex.entries.count;
}

const DataIndexEntry* DataIndexAt(int i)
{
    DataIndexBuild();
    return EntryAt(i);
}

void DataNamesReset()
{
    if (DataIndex.built) {
        // Members share their archive's container; loose entries own theirs.
        int folders = DataFolderCount();
        for (int i = 0; i < DataIndex.entries.count; ++i) {
            DataIndexEntry* entry = EntryAt(i);
            if (entry->source < folders)
                free(entry->container);
        }
        for (int i = 0; i < DataIndex.entries.count; ++i)
            free(EntryAt(i)->name);
        DynArrayFree(&DataIndex.entries);
        free(DataIndex.nameList);
        free(DataIndex.keys);
    }
    DataIndex = {};
    DataFoldersReset();
}
