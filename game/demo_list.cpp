// The list of shipped and recorded demos the Playback Race screen shows.
#include "game/demo_list.h"

#include "common/data_names.h"
#include "common/dyn_array.h"
#include "common/memory.h"
#include "common/program_values.h"
#include "platform/vosk_base.h"
#include "ui/widget_input.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

// Builds the list of demos to choose from by filtering the data names and pairing each file name
// with a shorter one for display. Each build frees the previous list first, gathers names and
// displays in two arrays that keep the same index, then hands both to the shared list and labels
// the first page of rows.
DemoListState DemoList;

namespace {

// Ends with an empty list, so a second call finds nothing to free.
void DemoListFree()
{
    for (int i = 0; i < DemoList.count; ++i) {
        free(DemoList.names[i]);
        free(DemoList.displays[i]);
    }
    free(DemoList.names);
    free(DemoList.displays);
    DemoList = {};
}

} // namespace

// "demos/default.zqdemo" gives "default". The folder goes first, so a dot in it does not count.
// The caller frees the result.
char* DemoDisplayName(const char* dataName)
{
    std::string_view name = dataName;
    size_t slash = name.rfind('/');
    if (slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    size_t dot = name.rfind('.');
    if (dot != std::string_view::npos)
        name = name.substr(0, dot);
    return MustStrdup(std::string(name).c_str());
}

int DemoListBuildFrom(const char* const* dataNames)
{
    DemoListFree();
    DynArray names, displays;
    if (!DynArrayCreate(&names, sizeof(char*)) || !DynArrayCreate(&displays, sizeof(char*)))
        OutOfMemory();
    for (const char* const* entry = dataNames; *entry; ++entry) {
        std::string_view name = *entry;
        if (!name.starts_with("demos/") || !name.ends_with(".zqdemo"))
            continue;
        char* copy = MustStrdup(*entry);
        char* display = DemoDisplayName(*entry);
        // Comparing counts shows whether an append worked. If the display fails after the name
        // went in, the name is taken back, or later pairs would be out of step.
        int before = names.count;
        DynArrayAppend(&names, &copy);
        if (names.count > before)
            DynArrayAppend(&displays, &display);
        if (names.count == before || displays.count == before) {
            // No room: this demo is left out and the scan goes on.
            names.count = before;
            free(copy);
            free(display);
            continue;
        }
        if (DebugLevel > 0)
            VoskLog("%s -> %s\n", copy, display);
    }
    // The list takes over the arrays' storage, which is why they are not freed here.
    DemoList.names = (char**)names.data;
    DemoList.displays = (char**)displays.data;
    DemoList.count = names.count;
    DemoList.page = 0;
    for (int row = 0; row < DemoRowCount; ++row) {
        // Labels borrow the display strings and last as long as this list; rows past the end get
        // null.
        DemoList.rows[row].label = row < DemoList.count ? DemoList.displays[row] : nullptr;
        RectClear(&DemoList.rows[row].rect);
    }
    return DemoList.count;
}

int DemoListBuild()
{
    return DemoListBuildFrom(DataNameList());
}
