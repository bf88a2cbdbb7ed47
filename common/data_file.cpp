// DataFile streams: opening by path or data name, plain reads with one byte
// of push-back, writes, seeking and renaming. Gzip decoding is in
// data_gzip.cpp, formatted input in data_scanf.cpp.
#include "common/data_file.h"

#include "common/data_internal.h"
#include "common/data_names.h"
#include "common/data_stream.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Opens, reads, writes and renames the game's files behind one stream type. An open resolves the
// name to a loose path or an indexed range of a container, StreamStart records that range, and
// GzipBegin follows for compressed data. Reads then share the push-back byte, the position and the
// size limit, which have to stay in step. Writes bypass all three and go to the stdio file,
// leaving the first error in the stream.
constexpr int BackupPathMax = 1000;
constexpr int BackupNumberMax = 9999;

// "r+" counts as writing here, so it gets its folders made and no ".gz" fallback.
int ModeReads(const char* mode) { return strchr(mode, 'r') && !strchr(mode, '+'); }

// Copies path to the first free "path.~N~". The copy is created
// exclusively, so an existing backup is never overwritten.
int DataFileBackup(const char* path)
{
    FILE* source = fopen(path, "rb");
    if (!source)
        return 1;  // nothing to keep
    int target = -1;
    // The 16 spare bytes hold the longest suffix, ".~9999~", and its terminator; the caller
    // refuses paths over BackupPathMax before coming here.
    char name[BackupPathMax + 16];
    for (int n = 1; n <= BackupNumberMax && target < 0; ++n) {
        snprintf(name, sizeof name, "%s.~%d~", path, n);
        target = open(name, O_WRONLY | O_CREAT | O_EXCL, 0666);
        // Only a taken number moves on to the next one. Any other error would recur for each
        // number, so it ends the search and the backup fails.
        if (target < 0 && errno != EEXIST)
            break;
    }
    if (target < 0) {
        fclose(source);
        return 0;
    }
    static char chunk[65536];
    int ok = 1;
    size_t got;
    while (ok && (got = fread(chunk, 1, sizeof chunk, source)) > 0)
        ok = write(target, chunk, got) == (ssize_t)got;
    ok = ok && !ferror(source);
    fclose(source);
    // close comes first in the expression so that the descriptor is released even when the copy
    // has already failed.
    ok = close(target) == 0 && ok;
    if (!ok)
        unlink(name);
    return ok;
}

// Leaves folder, writeError and replaceTemporary alone: DataFileOpenInto sets the first, and
// DataFileOpen's zeroed allocation covers the others.
void StreamStart(DataFile* stream, FILE* file, int32_t baseOffset, int32_t sizeLimit, int gzip)
{
    stream->file = file;
    stream->baseOffset = baseOffset;
    stream->sizeLimit = sizeLimit;
    stream->position = 0;
    stream->pushedBack = -1;
    stream->gzip = gzip;
}

// dataName: the path came from a data name, so only regular files count.
int DataFileOpenPath(DataFile* stream, const char* path, const char* mode, int dataName)
{
    int backup = mode[0] == '~';
    if (backup)
        ++mode;
    int reads = ModeReads(mode);
    size_t length = strlen(path);
    if (!reads)
        DataMakeFolders(path);
    // The backup has to precede fopen, since a "w" mode empties the file on opening. When it
    // fails, the open is refused and the old content stays.
    if (backup && (length > (size_t)BackupPathMax || !DataFileBackup(path)))
        return 0;
    FILE* file = dataName ? DataOpenRegular(path, mode) : fopen(path, mode);
    int gzip = 0;
    if (!file && reads) {
        // The four bytes are ".gz" and the terminator.
        if (length > (size_t)DataPathMax - 4)
            return 0;
        std::string compressed = std::string(path) + ".gz";
        file = dataName ? DataOpenRegular(compressed.c_str(), mode) : fopen(compressed.c_str(), mode);
        gzip = 1;
    }
    if (!file)
        return 0;
    StreamStart(stream, file, 0, DataFileSizeUnlimited, gzip);
    if (gzip && !GzipBegin(stream)) {
        fclose(file);
        return 0;
    }
    return 1;
}

