// The race state start-up resets beside the slots and standings
// (track/race_values.h): the lineup handed to race start, and which rider
// the camera follows.
#pragma once

#include "track/race_values.h"

#include <cstdint>

// One value per start place.
enum LineupValue : int32_t {
    LineupEmpty = 0,
    LineupHuman = 1,
    LineupRobot = 2,
    LineupRobotTwoStroke = 3,
    LineupRobotFourStroke = 4,
    LineupNetwork = 5,
    LineupRobotNumbered = 1000,  // + the robot's rider number
};
extern int32_t Lineup[RaceSlotCount];

// 0 rider, 2 editor, 3 chase, 4 free or keyframe, 5 title.
extern int ViewMode;
extern int ViewedSlot;

// Every slot empty (controller 1), the standings empty, the lineup empty
// but for one robot when no demo was named.
void RaceStateReset(int demoNamed);

// The slot's bike destroyed and the slot empty (controller 1).
void RaceSlotFree(int slot);
// Every slot freed and the standings emptied, inside the log lines race
// start and shutdown frame it with.
void RaceSlotsFreeAll();

// Set by the "forcereload" console command: the next race start loads its
// track again even when it is the loaded one.
extern int TrackForceReload;

// The race stands still; the tick loop's pause key toggles it, the frame
// and the free camera read it.
extern int Paused;

// Online the local rider is held where race start stood him while he
// moves before the gate drop: his frame position then, and the ticks he is
// still held for (0 none).
extern float StartSpot[3];
extern int32_t FalseStartPenalty;

// Set while a time trial runs (race start without a lineup); laps in
// ticks, 0 for none yet.
struct TimeTrialState {
    int32_t active;
    int32_t bestLap;
    int32_t lastLap;
};
extern TimeTrialState TimeTrial;
