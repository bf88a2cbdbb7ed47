// The time trial at each lap change: the laps noted, the best lap offered
// and copied, and the ghosts of it made for the next lap.
#include "game/time_trial.h"

#include "bike/bike.h"
#include "bike/bike_laps.h"
#include "common/data_file.h"
#include "common/data_file_bounded.h"
#include "common/load_budget.h"
#include "game/demo.h"
#include "game/engine_sound.h"
#include "game/race_results.h"
#include "game/race_state.h"
#include "robots/rider_gate.h"
#include "settings/bike_names.h"
#include "track/timing_gates.h"

#include <algorithm>
#include <string>

namespace {

// Compares each bike's current lap with the one noted earlier in the tick and acts on a change. A
// ghost's new lap only offers its time as the best. The rider's new lap closes both demos, frees
// the ghosts, may copy the recording over the ghost file, then reopens the demos and builds new
// ghosts from DemoState.
constexpr int CopyBlockBytes = 1024;

int LapOfSlot(int slot)
{
    Bike* bike = RaceSlots[slot].bike;
    return bike ? BikeCurrentLap(bike) : -1;
}

void GhostsCreate(int gates)
{
    // Slot 0 is the rider's, so rider k of the demo goes to slot k + 1 and one slot fewer is on
    // offer.
    int count = std::min(DemoState.riderCount, RaceSlotCount - 1);
    LoadBudgetOwnerScope riders(LoadOwnerRiders);
    for (int k = 0; k < count; ++k) {
        const DemoRider& rider = DemoState.riders[k];
        const char* model = BikeLegacyName(rider.model ? rider.model : "");
        Bike* bike = BikeCreate(model, k + 1, rider.number, rider.ridingGear, rider.helmet, rider.bikeGraphics,
                                rider.wheelGraphics);
        if (!bike)
            continue;
        RaceSlots[k + 1] = {bike, SlotRemote};
        EngineSoundSlotLoad(k + 1);
        BikeDisable(bike);
        BikeSetGateCount(bike, gates);
    }
}

}  // namespace

TimeTrialNotedLaps TimeTrialNoteLaps() { return {LapOfSlot(0), LapOfSlot(1)}; }

// With F = 3 and L = 4 the lap is tick 6 minus tick 2, and a negative tick at any gate from 2 to 6
// gives 0.
int TimeTrialLapTicks(const Bike* bike)
{
    int f = TimingGates.firstLapCount, l = TimingGates.normalLapCount;
    if (f < 1 || l < 1)
        return 0;
    for (int i = f - 1; i <= f + l - 1; ++i)
        if (BikeGateTick(bike, i) < 0)
            return 0;
    return BikeGateTick(bike, f + l - 1) - BikeGateTick(bike, f - 1);
}

void TimeTrialOfferBest(int ticks)
{
    // Only a shorter lap takes the best.
    if (ticks > 0 && (TimeTrial.bestLap == 0 || TimeTrial.bestLap > ticks))
        TimeTrial.bestLap = ticks;
}

int TimeTrialCopyLap(const char* lapName, const char* ghostName)
{
    DataFileHolder lap(DataFileOpenBounded(lapName, DemoLapFileBytesMax));
    if (!lap)
        return 0;
    // Created only once the lap file is open, so a missing lap leaves the ghost file alone.
    DataFile* ghost = DataFileCreateReplacing(ghostName);
    if (!ghost)
        return 0;
    char block[CopyBlockBytes];
    for (;;) {
        int n = DataFileRead(lap.get(), block, CopyBlockBytes);
        if (n <= 0)
            break;
        if (DataFileWrite(ghost, block, n) != n) {
            DataFileAbandon(ghost);
            return 0;
        }
    }
    return DataFileCommit(ghost);
}

void TimeTrialLapChange(const TimeTrialNotedLaps& noted)
{
    // The ghost's ticks must be read here, before the rider's lap change frees its slot.
    if (Bike* ghost = RaceSlots[1].bike; ghost && BikeCurrentLap(ghost) != noted.ghost)
        TimeTrialOfferBest(TimeTrialLapTicks(ghost));
    Bike* rider = RaceSlots[0].bike;
    if (!rider || BikeCurrentLap(rider) == noted.rider)
        return;
    // Both counts are taken before the slots are freed; -1 for no ghost is below any count the
    // rider can have.
    int own = BikeGateCount(rider);
    int ghostGates = RaceSlots[1].bike ? BikeGateCount(RaceSlots[1].bike) : -1;
    // Closed before the copy, which reads the recording and replaces the file being played.
    DemoPlaybackClose();
    DemoRecordClose();
    for (int slot = 1; slot < RaceSlotCount; ++slot)
        RaceSlotFree(slot);
    if (TimingGates.checkpointCount <= 0)
        return;
    std::string ghostName = DemoPlaybackName(), lapName = DemoRecordingName();
    // As playback would open it: a ghost past the bound counts as none.
    int ghostExists = DataFileHolder(DataFileOpenBounded(ghostName.c_str(), DemoLapFileBytesMax)) != nullptr;
    int ticks = TimeTrialLapTicks(rider);
    TimeTrial.lastLap = ticks;
    TimeTrialOfferBest(ticks);
    // More gates than the ghost at the line means the rider got there first: 7 against 6 copies
    // the lap, 7 against 7 keeps the old ghost. With no usable ghost file the lap is copied even
    // when untimed.
    if (!ghostExists || (own > ghostGates && ticks > 0))
        TimeTrialCopyLap(lapName.c_str(), ghostName.c_str());
    // Opened after the copy so that a new fastest lap is the one replayed, and before
    // GhostsCreate, which reads the demo's riders.
    DemoPlaybackOpen();
    DemoRecordOpen();
    // Rider and ghosts start level, one crossing short of the first lap's count: F = 3 gives 2, F
    // = 0 is held at 0.
    int gates = std::max(TimingGates.firstLapCount - 1, 0);
    GhostsCreate(gates);
    BikeSetGateCount(rider, gates);
    // The lap line just crossed opens the new lap at once.
    // The gate's own update, then the new lap's.
    if (RiderGateUpdate(rider))
        UpdateRaceResults();
    UpdateRaceResults();
}
