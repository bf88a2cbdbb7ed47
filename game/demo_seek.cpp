// Rewind and skip within a demo being played back.
#include "game/demo.h"

#include "bike/bike_laps.h"
#include "bike/dirt_values.h"
#include "common/data_file.h"
#include "game/race_outcome.h"
#include "game/race_results.h"
#include "game/race_tick.h"
#include "game/run_options.h"
#include "track/race_values.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

int PurePlayback()
{
    if (!DemoState.playback || DemoState.recording)
        return 0;
    for (const RaceSlot& slot : RaceSlots)
        if (slot.bike && slot.controller != SlotRemote)
            return 0;
    return 1;
}

// The race ticks themselves, as fast as they run, without roost.
void SkipExactly(int32_t target)
{
    int roost = RoostFrequency;
    RoostFrequency = 0;
    while (RaceClock.tick < target)
        RaceTick();
    RoostFrequency = roost;
}

// Crossings made after tick: gone, and the results no longer final.
void CrossingsUndo(int32_t tick)
{
    for (const RaceSlot& slot : RaceSlots) {
        if (!slot.bike)
            continue;
        for (int count = BikeGateCount(slot.bike); count > 0; count--) {
            int32_t crossed = BikeGateTick(slot.bike, count - 1);
            if (crossed >= 0 && crossed <= tick)
                break;
            BikeSetGateCount(slot.bike, count - 1);
            ResultsFinal = 0;
        }
    }
    UpdateRaceResults();
}

}  // namespace

void DemoSeek(float seconds)
{
    if (!PurePlayback())
        return;
    double target = (double)RaceClock.tick + (double)seconds * TicksPerSecond;
    if (RunOptions.accurateSkip && seconds > 0.0f) {
        SkipExactly((int32_t)std::min(std::trunc(target), (double)std::numeric_limits<int32_t>::max()));
        return;
    }
    double jump = std::trunc(target - 2.0);
    int64_t k = jump > 0.0 ? (int64_t)std::min(jump, (double)std::numeric_limits<int32_t>::max() - 2) : 0;
    int64_t offset = DemoState.firstFrameOffset + k * DemoState.riderCount * DemoFrameSize(DemoState.version);
    // An offset past what the stream can reach is a failed seek.
    if (offset > std::numeric_limits<int32_t>::max() || !DataFileSeek(DemoState.playback, (int32_t)offset))
        return;
    int32_t landing = (int32_t)(k + 2);
    if (RaceClock.tick > landing)
        CrossingsUndo(landing);
    RaceClock.tick = landing;
    DemoPlaybackTick();
    DemoPlaybackTick();
}
