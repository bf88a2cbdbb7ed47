// DataFile: the one stream type of every game file. A loose file, a byte
// range of a ".qrb" archive, or a gzip member decoded on the fly; opened by
// an ordinary path or by a data name ("@..."), read byte by byte with one
// byte of push-back, written straight to the file.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <memory>

struct DataFile;

// mode is an fopen mode ("r", "rb", "w", "wb", "a", "r+" ...); a mode with
// 'r' and no '+' reads, any other writes. A leading "~" first copies an
// existing file to the first free "name.~N~" (N = 1..9999). Reading a
// missing path tries path + ".gz" and decodes it. Data names read from the
// search folders, then from the index; they write to the search folders
// only (folders along the path are created). Null when nothing opens.
DataFile* DataFileOpen(const char* nameOrPath, const char* mode);
void DataFileClose(DataFile* stream);

// Whole-or-nothing writes for the files the player keeps. The stream
// writes "target.tmp" beside the target (a data name goes to the first
// search folder that takes it, the per-user folder first). DataFileCommit
// flushes it to disk, closes it and renames it over the target, only when
// every write, the flush and the close succeeded; otherwise the temporary is
// removed, the target is left as it was and the log says why. Closing such a
// stream with DataFileClose or DataFileAbandon discards what it wrote.
DataFile* DataFileCreateReplacing(const char* nameOrPath);
int DataFileCommit(DataFile* stream);
// Several files as one save: renamed in order only when every one of them
// was written cleanly; otherwise every temporary is removed. 1 when all
// targets were replaced.
int DataFileCommitAll(DataFile* const* streams, int count);
void DataFileAbandon(DataFile* stream);

// Renames inside the per-user folder ("@" names) or as given; never
// replaces an existing target. 1 on success.
int DataFileRename(const char* from, const char* to);

// Reading: -1, null or a short count at the end of the data.
int DataFileGetc(DataFile* stream);
// The next byte without taking it (it becomes the pushed-back byte).
int DataFilePeekc(DataFile* stream);
// A line with its line feed, at most size - 1 bytes, zero-terminated. Null,
// buffer untouched, when the data ends before any byte.
char* DataFileGets(DataFile* stream, char* buffer, int size);
int DataFileRead(DataFile* stream, void* buffer, int count);
// Plain streams only, offsets below the stream's size: 1 on success.
int DataFileSeek(DataFile* stream, int32_t offset);
// Bytes taken from the source since the open (decoded bytes for gzip);
// a byte pushed back stays counted.
int32_t DataFileTell(DataFile* stream);
// 1 when the stream decodes gzip.
int DataFileIsGzip(const DataFile* stream);

// Writing (plain files opened for writing; the runtime's results).
int DataFilePutc(DataFile* stream, int byte);
int DataFilePuts(DataFile* stream, const char* text);
int DataFileWrite(DataFile* stream, const void* buffer, int count);
int DataFilePrintf(DataFile* stream, const char* format, ...) __attribute__((format(printf, 2, 3)));
int DataFileFlush(DataFile* stream);

// The program's own scanf: d i o x X f s c [set] n %%, flags '*', 'h',
// 'l' (double), "ll"/'L'/'q' (long double), a width. Returns the fields
// stored, or -1 on a literal mismatch or when the data ends before any
// field. The byte that ends a field stays unread.
int DataFileScanf(DataFile* stream, const char* format, ...) __attribute__((format(scanf, 2, 3)));
int DataFileVScanf(DataFile* stream, const char* format, va_list args);

enum DataScanFlags : int { DataScanSuppress = 1, DataScanShort = 2 };
// One integer field (base 0 reads 0x/0 prefixes): 1 read (stored into the
// next int* or short* of args unless suppressed), 0 no digit, -1 the data
// ended at once.
int DataFileScanNumber(DataFile* stream, va_list* args, int base, int width, int flags);

// "%d", or INT32_MIN when none could be read.
int DataFileReadInt(DataFile* stream);
// Skips white space and every line that begins with '#'. Returns 0.
int DataFileSkipComments(DataFile* stream);

struct DataFileCloser {
    void operator()(DataFile* stream) const { DataFileClose(stream); }
};
using DataFileHolder = std::unique_ptr<DataFile, DataFileCloser>;
