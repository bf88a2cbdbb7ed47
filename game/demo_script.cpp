// The scripted rider and the scripted race for the shipped demo.
#include "game/demo_script.h"

#include "bike/bike.h"
#include "bike/bike_setup.h"
#include "game/demo.h"
#include "game/race_start.h"
#include "game/race_state.h"
#include "game/race_tick.h"
#include "track/timing_gates.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float ScriptThrottle = 0.5f;  // half open: fuller throws him on the first jumps
constexpr float ScriptSteerGain = 2.0f;  // steer per radian off the line to the checkpoint
constexpr float ScriptReachMinimum = 8.0f;  // ft: a checkpoint counts as reached this near

// The checkpoint of lap-list entry i counted over the whole race; null
// without checkpoints.
const Checkpoint* EntryCheckpoint(int i)
{
    int first = TimingGates.firstLapCount, normal = TimingGates.normalLapCount;
    if (!TimingGates.checkpoints || !TimingGates.lapList || first + normal <= 0 || (i >= first && normal <= 0))
        return nullptr;
    int entry = i < first ? i : first + (i - first) % normal;
    int checkpoint = TimingGates.lapList[entry] % LapNoSection;
    if (checkpoint < 0 || checkpoint >= TimingGates.checkpointCount)
        return nullptr;
    return &TimingGates.checkpoints[checkpoint];
}

}  // namespace

void DemoScriptRide(DemoScriptRider* script, Bike* bike)
{
    BikeSetAutoShift(bike, 1);
    BikeSetClutch(bike, 1.0f);
    // Out of neutral once; the shift box then takes the gears.
    BikeShiftGear(bike, BikeGetGear(bike) == 0 ? 1 : 0);
    BikeSetThrottle(bike, RaceClock.tick > RaceClock.startTick ? ScriptThrottle : 0.0f);
    const Checkpoint* target = EntryCheckpoint(script->entry);
    if (!target)
        return;
    const dReal* position = dBodyGetPosition(bike->bodies[FrameBody]);
    float dx = target->point[0] - (float)position[0], dz = target->point[2] - (float)position[2];
    if (std::hypot(dx, dz) < std::max(target->radius, ScriptReachMinimum)) {
        script->entry++;
        return;
    }
    // The frame looks along its -z axis.
    const dReal* rotation = dBodyGetRotation(bike->bodies[FrameBody]);
    float fx = -(float)rotation[2], fz = -(float)rotation[10];
    float turn = std::atan2(fz * dx - fx * dz, fx * dx + fz * dz);  // negative: the checkpoint lies to the right
    BikeSetSteer(bike, std::clamp(-turn * ScriptSteerGain, -1.0f, 1.0f));
}

void DemoScriptLineup(int32_t lineup[RaceSlotCount], int robots)
{
    for (int slot = 0; slot < RaceSlotCount; slot++)
        lineup[slot] = slot == 0 ? LineupHuman : slot <= robots ? LineupRobot : LineupEmpty;
}

int DemoScriptRace(int robots, int32_t ticks)
{
    int32_t lineup[RaceSlotCount];
    DemoScriptLineup(lineup, robots);
    RaceClock.tick = 0;
    RaceStart(lineup, 0, 1, 0, 3, RaceNovice);
    if (!DemoState.recording || !RaceSlots[0].bike)
        return 0;
    DemoScriptRider script = {0};
    for (int32_t tick = 0; tick < ticks; tick++) {
        DemoScriptRide(&script, RaceSlots[0].bike);
        RaceTick();
    }
    DemoRecordClose();
    return 1;
}
