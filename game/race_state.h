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
