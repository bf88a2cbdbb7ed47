// Loading and freeing a track folder: terrain, timing gates, lighting and
// objects read in turn, and the digest of the files that identify it.
#include "track/track_load.h"

#include "track/lighting.h"
#include "track/object_grid.h"
#include "track/progress_screen.h"
#include "track/scene_settings.h"
#include "track/timing_gates.h"
#include "track/track_files.h"
#include "track/track_objects.h"
#include "track/track_values.h"

#include "common/close_request.h"
#include "common/data_file.h"
#include "common/data_names.h"
#include "common/data_save.h"
#include "common/memory.h"
#include "common/program_values.h"
#include "common/ripemd160.h"
#include "media/shapes.h"
#include "media/texture.h"
#include "platform/vosk_base.h"
#include "terrain/terrain.h"
#include "terrain/terrain_files.h"
#include "terrain/terrain_values.h"
#include "terrain/track_file_bounds.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Loads a track folder stage by stage, frees it again, and builds a digest of the files that
// identify the track. The stages depend on their order: the terrain comes before the statues
// seated on it, the timing gates before the flaggers that take the checkpoint count, and the
// object grid is rebuilt once the objects are read. Between stages Stopped looks for a close
// request and unloads what was made. TrackDigest is filled in only at the end of a load that went
// through.
unsigned char TrackDigest[TrackDigestBytes];
unsigned int TrackMapTexture;
int TrackRoostFirstBillboard;
TrackEditorHooksRecord TrackEditorHooks;

namespace {

void DigestFile(Ripemd160Context* digest, const char* path)
{
    // A missing file adds nothing to the digest and is no error.
    DataFileHolder file(TrackFileRead(path));
    if (!file)
        return;
    unsigned char block[1024];
    // Reading in blocks keeps memory use fixed whatever the file's size; 0 or a negative count
    // ends the loop.
    for (int got; (got = DataFileRead(file.get(), block, sizeof block)) > 0;)
        Ripemd160Update(digest, block, (size_t)got);
}

void DigestTrackFile(Ripemd160Context* digest, const char* folder, const char* name)
{
    DigestFile(digest, TrackFilePath(folder, name).get());
}

void LogTextureMemory(const char* when)
{
    if (DebugLevel >= 1)
        VoskLog("%lu bytes texture memory used after %s creation\n", (unsigned long)TextureTable.byteCounter,
                when);
}

const char* DisplayNameOf(const char* folder)
{
    // The result belongs to TrackList or is the argument itself, so TrackLoad keeps a duplicate
    // that it can free.
    for (int i = 0; i < TrackList.count; ++i)
        if (TrackList.folders[i] && strcmp(TrackList.folders[i], folder) == 0 && TrackList.names[i])
            return TrackList.names[i];
    return folder;
}

void TrackNameClear()
{
    free(TrackName.folder);
    free(TrackName.display);
    TrackName.folder = TrackName.display = nullptr;
    // No track, no digest: the last track's would pass for this one's.
    memset(TrackDigest, 0, TrackDigestBytes);
}

// A close request between two stages: what the load made so far goes
// again, as if the terrain had not loaded.
int Stopped()
{
    // On 1 the track and its names are already gone, so the caller has to return at once.
    if (!CloseRequested())
        return 0;
    VoskLog("Track load stopped by a close request\n");
    TrackUnload();
    return 1;
}

// Each shape file once, in order of first use, compared by name.
void DigestShapes(Ripemd160Context* digest)
{
    std::vector<const char*> seen;
    // Starts at 0, not at FirstTrackStatue, so the starting gates' shape counts as well. Forty
    // gates that share one shape file add it once.
    for (int i = 0; i < Statues.count; ++i) {
        const Statue* s = StatueAt(i);
        if (!s->shape)
            continue;
        const char* name = ShapeName(s->shape);
        bool met = false;
        for (const char* other : seen)
            met = met || strcmp(other, name) == 0;
        if (met)
            continue;
        seen.push_back(name);
        DigestFile(digest, name);
    }
}

} // namespace