int DataFileOpenEntry(DataFile* stream, const DataIndexEntry* entry, int gzip)
{
    FILE* file = DataOpenRegular(entry->container, "rb");
    if (!file)
        return 0;
    // Positions count from the entry's start, so its size serves as the read limit and keeps plain
    // reads from running into the container's next entry.
    StreamStart(stream, file, entry->offset, entry->size, gzip);
    if (fseeko(file, entry->offset, SEEK_SET) != 0 || (gzip && !GzipBegin(stream))) {
        fclose(file);
        return 0;
    }
    return 1;
}

// The search-folder path of a data name, or empty when it would be cut.
std::string DataFolderPath(const char* folder, const char* name)
{
    std::string path = std::string(folder) + name;
    if (path.size() > (size_t)DataNameMax)
        return {};
    return path;
}

} // namespace

FILE* DataOpenRegular(const char* path, const char* mode)
{
    struct stat status;
    // An existing path must be a regular file; a missing one passes only for writing, which may
    // create it. Checking before fopen matters because opening a pipe could block.
    if (stat(path, &status) == 0 ? !S_ISREG(status.st_mode) : ModeReads(mode))
        return nullptr;
    FILE* file = fopen(path, mode);
    // The path may have come to name something else since the first check, so the file actually
    // opened is checked again.
    if (file && (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode))) {
        fclose(file);
        return nullptr;
    }
    return file;
}

int DataFileOpenInto(DataFile* stream, const char* nameOrPath, const char* mode, int plainRegular)
{
    DataIndexBuild();
    stream->folder = -1;
    if (nameOrPath[0] != '@')
        return DataFileOpenPath(stream, nameOrPath, mode, plainRegular);
    const char* name = nameOrPath + 1;
    if (!DataNameIsSafe(name))
        return 0;
    // The first folder where the open succeeds wins, so a loose file hides the same name in later
    // folders and in the index.
    for (int i = 0; i < DataFolderCount(); ++i) {
        std::string path = DataFolderPath(DataFolder(i), name);
        if (!path.empty() && DataFileOpenPath(stream, path.c_str(), mode, 1)) {
            stream->folder = i;
            return 1;
        }
    }
    if (!ModeReads(mode[0] == '~' ? mode + 1 : mode))
        return 0;
    int gzip = 0;
    const DataIndexEntry* entry = DataIndexFind(name, &gzip);
    if (!entry || !DataFileOpenEntry(stream, entry, gzip))
        return 0;
    stream->folder = entry->folder;
    return 1;
}

DataFile* DataFileOpen(const char* nameOrPath, const char* mode)
{
    if (!nameOrPath || !mode)
        return nullptr;
    auto* stream = (DataFile*)calloc(1, sizeof(DataFile));
    if (!stream)
        return nullptr;
    if (!DataFileOpenInto(stream, nameOrPath, mode)) {
        free(stream);
        return nullptr;
    }
    return stream;
}

void DataFileClose(DataFile* stream)
{
    if (!stream)
        return;
    if (stream->replaceTemporary) {
        DataFileAbandon(stream);
        return;
    }
    if (stream->gzip)
        GzipEnd(stream);
    fclose(stream->file);
    free(stream);
}

int DataFileRename(const char* from, const char* to)
{
    std::string paths[2];
    const char* names[2] = {from, to};
    for (int i = 0; i < 2; ++i) {
        if (names[i][0] != '@') {
            paths[i] = names[i];
        } else {
            // Data names are renamed only within the first search folder; without one the rename
            // fails.
            const char* user = DataFolder(0);
            if (!user || !DataNameIsSafe(names[i] + 1))
                return 0;
            paths[i] = DataFolderPath(user, names[i] + 1);
        }
        if (paths[i].empty() || paths[i].size() > (size_t)DataNameMax)
            return 0;
    }
    if (renameat2(AT_FDCWD, paths[0].c_str(), AT_FDCWD, paths[1].c_str(), RENAME_NOREPLACE) == 0)
        return 1;
    // An existing target ends here with EEXIST. Only the two errors that mean the flag or call is
    // unsupported go on to the link.
    if (errno != EINVAL && errno != ENOSYS)
        return 0;
    // A file system without the flag: a hard link also refuses an existing
    // target.
    if (link(paths[0].c_str(), paths[1].c_str()) != 0)
        return 0;
    unlink(paths[0].c_str());
    return 1;
}

int DataFileGetc(DataFile* stream)
{
    // The position was advanced when this byte was first read, so it is not counted again.
    if (stream->pushedBack >= 0) {
        int byte = stream->pushedBack;
        stream->pushedBack = -1;
        return byte;
    }
    if (stream->gzip) {
        unsigned char byte;
        if (stream->position >= stream->sizeLimit || GzipRead(stream, &byte, 1) != 1)
            return -1;
        stream->position++;
        return byte;
    }
    if (stream->position >= stream->sizeLimit)
        return -1;
    int byte = getc_unlocked(stream->file);
    if (byte == EOF)
        return -1;
    stream->position++;
    return byte;
}

