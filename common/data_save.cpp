// The commit of a save: every temporary synced, one journal naming them,
// the renames, the journal removed. A kill at any point leaves either the
// old files with some temporaries (no journal yet) or a journal whose
// renames start-up finishes.
#include "common/data_save.h"

#include "common/data_internal.h"
#include "common/data_names.h"
#include "common/memory.h"
#include "platform/vosk_base.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The journal stores only the temporary, and recovery gets the target by cutting the tag off, so
// temporary must be target plus ".PID-N.tmp".
struct SavePending {
    std::string temporary, target;
};

struct DataSaveRecord {
    int depth;
    // Sticks across nested groups: one failed file or inner End condemns the whole outermost
    // commit, which then clears it.
    int spoiled;
    unsigned counter;  // of this process's temporaries and journals
    std::vector<SavePending> pending;
    void (*stepHook)(int step);
} DataSave;

void SaveStep(int step)
{
    if (DataSave.stepHook)
        DataSave.stepHook(step);
}

std::string SaveTag()
{
    return "." + std::to_string((long)getpid()) + "-" + std::to_string(++DataSave.counter);
}

// Reads "PID-N" at the front of text up to its end: 1 and the pid.
int ParseTag(std::string_view text, int* pid)
{
    // "812-5" puts the dash at 3 and gives pid 812; "-5", "812-" and "812" fail here.
    size_t dash = text.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash + 1 == text.size())
        return 0;
    // Skips only the first dash, so a second one, as in "8-1-2", is refused like a letter.
    for (size_t k = 0; k < text.size(); ++k)
        if (k != dash && (text[k] < '0' || text[k] > '9'))
            return 0;
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + dash, value);
    // A pid too large for an int is an error here. Zero is refused because recovery hands the pid
    // to kill, where 0 means the caller's own process group.
    if (error != std::errc() || end != text.data() + dash || value <= 0)
        return 0;
    *pid = value;
    return 1;
}

std::string FolderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// The deepest folder that holds every target, ending in '/' (empty for
// the working folder).
std::string CommonPrefix(const std::vector<SavePending>& files)
{
    // For "a/b/x" and "a/c/y" the prefix starts as "a/b/" and is cut to "a/". Keeping the final
    // slash stops "a/b/" from matching "a/bc/x". The list must not be empty.
    std::string prefix = files[0].target.substr(0, files[0].target.rfind('/') + 1);
    for (const SavePending& file : files)
        while (!prefix.empty() && file.target.compare(0, prefix.size(), prefix) != 0)
            prefix.resize(prefix.size() < 2 ? 0 : prefix.rfind('/', prefix.size() - 2) + 1);
    return prefix;
}

void SyncFolder(const std::string& folder)
{
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    fsync(fd);
    close(fd);
}

void RemoveTemporaries(const std::vector<SavePending>& files)
{
    for (const SavePending& file : files)
        unlink(file.temporary.c_str());
}

// The journal names every temporary relative to its folder. 1 when it is
// in place and on disk.
int JournalWrite(const std::string& journal, const std::string& prefix, const std::vector<SavePending>& files)
{
    std::string text = "trelmo save\n";
    for (const SavePending& file : files)
        text += file.temporary.substr(prefix.size()) + "\n";
    char* temporary = nullptr;
    FILE* stream = DataSaveCreateTemporary(journal.c_str(), &temporary);
    if (!stream)
        return 0;
    // Each call below stands left of the &&, so it runs even after an earlier failure and the
    // stream is closed in every case.
    int whole = fwrite(text.data(), 1, text.size(), stream) == text.size();
    whole = fflush(stream) == 0 && whole;
    whole = fsync(fileno(stream)) == 0 && whole;
    whole = fclose(stream) == 0 && whole;
    if (whole) {
        SaveStep(1);
        whole = rename(temporary, journal.c_str()) == 0;
    }
    if (!whole) {
        VoskLog("Can't save '%.900s': %s\n", journal.c_str(), strerror(errno ? errno : EIO));
        unlink(temporary);
    }
    free(temporary);
    // The journal's name must be on disk before the first target is renamed, or a power cut could
    // keep some renames and lose the list of the rest.
    if (whole)
        SyncFolder(FolderOf(journal));
    return whole;
}

