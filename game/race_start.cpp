// Race start: the track loaded, a bike placed on each taken start place,
// the clock and the standings set.
#include "game/race_start.h"

#include "bike/bike.h"
#include "bike/bike_collide.h"
#include "bike/bike_setup.h"
#include "bike/net_connection.h"
#include "bike/physics_world.h"
#include "bike/roost.h"
#include "common/close_request.h"
#include "common/console.h"
#include "common/load_budget.h"
#include "common/memory.h"
#include "game/camera.h"
#include "game/demo.h"
#include "game/engine_sound.h"
#include "game/points_series.h"
#include "game/race_leave.h"
#include "game/race_lineup.h"
#include "game/race_outcome.h"
#include "game/race_results.h"
#include "game/race_state.h"
#include "game/robot_roster.h"
#include "game/run_options.h"
#include "game/track_list.h"
#include "media/model.h"
#include "media/texture.h"
#include "platform/vosk_base.h"
#include "robots/auto_pilot_personality.h"
#include "robots/line_memory.h"
#include "settings/bike_names.h"
#include "settings/settings_store.h"
#include "settings/skin_catalogue.h"
#include "terrain/terrain.h"
#include "terrain/terrain_values.h"
#include "track/progress_screen.h"
#include "track/timing_gates.h"
#include "track/track_load.h"
#include "ui/setup_config.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t ReadyTicks = 640;            // 5 s: the pre-start sequence
constexpr int32_t TimeTrialStartTick = 38400;  // 300 s: the gate long down
constexpr float PlaceLiftStep = 0.25f;
// Nothing on a track stands this far over its highest ground.
constexpr float PlaceLiftHeadroom = 20.0f;
// 256 feet of lifting; beyond it the bike stands at the top.
constexpr int PlaceLiftStepsMax = 1024;

// Who rides a slot, before the bike exists.
struct SlotRider {
    int32_t controller;
    const char* number;
    const char* model;
    const char* gear;
    const char* helmet;
    const char* graphics;
    const char* wheels;
    int roster;  // the robot's roster entry, -1 for none
};

const char* SkinPath(const SkinList& list, const MenuChoice& choice)
{
    if (choice.index < 0 || (size_t)choice.index >= list.paths.size())
        return nullptr;
    return list.paths[(size_t)choice.index];
}

// The local rider offline, as the bike setup and the skin choices have him.
SlotRider LocalRider()
{
    const BikeSetupRecords& setup = SettingsStore.setup;
    int model = std::clamp(setup.bike.index, 0, BikeModelCount - 1);
    return {SlotLocal,
            setup.number.buffer ? setup.number.buffer : "",
            BikeModelOptions[model],
            SkinPath(SkinCatalogue.ridingGear, setup.riderTexture),
            SkinPath(SkinCatalogue.helmet, setup.headTexture),
            SkinPath(SkinCatalogue.bikeGraphics, setup.bikeTexture),
            SkinPath(SkinCatalogue.wheels, setup.wheelTexture),
            -1};
}

// Recorded rider m of the demo header, replayed. A header without a model
// gets the fallback model rather than no bike, which would hand its frames
// to the next rider.
SlotRider RecordedRider(int m)
{
    const DemoRider& rider = DemoState.riders[m];
    return {SlotRemote,       rider.number,        rider.model ? rider.model : "", rider.ridingGear, rider.helmet,
            rider.bikeGraphics, rider.wheelGraphics, -1};
}

// A rider as the server described the slot; a slot never described still
// gets a bike (the fallback model), as the server counts it in the race.
SlotRider ServerRider(int slot, int32_t controller)
{
    const NetRiderDescription& rider = NetConnection.riders[slot];
    return {controller, rider.number, rider.model ? rider.model : "", rider.ridingGear, rider.helmet,
            rider.bikeGraphics, rider.wheels, -1};
}

// Step 19.2: the rider of lineup value v; controller remote and no model
// for a slot that stays empty. An empty place takes the next recorded
// rider of a demo played back (recorded counts them). A numbered robot
// keeps the number asked for. Online the local rider and the server's
// riders are as the server describes them.
SlotRider RiderOf(int slot, int32_t value, bool online, int32_t order[RobotRosterCount], int robots, int* recorded,
                  char number[16])
{
    SlotRider none = {SlotRemote, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, -1};
    if (value == LineupHuman)
        return online ? ServerRider(slot, SlotLocal) : LocalRider();
    if (value == LineupEmpty && *recorded < DemoState.riderCount)
        return RecordedRider((*recorded)++);
    if (value == LineupNetwork)
        return online ? ServerRider(slot, SlotRemote) : none;
    if (value < LineupRobot)
        return none;
    int entry = RaceRobotPick(order, robots, value);
    if (entry < 0)
        return none;
    const RobotRider& robot = RobotRoster[entry];
    const char* shown = robot.number;
    if (value >= LineupRobotNumbered) {
        snprintf(number, 16, "%d", value - LineupRobotNumbered);
        shown = number;
    }
    return {SlotRobot, shown, robot.model, robot.gear, robot.helmet, robot.graphics, robot.wheels, entry};
}

