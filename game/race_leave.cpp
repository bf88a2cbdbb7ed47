// Race leave: the other riders removed and the slot-0 bike stood just
// before the lap line for free practice.
#include "game/race_leave.h"

#include "bike/bike.h"
#include "bike/bike_laps.h"
#include "bike/physics_world.h"
#include "game/demo.h"
#include "game/race_results.h"
#include "game/race_start.h"
#include "game/race_state.h"
#include "track/timing_gates.h"

#include <cmath>

namespace {

// The crossing two before the first lap line (0 when the first lap has
// fewer), and the checkpoint of its lap-list entry; -1 without one.
int LeaveCheckpoint(int* crossing)
{
    int first = TimingGates.firstLapCount, normal = TimingGates.normalLapCount;
    if (TimingGates.checkpointCount <= 0 || !TimingGates.lapList || first < 0 || normal < 0 || first + normal <= 0)
        return -1;
    int g = first - 2 > 0 ? first - 2 : 0;
    int entry = g < first ? g : first + (g - first) % normal;
    int checkpoint = TimingGates.lapList[entry];
    if (checkpoint >= LapNoSection)
        checkpoint -= LapNoSection;
    if (checkpoint < 0 || checkpoint >= TimingGates.checkpointCount)
        return -1;
    *crossing = g;
    return checkpoint;
}

} // namespace

void RaceLeave()
{
    DemoPlaybackClose();
    DemoRecordClose();
    for (int slot = 1; slot < RaceSlotCount; ++slot)
        RaceSlotFree(slot);
    Bike* bike = RaceSlots[0].bike;
    int crossing = 0;
    int checkpoint = LeaveCheckpoint(&crossing);
    if (!bike || checkpoint < 0)
        return;
    const Checkpoint& gate = TimingGates.checkpoints[checkpoint];
    float heading = std::atan2(-gate.direction[0], -gate.direction[2]);
    RaceBikePlace(bike, gate.point[0], gate.point[2], heading);
    dJointGroupEmpty(ContactGroup);
    BikeSetGateCount(bike, crossing);
    TimeTrial.lastLap = 0;
    UpdateRaceResults();
}
