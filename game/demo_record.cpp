// Demo recording: the header written once when the file opens, then one
// frame set per race tick, and the rename the namedemo command asks for.
#include "game/demo.h"
#include "game/demo_rename.h"

#include "bike/bike.h"
#include "bike/bike_scene_reads.h"
#include "bike/bike_setup.h"
#include "bike/bike_state.h"
#include "bike/net_connection.h"
#include "bike/physics_world.h"
#include "common/data_file.h"
#include "game/race_outcome.h"
#include "game/rider_history.h"
#include "terrain/terrain_values.h"

#include <cstring>
#include <string>

namespace {

// Writes a demo: opening fixes which slots are recorded and writes the text header, each race tick
// then appends one binary frame per recorded slot, and closing lets a pending rename take effect.
// The slot list in DemoState ties these steps together, since rider lines and frames carry no slot
// number and are matched by order alone. Offline the frames are packed from the live bikes; with a
// connection they come from the rider history.
const char* Text(const char* text) { return text ? text : ""; }

// The model and number are the bike's; the textures are the bike's
// offline and, online, what the server's description of the slot named,
// the local rider's too.
void WriteRiderLines(DataFile* file, int slot)
{
    const Bike* bike = RaceSlots[slot].bike;
    const char* gear = BikeGearTextureName(bike);
    const char* graphics = BikeGraphicsTextureName(bike);
    const char* wheels = BikeWheelsTextureName(bike);
    const char* helmet = BikeHelmetTextureName(bike);
    if (NetConnection.socket >= 0) {
        const NetRiderDescription& rider = NetConnection.riders[slot];
        gear = rider.ridingGear;
        graphics = rider.bikeGraphics;
        wheels = rider.wheels;
        helmet = rider.helmet;
    }
    DataFilePrintf(file, "%s|%s|%s|%s|%s\n%s\n", Text(BikeModelName(bike)), Text(gear), Text(graphics),
                   Text(wheels), Text(helmet), Text(BikeNumber(bike)));
}

}  // namespace

void DemoRecordOpen()
{
    if (DemoState.recording) {
        DataFileClose(DemoState.recording);
        DemoState.recording = nullptr;
    }
    std::string name = DemoRecordingName();
    DataFile* file = DataFileOpen(name.c_str(), "wb");
    if (!file)
        return;
    DemoState.recording = file;
    DemoState.recordedCount = 0;
    // The list is fixed here for the whole file: playback and seeking count on the header's number
    // of frames per tick.
    for (int slot = 0; slot < RaceSlotCount; slot++)
        if (DemoRecordsSlot(slot))
            DemoState.recordedSlots[DemoState.recordedCount++] = slot;
    // Playback scans the 05 as the number 5, the version whose frames are BikeStateBytes long, so
    // digits and frame size must change together.
    DataFilePrintf(file, "ZQ05 %d %d %d %d\n", DemoState.recordedCount, RaceLength.timeLimitTicks,
                   RaceLength.extraLaps, RaceClock.startTick);
    DataFilePrintf(file, "%s\n", Text(TrackName.folder));
    for (int i = 0; i < DemoState.recordedCount; i++)
        WriteRiderLines(file, DemoState.recordedSlots[i]);
}

void DemoRecordClose()
{
    if (DemoState.recording) {
        DataFileClose(DemoState.recording);
        // The rename goes by file name, so it waits until the file is closed.
        DemoPendingNameApply();
    }
    DemoState.recording = nullptr;
}

void DemoRecordTick()
{
    if (!DemoState.recording)
        return;
    if (NetConnection.socket >= 0) {
        DemoRecordFrame();
        return;
    }
    uint8_t frame[BikeStateBytes];
    for (int i = 0; i < DemoState.recordedCount; i++) {
        // A rider whose bike is gone still gets a frame, all zeros; leaving it out would shift the
        // later frames and break the offsets DemoSeek computes.
        const Bike* bike = RaceSlots[DemoState.recordedSlots[i]].bike;
        if (bike)
            BikeStatePack(bike, frame);
        else
            memset(frame, 0, sizeof frame);
        DataFileWrite(DemoState.recording, frame, BikeStateBytes);
    }
    DataFileFlush(DemoState.recording);
}

void DemoRecordFrame()
{
    if (!DemoState.recording)
        return;
    // The history is read RiderHistoryDelay ticks back; until the race is that old, nothing is
    // written.
    int32_t T = RaceClock.tick - RiderHistoryDelay;
    if (T < 0)
        return;
    uint8_t frame[BikeStateBytes];
    for (int i = 0; i < DemoState.recordedCount; i++) {
        int slot = DemoState.recordedSlots[i];
        RiderHistoryStateAt(slot, frame, T);
        // After a second without an update, another rider's state is zeroed except for the bytes
        // from BikeStateFrameTurnAt up to BikeStateRpmAt, which stay as the history gave them.
        if (slot != NetConnection.ownSlot && (double)RiderHistoryUpdateAge(slot) * TickSeconds >= 1.0) {
            memset(frame + BikeStateFrameAt, 0, BikeStateFrameTurnAt - BikeStateFrameAt);
            memset(frame + BikeStateRpmAt, 0, BikeStateBytes - BikeStateRpmAt);
        }
        DataFileWrite(DemoState.recording, frame, BikeStateBytes);
    }
    DataFileFlush(DemoState.recording);
}
