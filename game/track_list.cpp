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

#include <cctype>
#include <cstring>
#include <string>

namespace {

constexpr int TrackNameMax = 1023;  // a display name longer than this is cut

} // namespace

char* TrackDisplayName(const char* folder)
{
    std::string descName = std::string("@") + folder + "/desc";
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

    // Equal names are never exchanged, so found order breaks ties.
    for (int i = 0; i + 1 < TrackList.count; ++i)
        for (int j = i + 1; j < TrackList.count; ++j)
            if (TrackNameCompare(TrackList.names[i], TrackList.names[j]) > 0) {
                std::swap(TrackList.names[i], TrackList.names[j]);
                std::swap(TrackList.folders[i], TrackList.folders[j]);
            }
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
