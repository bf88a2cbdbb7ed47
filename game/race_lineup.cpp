// Filling the field at race start: the race length, the start places, the
// viewed slot and the robot for each lineup value.
#include "game/race_lineup.h"

#include "game/race_outcome.h"
#include "game/race_state.h"
#include "track/timing_gates.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// Sets up the values a race starts from: its length, where each bike stands, which slots are taken
// and viewed, and which robot fills a place. The functions share no state of their own;
// RaceLengthSet writes the global length and clock, while the lineup and robot order belong to the
// caller and are changed in place.
void RaceLengthSet(int32_t timeLimitTicks, int32_t extraLaps)
{
    RaceLength.timeLimitTicks = timeLimitTicks;
    RaceLength.extraLaps = extraLaps;
    if (timeLimitTicks == 0) {
        // Rounded up: 5 laps give a halfway lap of 3.
        RaceClock.halfwayLap = (extraLaps + 1) / 2;
        RaceClock.laps = extraLaps;
    } else {
        RaceClock.halfwayLap = RaceLapsUndecided;
        RaceClock.laps = RaceLapsUndecided;
    }
}

int RaceLengthAcceptable(int32_t timeLimitTicks, int32_t extraLaps)
{
    return timeLimitTicks >= 0 && timeLimitTicks <= RaceTimeLimitTicksMax && extraLaps >= 0 &&
           extraLaps <= RaceExtraLapsMax;
}

RaceStartPose RaceStartPlace(int place, float extent)
{
    int count = StartingGate.count;
    if (count <= 0)
        return {5.0f * (float)place + extent / 2.0f, extent / 2.0f, 0.0f};
    const StartPlace& gate = StartingGate.places[place % count];
    float heading = gate.heading;
    // Whole rows behind the gate plus 0.625 ft. With 10 places, place 23 uses gate 3 in row 2 and
    // stands 20.625 ft back.
    float behind = (float)(place / count) + 0.0625f;
    return {gate.position[0] + 10.0f * behind * std::sin(heading),
            gate.position[2] + 10.0f * behind * std::cos(heading), heading};
}

void RaceLineupResolve(int32_t lineup[RaceSlotCount], int recordedRiders, int* viewedSlot)
{
    int first = 0;
    while (first < RaceSlotCount && lineup[first] == LineupEmpty)
        ++first;
    // With recorded riders an empty lineup is left empty and slot 0 is viewed.
    if (recordedRiders == 0) {
        if (first == RaceSlotCount)
            lineup[0] = LineupRobot;
        else
            *viewedSlot = first;
    } else {
        *viewedSlot = first == RaceSlotCount ? 0 : first;
    }
    // A Human overrides the view chosen above: for Robot, Human, Empty, Human slot 1 is viewed and
    // slot 3 is emptied.
    int human = -1;
    for (int slot = 0; slot < RaceSlotCount; ++slot) {
        if (lineup[slot] != LineupHuman)
            continue;
        if (human < 0) {
            human = slot;
            *viewedSlot = slot;
        } else {
            lineup[slot] = LineupEmpty;
        }
    }
}

namespace {

// Swaps the matching entry nearest the end, after k, into place k.
template <typename Match>
void RobotBringForward(int32_t order[RobotRosterCount], int k, Match match)
{
    // Entries before k are already given out and stay put. Swapping keeps order free of repeats,
    // and without a match nothing moves.
    for (int j = RobotRosterCount - 1; j > k; --j) {
        if (match(RobotRoster[order[j]])) {
            int32_t kept = order[k];
            order[k] = order[j];
            order[j] = kept;
            return;
        }
    }
}

} // namespace

// Call with k rising from 0 on the same order. A wish that no remaining entry meets still gets
// order[k], and a plain Robot takes it as it stands.
int32_t RaceRobotPick(int32_t order[RobotRosterCount], int k, int32_t value)
{
    if (k < 0 || k >= RobotRosterCount)
        return -1;
    if (value == LineupRobotTwoStroke || value == LineupRobotFourStroke) {
        const char* stroke = value == LineupRobotTwoStroke ? "125" : "250";
        RobotBringForward(order, k, [stroke](const RobotRider& rider) {
            return std::strstr(rider.model, stroke) != nullptr;
        });
    } else if (value >= LineupRobotNumbered) {
        char number[16];
        // Compared as text: 1007 looks for the rider number "7".
        std::snprintf(number, sizeof number, "%d", value - LineupRobotNumbered);
        RobotBringForward(order, k, [&number](const RobotRider& rider) {
            return std::strcmp(rider.number, number) == 0;
        });
    }
    return order[k];
}
