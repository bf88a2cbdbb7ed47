// The search folders and the rules that keep data names inside them.
#include "common/data_internal.h"
#include "common/data_names.h"
#include "common/strings.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

extern char** environ;

namespace {

// The paths are heap strings owned here and freed by DataFoldersReset. A count of -1 makes the
// next accessor build the list, so the environment is read once per build.
struct SearchFolderList {
    char* paths[DataFolderMax];
    int count;  // -1 until built
    int user;   // the per-user folder's index, or -1 without one
};
SearchFolderList SearchFolders = {{}, -1, -1};

// ${XDG_DATA_HOME:-$HOME/.local/share}; relative values are ignored, as the
// XDG rules ask.
std::string UserDataBase()
{
    const char* xdg = getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/')
        return xdg;
    const char* home = getenv("HOME");
    if (home && home[0] == '/')
        return std::string(home) + "/.local/share";
    return {};
}

// The folder of the running program, or empty.
std::string ProgramFolder()
{
    char path[PATH_MAX];
    // readlink adds no terminating zero, so one byte is held back for it.
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return {};
    path[length] = 0;
    char* slash = strrchr(path, '/');
    if (!slash)
        return {};
    // "/opt/game/run" becomes "/opt/game"; a program directly under "/" leaves an empty text,
    // which SearchFolderAdd skips.
    slash[0] = 0;
    return path;
}

void SearchFolderAdd(const std::string& base, const char* tail)
{
    // An empty base would leave only the tail, a path from the file system's root.
    if (base.empty())
        return;
    char* joined = PathJoin(base.c_str(), tail);
    if (joined)
        SearchFolders.paths[SearchFolders.count++] = joined;
}

void SearchFoldersBuild()
{
    SearchFolders.count = 0;
    SearchFolderAdd(UserDataBase(), "/Trelmo/");
    // Taken before the second folder is added: 0 when the per-user folder went in, -1 when it was
    // skipped and count stayed 0.
    SearchFolders.user = SearchFolders.count - 1;
    const char* zqHome = getenv("ZQ_HOME");
    if (zqHome) {
        // Set but empty names no folder: "/" would put the whole file
        // system in the search.
        if (*zqHome)
            SearchFolderAdd(zqHome, "/");
    } else {
        SearchFolderAdd(ProgramFolder(), "/");
    }
}

} // namespace

const char* DataFolder(int index)
{
    if (SearchFolders.count < 0)
        SearchFoldersBuild();
    if (index < 0 || index >= SearchFolders.count)
        return nullptr;
    return SearchFolders.paths[index];
}

int DataFolderIsGameOwn(int index)
{
    if (SearchFolders.count < 0)
        SearchFoldersBuild();
    return index >= 0 && index < SearchFolders.count && index != SearchFolders.user;
}

int DataFolderCount()
{
    if (SearchFolders.count < 0)
        SearchFoldersBuild();
    return SearchFolders.count;
}

void DataFoldersReset()
{
    // With count at -1 the loop does not run, so a reset before any build frees nothing.
    for (int i = 0; i < SearchFolders.count; ++i)
        free(SearchFolders.paths[i]);
    SearchFolders = {{}, -1, -1};
}

int DataNameIsSafe(const char* name)
{
    if (!name || !*name || name[0] == '/' || strchr(name, '\\'))
        return 0;
    for (const char* part = name; *part;) {
        const char* end = strchr(part, '/');
        size_t length = end ? (size_t)(end - part) : strlen(part);
        // Only a whole ".." part is refused: "a/../b" fails, "a..b" passes.
        if (length == 2 && part[0] == '.' && part[1] == '.')
            return 0;
        part += length;
        while (*part == '/')
            ++part;
    }
    return 1;
}

void DataMakeFolders(const char* path)
{
    size_t length = strlen(path);
    if (length > (size_t)DataPathMax)
        return;
    std::string prefix(path, length);
    // Starting at 1 passes over a leading '/'. "/a//b/c" creates "/a" and "/a//b" but not "c",
    // since no '/' follows it.
    for (size_t i = 1; i < length; ++i) {
        if (path[i] != '/' || path[i - 1] == '/')
            continue;
        prefix[i] = 0;
        // The result is ignored: mkdir fails on a folder that already exists, and the walk must
        // still go on to the deeper ones.
        mkdir(prefix.c_str(), 0777);
        prefix[i] = '/';
    }
}

void OpenUserFolder()
{
    const char* folder = DataFolder(0);
    if (!folder || strlen(folder) > (size_t)DataPathMax)
        return;
    // The '/' at the folder's end must still be there, or DataMakeFolders would leave out the last
    // folder.
    DataMakeFolders(folder);
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    char program[] = "xdg-open";
    char* arguments[] = {program, path.data(), nullptr};
    pid_t child;
    // Not waited for: the file manager outlives the game.
    posix_spawnp(&child, program, nullptr, nullptr, arguments, environ);
}
