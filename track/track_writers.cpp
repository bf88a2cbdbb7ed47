// The editor's save commands: each file into the loaded track's folder.
#include "track/timing_gates.h"
#include "track/track_files.h"
#include "track/track_objects.h"

#include "common/console.h"
#include "terrain/terrain_values.h"

#include <string>

namespace {

// Points the save commands at the loaded track: folder "x" reaches the folder writer as "@x", and
// the writer's result is returned. With no track loaded, the file name serves for the message and
// the writer is not called.
int IntoTrackFolder(int (*write)(const char* folder), const char* file)
{
    if (!TrackName.folder) {
        ConsolePrintf("Can't open '%s'\n", file);
        return 0;
    }
    return write((std::string("@") + TrackName.folder).c_str());
}

} // namespace

int TimingGatesWrite() { return IntoTrackFolder(TimingGatesWriteFolder, "timing_gates"); }
int StatuesWrite() { return IntoTrackFolder(StatuesWriteFolder, "statues"); }
int BillboardsWrite() { return IntoTrackFolder(BillboardsWriteFolder, "billboards"); }
