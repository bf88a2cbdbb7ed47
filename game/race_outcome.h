// The race's length as race start sets it, and the final classification.
// RaceClock (track/race_values.h) holds the rest of the race clock: its
// startTick is the gate drop, laps the lap-line crossings that finish the
// leader (RaceLapsUndecided until a timed race has run out) and halfwayLap.
#pragma once

#include "track/race_values.h"

#include <cstdint>

// A timed race's halfwayLap and laps before UpdateRaceResults decides them.
constexpr int32_t RaceLapsUndecided = 1000000;

struct RaceLengthState {
    int32_t timeLimitTicks;  // 0: no time limit
    int32_t extraLaps;       // laps after the time runs out; without a limit the race's laps
};
extern RaceLengthState RaceLength;

// Built once every rider is done, with the cut penalties applied; then
// ResultsFinal is 1 until the next race start clears it.
extern StandingsState FinalStandings;
extern int ResultsFinal;