// Step 19.1 online: the local rider at his race place (warm-up at the
// first), the server's riders in a row along the terrain's edge.
RaceStartPose OnlinePlace(int slot, int32_t value, float extent)
{
    if (value != LineupHuman)
        return {25.0f * (float)slot + 25.0f, 25.0f, 0.0f};
    int place = NetConnection.ownRacePlace;
    return RaceStartPlace(place < NetWarmUpPlace ? place : 0, extent);
}

// Step 19 for one slot; 1 when a robot used up its roster entry.
int SlotFill(int slot, int32_t value, bool online, int32_t order[RobotRosterCount], int robots, int* recorded)
{
    const Terrain* terrain = ActiveTerrain;
    LoadBudgetOwnerScope riders(LoadOwnerRiders);
    RaceStartPose pose = online ? OnlinePlace(slot, value, terrain->extent) : RaceStartPlace(slot, terrain->extent);
    char number[16];
    SlotRider rider = RiderOf(slot, value, online, order, robots, recorded, number);
    if (!rider.model)
        return 0;
    Bike* bike = BikeCreate(BikeLegacyName(rider.model), slot, rider.number, rider.gear, rider.helmet,
                            rider.graphics, rider.wheels);
    if (!bike)
        return 0;
    RaceSlots[slot] = {bike, rider.controller};
    EngineSoundSlotLoad(slot);
    RaceBikePlace(bike, pose.x, pose.z, pose.heading);
    if (rider.controller == SlotLocal) {
        const dReal* frame = dBodyGetPosition(bike->bodies[FrameBody]);
        for (int k = 0; k < 3; ++k)
            StartSpot[k] = (float)frame[k];
        FalseStartPenalty = 0;
    }
    if (rider.controller == SlotRemote)
        BikeDisable(bike);
    else
        BikeEnable(bike);
    if (rider.controller != SlotRobot)
        return 0;
    AutoPilotSetPersonality(bike, RunOptions.practice ? "tester" : RobotRoster[rider.roster].personality);
    return 1;
}

// Step 12: the wanted track loaded unless it already is. Online a track
// changed since loading is loaded again: the server races on its files.
// 0 when it fails.
int TrackEnsure(const char* wanted, bool online)
{
    int loaded = TrackName.folder != nullptr;
    bool changed = online && ActiveTerrain && ActiveTerrain->modified;
    if (loaded && !TrackForceReload && !changed && strcmp(TrackName.folder, wanted) == 0)
        return 1;
    TrackForceReload = 0;
    if (loaded)
        TrackFree();
    TextureTable.generation++;
    ModelCache.generation++;
    TextureTable.byteCounter = 0;
    char* folder = MustStrdup(wanted);
    free(TrackName.folder);
    free(TrackName.display);
    TrackName = {folder, nullptr};
    LoadBudgetOwnerScope track(LoadOwnerTrack);
    if (!TrackLoad())
        return 0;
    RoostPoolTakeBillboards(TrackRoostFirstBillboard);
    return 1;
}

// Step 11 offline: the "Track" choice's entry of the track list.
const char* TrackChosen()
{
    int index = SettingsStore.trackChoice.index;
    if (index < 0 || index >= TrackList.count)
        return nullptr;
    return TrackList.folders[index];
}

// The sample index of a place on one axis; a place off the field (or not
// a number) takes the nearest edge.
int PlaceSample(float cells, float last)
{
    if (!(cells > 0))
        return 0;
    return (int)std::min(cells, last);
}

// A close request met between the stages once the old race is gone: the
// start ends as one whose track did not load, and the frame loop takes
// the request.
bool Stopped()
{
    if (!CloseRequested())
        return false;
    VoskLog("Race start stopped by a close request\n");
    RaceSlotsFreeAll();
    TrackUnload();
    return true;
}

} // namespace

