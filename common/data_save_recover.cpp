// After a kill: a journal left by a writer that is gone has its renames
// finished, and the temporaries of gone writers are removed. Only names of
// this program's own pattern are touched, and never a running writer's.
#include "common/data_save.h"

#include "common/data_names.h"
#include "platform/vosk_base.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr long JournalBytesMax = 1 << 16;

int WriterGone(int pid) { return pid != (int)getpid() && kill((pid_t)pid, 0) != 0 && errno == ESRCH; }

int IsRegular(const std::string& path)
{
    struct stat status;
    return lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

std::string JournalText(const std::string& path)
{
    std::string text;
    FILE* file = fopen(path.c_str(), "rb");
    if (!file)
        return text;
    char block[4096];
    for (size_t got; (got = fread(block, 1, sizeof block, file)) > 0 && (long)text.size() <= JournalBytesMax;)
        text.append(block, got);
    fclose(file);
    return text;
}

// Each line names a temporary below the journal's folder, written by the
// journal's own writer; its target is the name without the tag.
void JournalRollForward(const std::string& folder, const std::string& journal, int pid)
{
    std::string text = JournalText(folder + journal);
    const std::string header = "trelmo save\n";
    if (text.compare(0, header.size(), header) != 0 || (long)text.size() > JournalBytesMax) {
        VoskLog("Not a save journal: '%.900s'\n", (folder + journal).c_str());
        unlink((folder + journal).c_str());
        return;
    }
    for (size_t at = header.size(), end; at < text.size(); at = end + 1) {
        end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string entry = text.substr(at, end - at);
        std::string base = entry.substr(entry.rfind('/') + 1);
        int writer = 0;
        if (!DataNameIsSafe(entry.c_str()) || !DataSaveTemporaryName(base.c_str(), &writer) || writer != pid)
            continue;
        std::string temporary = folder + entry;
        // Renamed already when it is gone.
        if (!IsRegular(temporary))
            continue;
        std::string target = temporary.substr(0, temporary.rfind('.', temporary.size() - 5));
        if (rename(temporary.c_str(), target.c_str()) != 0)
            VoskLog("Can't save '%.900s': %s\n", target.c_str(), strerror(errno));
    }
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
    VoskLog("Finished the save cut short in '%.900s'\n", (folder + journal).c_str());
    unlink((folder + journal).c_str());
}

// folder ends in '/'. journals 1: roll journals forward, 0: remove
// temporaries.
void Walk(const std::string& folder, int depth, int journals)
{
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return;
    std::vector<std::string> names, folders;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat status;
        if (lstat((folder + name).c_str(), &status) != 0)
            continue;
        if (S_ISDIR(status.st_mode))
            folders.push_back(name);
        else if (S_ISREG(status.st_mode))
            names.push_back(name);
    }
    closedir(dir);
    for (const std::string& name : names) {
        int pid = 0;
        if (journals && DataSaveJournalName(name.c_str(), &pid) && WriterGone(pid))
            JournalRollForward(folder, name, pid);
        else if (!journals && DataSaveTemporaryName(name.c_str(), &pid) && WriterGone(pid))
            unlink((folder + name).c_str());
    }
    if (depth > 0)
        for (const std::string& name : folders)
            Walk(folder + name + "/", depth - 1, journals);
}

} // namespace

void DataSaveRecoverFolder(const char* folder, int depth)
{
    if (!folder || !folder[0])
        return;
    std::string path(folder);
    if (path.back() != '/')
        path += '/';
    Walk(path, depth, 1);
    Walk(path, depth, 0);
}

void DataSaveRecoverAll() { DataSaveRecoverFolder(DataFolder(0), 3); }