int RenameOne(const SavePending& file)
{
    if (rename(file.temporary.c_str(), file.target.c_str()) == 0)
        return 1;
    VoskLog("Can't save '%.900s': %s\n", file.target.c_str(), strerror(errno));
    unlink(file.temporary.c_str());
    return 0;
}

int CommitFiles(const std::vector<SavePending>& files)
{
    if (files.empty())
        return 1;
    // A single rename is atomic, leaving the old file or the new one, so no journal is needed.
    if (files.size() == 1) {
        SaveStep(1);
        return RenameOne(files[0]);
    }
    std::string prefix = CommonPrefix(files);
    std::string journal = prefix + "save" + SaveTag() + ".journal";
    // No target has been touched yet, so dropping the temporaries leaves all the old files as they
    // were.
    if (!JournalWrite(journal, prefix, files)) {
        RemoveTemporaries(files);
        return 0;
    }
    int replaced = 1;
    int step = 1;
    std::vector<std::string> synced;
    for (const SavePending& file : files) {
        SaveStep(++step);
        // RenameOne comes first so that the remaining files are still renamed after one fails.
        replaced = RenameOne(file) && replaced;
        std::string target = FolderOf(file.target);
        if (std::find(synced.begin(), synced.end(), target) == synced.end())
            synced.push_back(target);
    }
    // The renames must reach the disk before the journal goes, since without it nothing could
    // finish them.
    for (const std::string& target : synced)
        SyncFolder(target);
    SaveStep(++step);
    unlink(journal.c_str());
    return replaced;
}

} // namespace

// On success the caller owns both the stream and the name, which it releases with free; on failure
// *temporary is not set.
FILE* DataSaveCreateTemporary(const char* target, char** temporary)
{
    std::string path;
    int fd = -1;
    // Only a name already taken is retried, each time with the next counter value.
    for (int tries = 0; tries < 100 && fd < 0; ++tries) {
        path = target + SaveTag() + ".tmp";
        if (path.size() > (size_t)DataNameMax) {
            errno = 0;
            return nullptr;
        }
        fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return nullptr;
    }
    if (fd < 0)
        return nullptr;
    FILE* file = fdopen(fd, "wb");
    if (!file) {
        close(fd);
        unlink(path.c_str());
        return nullptr;
    }
    *temporary = MustStrdup(path.c_str());
    return file;
}

void DataSaveTake(const char* temporary, const char* target, int whole)
{
    // A temporary that failed is queued too, so that the outermost End can remove it.
    DataSave.pending.push_back({temporary, target});
    DataSave.spoiled |= !whole;
}

void DataSaveBegin() { DataSave.depth++; }

// After two Begins, End(0) returns 0 and leaves spoiled set, so a following End(1) still removes
// everything and returns 0.
int DataSaveEnd(int written)
{
    DataSave.spoiled |= !written;
    if (DataSave.depth > 1) {
        DataSave.depth--;
        return written;
    }
    DataSave.depth = 0;
    std::vector<SavePending> files;
    // Emptied before the commit, so the next group starts with no leftovers whether this one
    // succeeds or fails.
    files.swap(DataSave.pending);
    int spoiled = DataSave.spoiled;
    DataSave.spoiled = 0;
    if (spoiled) {
        RemoveTemporaries(files);
        return 0;
    }
    return CommitFiles(files);
}

int DataSaveTemporaryName(const char* name, int* pid)
{
    std::string_view text(name);
    if (text.size() < 5 || !text.ends_with(".tmp"))
        return 0;
    text.remove_suffix(4);
    // The last dot is used because the target's name may hold dots itself. A journal's own
    // temporary, "save.812-5.journal.812-6.tmp", therefore matches as well, with tag "812-6".
    size_t dot = text.rfind('.');
    return dot != std::string_view::npos && dot > 0 && ParseTag(text.substr(dot + 1), pid);
}

int DataSaveJournalName(const char* name, int* pid)
{
    std::string_view text(name);
    // The shortest match is 5 + 1 + 8 bytes. "save.journal" passes both affix tests by sharing its
    // dot, but its 12 bytes are too few for the two cuts below.
    if (text.size() < 14 || !text.starts_with("save.") || !text.ends_with(".journal"))
        return 0;
    text.remove_prefix(5);
    text.remove_suffix(8);
    return ParseTag(text, pid);
}

void DataSaveStepHookSet(void (*hook)(int step)) { DataSave.stepHook = hook; }
