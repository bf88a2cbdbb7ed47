// Data names ("@" + a relative path with '/'), the search folders they are
// looked for in, the index of loose files and ".qrb" archive members, and
// the start-up check that finds the game data.
#pragma once

#include <cstdint>

constexpr int DataFolderMax = 2;
constexpr int DataNameMax = 511;     // a folder + name path is cut here
constexpr int DataPathMax = 1023;    // longer paths create no folders
constexpr int DataIdentityBytes = 1 << 20;
// Members one archive directory may list: 73 times the game's own 897;
// a longer directory is refused whole, as a malformed one is.
constexpr int DataArchiveMemberMax = 1 << 16;

// Search folder i, ending in '/': 0 is the per-user folder
// (${XDG_DATA_HOME:-$HOME/.local/share}/Trelmo/), 1 is ZQ_HOME or else the
// program's own folder. Null outside 0 <= i < DataFolderCount().
const char* DataFolder(int index);
int DataFolderCount();
// 1 when search folder i holds the game's own data: it is not the per-user
// folder.
int DataFolderIsGameOwn(int index);

// Every distinct data name of the index (without "@"), in strcmp order,
// ending with null. Never null: an empty list is a lone null. Files created
// after the index was built are not in it.
const char* const* DataNameList();

// 1 when a relative data name (without "@") stays inside its folder: not
// empty, no leading '/', no backslash, no ".." part.
int DataNameIsSafe(const char* name);

// 1 when two archive member names reach the same entry: the index collapses
// runs of '/' and lookups ignore ASCII case.
int DataMemberNamesSame(const char* a, const char* b);

// Creates every missing folder along path (each prefix that ends before a
// '/'); paths longer than DataPathMax are left alone.
void DataMakeFolders(const char* path);

// The per-user folder is created and opened in the desktop's file manager
// (xdg-open, no shell, not waited for); nothing happens without it.
void OpenUserFolder();

// The game's data-identity digest, 40 hex digits: the RIPEMD-160 of the
// first MiB of the main archive "zzzz.qrb". The game sets it before
// FindGameData; null matches nothing.
extern const char* DataIdentityDigest;

// Creates the per-user folder, points the log at its "lastlog.txt" (the
// run's first log message) and looks for a "zzzz.qrb" whose digest matches
// DataIdentityDigest in the search folders. 1 when one does.
int FindGameData();
// The data-identity digest of the regular file at path (the RIPEMD-160 of
// its first MiB). 1 on success, 0 when it cannot be opened or read.
int DataIdentityOf(const char* path, unsigned char digest[20]);

// One loose file or archive member.
struct DataIndexEntry {
    char* container;   // the file on disk that holds the bytes
    char* name;        // data name without "@"
    int32_t offset;    // of the bytes in the container
    int32_t size;
    int32_t source;    // 0..F-1 a search folder, F+k the k-th archive
    int32_t folder;    // the search folder that holds the container
};

// The index, built once at the first DataFileOpen or DataNameList.
void DataIndexBuild();
// The first entry, in (source, name) order, whose name equals name or
// name + ".gz" ignoring ASCII case; *gzip tells which. Null when none.
const DataIndexEntry* DataIndexFind(const char* name, int* gzip);
int DataIndexCount();
const DataIndexEntry* DataIndexAt(int i);

// Forgets the folders and the index, so tests can build them again.
void DataNamesReset();
