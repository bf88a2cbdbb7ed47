// The rules race start fills the field by: the race length, the start
// places, the viewed slot and the robot for a lineup value.
#pragma once

#include "game/robot_roster.h"
#include "track/race_values.h"

#include <cstdint>

// RaceLength from the arguments; without a time limit the clock's laps
// and halfwayLap follow from extraLaps, with one they wait undecided.
void RaceLengthSet(int32_t timeLimitTicks, int32_t extraLaps);

// The longest race the tick and lap arithmetic holds: a day of ticks, a
// thousand laps. Demos and the network bring race lengths from outside.
constexpr int32_t RaceTimeLimitTicksMax = TicksPerSecond * 60 * 60 * 24;
constexpr int32_t RaceExtraLapsMax = 1000;
// 1 when both lie in 0 .. their maximum.
int RaceLengthAcceptable(int32_t timeLimitTicks, int32_t extraLaps);

// The offline start of place p: n start places in rows 10 ft apart behind
// them, or without places 5 ft apart from the middle of a terrain of
// extent feet.
struct RaceStartPose {
    float x;
    float z;
    float heading;
};
RaceStartPose RaceStartPlace(int place, float extent);

// Settles the working lineup before the bikes: an empty lineup gets one
// robot in slot 0 (without recorded riders), only the first Human stays,
// and the viewed slot becomes the Human's or the first taken one.
void RaceLineupResolve(int32_t lineup[RaceSlotCount], int recordedRiders, int* viewedSlot);

// The robot the k-th robot place gets for lineup value (Robot, a stroke, or
// a rider number + 1000): the roster entry, after order was rearranged as
// the value asks. -1 once all 80 are used.
int32_t RaceRobotPick(int32_t order[RobotRosterCount], int k, int32_t value);