int TrackLoad()
{
    if (!TrackName.folder) {
        TrackNameClear();
        return 0;
    }
    free(TrackName.display);
    TrackName.display = MustStrdup(DisplayNameOf(TrackName.folder));
    // This string owns the text that folder points to. It is a copy, so folder stays valid even
    // after Stopped has freed TrackName.folder.
    std::string folderName = std::string("@") + TrackName.folder;
    const char* folder = folderName.c_str();
    // An editor save cut short since start-up (by a second instance, say).
    for (int i = 0; i < DataFolderCount(); ++i)
        DataSaveRecoverFolder((std::string(DataFolder(i)) + TrackName.folder).c_str(), 0);

    Ripemd160Context digest;
    Ripemd160Init(&digest);
    TrackObjectsCreate();
    ObjectGridCreate();
    ProgressScreenShow("Loading track...");
    // The digest runs over the files' bytes one after another, so changing this order or the list
    // changes the digest of every track.
    for (const char* name : {"terrain.hf", "terrain.png", "texturelist", "tilemap", "tileinfo"})
        DigestTrackFile(&digest, folder, name);
    if (DebugLevel >= 1)
        VoskLog("Loading '%s'\n", folder);
    if (Stopped())
        return 0;
    if (!TerrainLoad(ActiveTerrain, folder, SettingRenderTexture + 1)) {
        TrackNameClear();
        return 0;
    }
    LogTextureMemory("hf");
    if (Stopped())
        return 0;

    DigestTrackFile(&digest, folder, "timing_gates");
    TimingGatesRead(TrackFilePath(folder, "timing_gates").get());
    // The roost particles' billboards; the roost pool takes them in order.
    TrackRoostFirstBillboard = Billboards.count;
    // These follow directly on the index just stored, with no other billboard between, so the pool
    // can find its own by counting on from it.
    for (int i = 0; i < RoostBillboardCount; ++i)
        BillboardCreate(0, 0, 0, 1.0f, 1.0f, nullptr);
    FlaggersRead(TrackFilePath(folder, "flaggers").get(), TimingGates.checkpointCount);
    LogTextureMemory("flagger");
    if (Stopped())
        return 0;
    // Taken after the gates have made their starting-gate statues, so that those are not saved
    // into the "statues" file.
    FirstTrackStatue = Statues.count;
    FirstTrackBillboard = Billboards.count;
    BillboardsRead(TrackFilePath(folder, "billboards").get());
    LogTextureMemory("billboard");
    if (Stopped())
        return 0;
    // Of the object files, "timing_gates" and "statues" go into the digest; flaggers, billboards,
    // lighting and the map do not, so a change to those leaves it as it is.
    DigestTrackFile(&digest, folder, "statues");
    StatuesRead(TrackFilePath(folder, "statues").get());
    LogTextureMemory("statue");
    if (Stopped())
        return 0;
    LightingRead(TrackFilePath(folder, "lighting").get());
    TrackMapTexture = TextureLoad(TrackFilePath(folder, "map.png").get());
    if (Stopped())
        return 0;
    ObjectGridRebuild();
    if (EditorEnabled && TrackEditorHooks.open)
        TrackEditorHooks.open(MainWindow, ActiveTerrain);
    // The shapes are known only once the statues exist, so they come last in the digest.
    DigestShapes(&digest);
    Ripemd160Final(&digest);
    memcpy(TrackDigest, digest.digest, TrackDigestBytes);
    return 1;
}

void TrackFree()
{
    VoskLog("Deallocating track\n");
    // The editor is closed first, while the terrain and objects it was opened on still exist.
    if (EditorEnabled && TrackEditorHooks.close)
        TrackEditorHooks.close();
    TimingGatesFree();
    ObjectGridFree();
    TrackObjectsFree();
    DynArrayFree(&LensFlares);
    // Their statue indices point into the list just freed.
    StartingGate.count = 0;
    TerrainFree(ActiveTerrain);
    VoskLog("Finished deallocating track\n");
}

void TrackUnload()
{
    // The folder name stands for a loaded track: without one there is nothing to free. It is
    // cleared last because this test needs it.
    if (TrackName.folder)
        TrackFree();
    TrackNameClear();
}