// At the end of the data DataFileGetc returns -1, which is also the mark for no pushed-back byte,
// so nothing is stored and the next call tries again.
int DataFilePeekc(DataFile* stream)
{
    if (stream->pushedBack < 0)
        stream->pushedBack = DataFileGetc(stream);
    return stream->pushedBack;
}

char* DataFileGets(DataFile* stream, char* buffer, int size)
{
    // With no room for a byte nothing is read: size 1 gives an empty string, and 0 or less leaves
    // the buffer alone.
    if (size <= 1) {
        if (size == 1)
            buffer[0] = 0;
        return buffer;
    }
    int stored = 0;
    while (stored < size - 1) {
        int byte = DataFileGetc(stream);
        if (byte < 0)
            break;
        buffer[stored++] = (char)byte;
        if (byte == '\n')
            break;
    }
    if (stored == 0)
        return nullptr;
    buffer[stored] = 0;
    return buffer;
}

int DataFileRead(DataFile* stream, void* buffer, int count)
{
    if (count <= 0)
        return 0;
    auto* out = (unsigned char*)buffer;
    int delivered = 0;
    if (stream->pushedBack >= 0) {
        out[delivered++] = (unsigned char)stream->pushedBack;
        stream->pushedBack = -1;
    }
    // The pushed-back byte fills part of count but uses no room. With a limit of 100, position 90,
    // count 20 and one byte pushed back, want drops from 19 to 10 and a full read returns 11.
    int64_t room = (int64_t)stream->sizeLimit - stream->position;
    int want = count - delivered;
    if (want > room)
        want = room > 0 ? (int)room : 0;
    if (want == 0)
        return delivered;
    int got = stream->gzip ? GzipRead(stream, out + delivered, want)
                           : (int)fread_unlocked(out + delivered, 1, (size_t)want, stream->file);
    stream->position += got;
    return delivered + got;
}

int DataFileSeek(DataFile* stream, int32_t offset)
{
    // The unsigned comparison also refuses negative offsets, as -1 becomes 4294967295. An offset
    // equal to the limit is refused too.
    if (stream->gzip || (uint32_t)offset >= (uint32_t)stream->sizeLimit)
        return 0;
    if (fseeko(stream->file, (off_t)stream->baseOffset + offset, SEEK_SET) != 0)
        return 0;
    // The pushed-back byte belongs to the old place and would otherwise be the next one read.
    stream->pushedBack = -1;
    stream->position = offset;
    return 1;
}

int32_t DataFileTell(DataFile* stream) { return stream->position; }

int DataFileIsGzip(const DataFile* stream) { return stream->gzip; }

namespace {

// Keeps the reason of the first failure for a save's log line.
int WriteResult(DataFile* stream, int failed, int result)
{
    // errno means something here only because each writer clears it before its call; a failure
    // that leaves it zero is recorded as EIO. Later failures do not replace the first.
    if (failed && !stream->writeError)
        stream->writeError = errno ? errno : EIO;
    return result;
}

} // namespace

int DataFilePutc(DataFile* stream, int byte)
{
    errno = 0;
    int ok = fputc(byte, stream->file) != EOF;
    return WriteResult(stream, !ok, ok);
}

int DataFilePuts(DataFile* stream, const char* text)
{
    errno = 0;
    int result = fputs(text, stream->file);
    return WriteResult(stream, result == EOF, result);
}

int DataFileWrite(DataFile* stream, const void* buffer, int count)
{
    if (count <= 0)
        return 0;
    errno = 0;
    int written = (int)fwrite(buffer, 1, (size_t)count, stream->file);
    // A short write counts as a failure, yet the caller still gets the number of bytes taken.
    return WriteResult(stream, written != count, written);
}

int DataFilePrintf(DataFile* stream, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    errno = 0;
    int result = vfprintf(stream->file, format, args);
    va_end(args);
    return WriteResult(stream, result < 0, result);
}

// Returns 0 on success, unlike DataFilePutc's 1, and does not record a failure in writeError.
// Since stdio buffers output, a full disk may first show here.
int DataFileFlush(DataFile* stream) { return fflush(stream->file); }