int RaceBikePlace(Bike* bike, float x, float z, float heading)
{
    const Terrain* terrain = ActiveTerrain;
    float last = (float)(terrain->samplesPerSide - 1);
    int ix = PlaceSample(x / terrain->spacing, last);
    int iz = PlaceSample(z / terrain->spacing, last);
    float ground = terrain->heights[(size_t)iz * (size_t)terrain->samplesPerSide + (size_t)ix];
    float top = terrain->maxHeight + PlaceLiftHeadroom;
    // Each height from the ground and the step count, so a step too small
    // for the float at that height still lifts; a bike that stays stuck (a
    // shape wider than any lift, damaged ground) stands at the top.
    for (int step = 0; step <= PlaceLiftStepsMax; step++) {
        float y = std::min(ground + (float)step * PlaceLiftStep, top);
        if (step == PlaceLiftStepsMax)
            y = top;
        BikeResetPose(bike);
        BikeRotate(bike, 0, 1, 0, heading);
        BikeTranslate(bike, x, y, z);
        if (!BikeTerrainContacts(bike))
            return 1;
        if (y >= top)
            return 0;
    }
    return 0;
}

const char* RaceTrackAccept(const char* name)
{
    if (!name)
        return nullptr;
    for (int i = 0; i < TrackList.count; ++i)
        if (strcmp(TrackList.folders[i], name) == 0)
            return TrackList.folders[i];
    return nullptr;
}

void RaceStart(const int32_t* lineup, int playDemo, int recordDemo, int32_t timeLimitTicks, int32_t laps, int skill)
{
    // Asked before anything changed, the race as it stands is shut down.
    if (CloseRequested())
        return;
    SeriesRecordEvent();
    ProgressScreenShow("Resetting...");
    int32_t order[RobotRosterCount];
    RobotOrderShuffle((uint32_t)RaceClock.tick, order);
    ProgressScreenShow("Remembering lines...");
    if (TrackName.folder) {
        LineMemorySave(RunOptions.learn);
        LineMemoryClear();
    }
    DemoPlaybackClose();
    DemoRecordClose();
    ProgressScreenShow("Cleaning up...");
    RaceSlotsFreeAll();
    if (Stopped())
        return;

    RaceClock.tick = 0;
    RaceLength = {timeLimitTicks, laps};
    RaceClock.startSequenceTick = ReadyTicks;
    // Drawn online too: the draws after it stay where they were.
    RaceClock.startTick = RobotDropTickDraw();
    bool online = lineup != nullptr && lineup == NetConnection.lineup;
    if (online)
        RaceClock.startTick = (int32_t)NetConnection.dropTick;
    TimeTrial.active = lineup == nullptr;

    // A demo played back names its own track, and its header the race's
    // length and gate drop; the server names its track for the online
    // lineup. Both pass RaceTrackAccept.
    const char* wanted = playDemo && DemoPlaybackOpen() ? RaceTrackAccept(DemoState.trackName)
                         : online                   ? RaceTrackAccept(NetConnection.trackName)
                                                    : TrackChosen();
    if (!wanted || !TrackEnsure(wanted, online) || Stopped())
        return;
    // Heights the server's race relies on stay as loaded.
    if (online)
        ActiveTerrain->locked = 1;

    int32_t working[RaceSlotCount] = {};
    if (lineup) {
        std::copy(lineup, lineup + RaceSlotCount, working);
    } else {
        TimeTrial.bestLap = TimeTrial.lastLap = 0;
        working[0] = LineupHuman;
        RaceClock.tick = TimeTrialStartTick;
    }
    RaceLineupResolve(working, DemoState.riderCount, &ViewedSlot);
    LineMemoryLoad(skill);
    ProgressScreenShow("Analyzing lines...");
    LineMemoryPrune();
    LineAnalyzeAll();
    if (Stopped())
        return;
    ProgressScreenShow("Loading bikes...");

    int robots = 0, recorded = 0;
    for (int slot = 0; slot < RaceSlotCount; ++slot) {
        robots += SlotFill(slot, working[slot], online, order, robots, &recorded);
        if (RaceSlots[slot].bike && Stopped())
            return;
    }
    if (recordDemo)
        DemoRecordOpen();
    RoostPoolReset();
    LineMemoryResetPicks();
    ConsolePrintf("%d MB texture memory used\n", (int)(TextureTable.byteCounter >> 20));
    TexturesPurge();
    ModelPurge();

    RaceLengthSet(RaceLength.timeLimitTicks, RaceLength.extraLaps);
    for (int place = 0; place < StartingGate.count; ++place)
        StartingGate.places[place].slat = 1.0f;
    if (TimeTrial.active)
        RaceLeave();
    // Frame set 0 belongs to tick 0.
    DemoRecordTick();
    DemoPlaybackTick();

    ResultsFinal = 0;
    UpdateRaceResults();
    if (!RaceSlots[ViewedSlot].bike && Standings.count > 0)
        ViewedSlot = Standings.rows[0].slot;
    dJointGroupEmpty(ContactGroup);
    Bike* viewed = RaceSlots[ViewedSlot].bike;
    if (viewed && RaceSlots[ViewedSlot].controller == SlotLocal)
        BikeApplySetup(viewed);
    if (viewed)
        FreeCameraOver(viewed);
}
