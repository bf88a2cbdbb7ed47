// The track list found at start-up, with each track's display name from
// its "desc" file.
#include "game/track_list.h"

#include "common/console.h"
#include "common/data_file.h"
#include "common/data_names.h"
#include "common/dyn_array.h"
#include "common/memory.h"
#include "common/program_values.h"
#include "common/strings.h"
#include "platform/vosk_base.h"
#include "settings/settings_store.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace {

constexpr int TrackNameMax = 1023;  // a display name longer than this is cut

// The list's order has always been that of an exchange sort: for each i and
// each later j, the two swap when i's name compares greater. Equal names do
// not keep their found order under it; that order is kept here, in n log n.
// Within one group of equal names, taken in found order, only smaller names
// move its members: each one found between the group's a-th member and its
// next turns the group's first a members by one place (the first becomes
// the a-th).
void TrackListSort()
{
    int count = TrackList.count;
    if (count < 2)
        return;
    auto less = [](int a, int b) { return TrackNameCompare(TrackList.names[a], TrackList.names[b]) < 0; };
    std::vector<int> sorted((size_t)count);
    for (int i = 0; i < count; ++i)
        sorted[(size_t)i] = i;
    std::stable_sort(sorted.begin(), sorted.end(), less);

    // A group is known by its first place in sorted, which is also the
    // count of smaller names.
    std::vector<int> group((size_t)count);
    for (int k = 0; k < count; ++k) {
        int track = sorted[(size_t)k];
        group[(size_t)track] = k > 0 && !less(sorted[(size_t)k - 1], track) ? group[(size_t)sorted[(size_t)k - 1]] : k;
    }
    // Smaller names found before each track, by a Fenwick tree over groups.
    std::vector<int> tree((size_t)count + 1), smallerBefore((size_t)count);
    for (int track = 0; track < count; ++track) {
        int smaller = 0;
        for (int i = group[(size_t)track]; i > 0; i -= i & -i)
            smaller += tree[(size_t)i];
        smallerBefore[(size_t)track] = smaller;
        for (int i = group[(size_t)track] + 1; i <= count; i += i & -i)
            ++tree[(size_t)i];
    }

    std::vector<int> placed((size_t)count);
    std::deque<int> turning;
    for (int start = 0, end = 0; start < count; start = end) {
        for (end = start + 1; end < count && group[(size_t)sorted[(size_t)end]] == start;)
            ++end;
        turning.clear();
        for (int k = start; k < end; ++k) {
            int track = sorted[(size_t)k];
            turning.push_back(track);
            int smallerToNext = k + 1 < end ? smallerBefore[(size_t)sorted[(size_t)k + 1]] : start;
            int size = (int)turning.size();
            int turns = (smallerToNext - smallerBefore[(size_t)track]) % size;
            // The shorter way round.
            if (turns <= size / 2)
                for (int t = 0; t < turns; ++t) {
                    turning.push_back(turning.front());
                    turning.pop_front();
                }
            else
                for (int t = turns; t < size; ++t) {
                    turning.push_front(turning.back());
                    turning.pop_back();
                }
        }
        std::copy(turning.begin(), turning.end(), placed.begin() + start);
    }

    std::vector<char*> names((size_t)count), folders((size_t)count);
    for (int k = 0; k < count; ++k) {
        names[(size_t)k] = TrackList.names[placed[(size_t)k]];
        folders[(size_t)k] = TrackList.folders[placed[(size_t)k]];
    }
    std::copy(names.begin(), names.end(), TrackList.names);
    std::copy(folders.begin(), folders.end(), TrackList.folders);
}

} // namespace

char* TrackDisplayName(const char* folder)
{
    std::string descName = std::string("@") + folder + "/desc";
    // Its first TrackNameMax bytes at most are read (or unpacked): a
    // measuring open would cost more than the read.
    DataFileHolder desc(DataFileOpen(descName.c_str(), "r"));
    if (!desc)
        return MustStrdup(folder);
    std::string name;
    int byte;
    while ((int)name.size() < TrackNameMax && (byte = DataFileGetc(desc.get())) > 0 && byte != '\r' && byte != '\n')
        name += (char)byte;
    return MustStrdup(name.c_str());
}

int TrackNameCompare(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        int x = tolower((unsigned char)*a), y = tolower((unsigned char)*b);
        if (x != y || !*a)
            return x - y;
    }
}

// A list built again replaces the one before.
static void TrackListFree()
{
    for (int i = 0; i < TrackList.count; ++i) {
        free(TrackList.folders[i]);
        free(TrackList.names[i]);
    }
    free(TrackList.folders);
    free(TrackList.names);
    TrackList.folders = nullptr;
    TrackList.names = nullptr;
    TrackList.count = 0;
}

int TrackListBuild()
{
    TrackListFree();
    DynArray folders, names;
    if (!DynArrayCreate(&folders, sizeof(char*)) || !DynArrayCreate(&names, sizeof(char*)))
        OutOfMemory();
    for (const char* const* name = DataNameList(); *name; ++name) {
        if (!EndsWith(*name, "/terrain.hf") && !EndsWith(*name, "/terrain.hf.gz"))
            continue;
        const char* slash = strrchr(*name, '/');
        std::string folder(*name, (size_t)(slash - *name));
        char* copy = MustStrdup(folder.c_str());
        int before = folders.count;
        DynArrayAppend(&folders, &copy);
        if (folders.count == before)
            free(copy);
    }
    for (int i = 0; i < folders.count; ++i) {
        char* display = TrackDisplayName(*(char**)DynArrayAt(&folders, i));
        DynArrayAppend(&names, &display);
        if (names.count == i) {
            // No room for its name: the track is left out with it.
            free(display);
            for (int j = i; j < folders.count; ++j)
                free(*(char**)DynArrayAt(&folders, j));
            folders.count = i;
        }
    }
    TrackList.folders = (char**)folders.data;
    TrackList.names = (char**)names.data;
    TrackList.count = folders.count;

    TrackListSort();
    if (DebugLevel > 0)
        for (int i = 0; i < TrackList.count; ++i)
            VoskLog("%s -> %s\n", TrackList.folders[i], TrackList.names[i]);
    return TrackList.count;
}

void TrackChoiceFill()
{
    SettingsStore.trackChoice.options = TrackList.names;
    SettingsStore.trackChoice.count = TrackList.count;
}

int TrackChoiceSelect(const char* wanted)
{
    if (!wanted)
        return 0;
    int found = 0;
    for (int i = 0; i < TrackList.count; ++i)
        if (strcmp(TrackList.folders[i], wanted) == 0) {
            SettingsStore.trackChoice.index = i;
            found = 1;
        }
    return found;
}

void TrackChoiceStartup(const char* asked, const char* configured)
{
    TrackChoiceSelect(configured);
    // The console line goes to the log as well.
    if (asked && !TrackChoiceSelect(asked))
        ConsolePrintf("Unknown track '%.200s': racing on the configured track\n", asked);
}
