// The demo files' state, their names, and which slots a recording writes.
#include "game/demo.h"

#include "bike/bike_state.h"
#include "bike/net_connection.h"
#include "game/race_state.h"
#include "game/run_options.h"
#include "terrain/terrain_values.h"

// Holds the shared demo state and decides file names, size limits, frame sizes and recorded slots.
// A time trial uses lap files in the track's folder, other races the default demo; PlayDemoName
// overrides either for playback.
DemoStateRecord DemoState;

namespace {

std::string TrackFile(const char* file)
{
    return std::string("@") + (TrackName.folder ? TrackName.folder : "") + "/" + file;
}

// Name and size limit both ask this, so a demo named by PlayDemoName gets the ordinary limit even
// in a time trial.
int GhostPlays() { return !PlayDemoName && TimeTrial.active; }

}  // namespace

std::string DemoRecordingName() { return TimeTrial.active ? TrackFile("lastlap.zqdemo") : DemoDefaultName; }

std::string DemoPlaybackName()
{
    if (PlayDemoName)
        return PlayDemoName;
    return GhostPlays() ? TrackFile("fastlap.zqdemo") : DemoDefaultName;
}

int64_t DemoPlaybackBytesMax() { return GhostPlays() ? DemoLapFileBytesMax : DemoFileBytesMax; }

int DemoFrameSize(int version)
{
    switch (version) {
    case 5:
        return BikeStateBytes;
    case 4:
        return BikeStateBytesOld;
    // The header reader refuses a version of size 0.
    default:
        return 0;
    }
}

int DemoRecordsSlot(int slot)
{
    const RaceSlot& race = RaceSlots[slot];
    if (!race.bike)
        return 0;
    if (NetConnection.socket < 0)
        return race.controller == SlotLocal || race.controller == SlotRobot;
    if (NetConnection.ownRacePlace < NetWarmUpPlace)
        return 1;
    // From NetWarmUpPlace on, a SlotLocal bike is left out.
    return race.controller == SlotRemote || race.controller == SlotRobot;
}
