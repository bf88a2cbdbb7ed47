// The race clock, the rider slots and the standings; the view's mode and
// slot and the force-reload flag, which the console reads and sets.
#include "game/race_state.h"
#include "track/race_values.h"

RaceClockState RaceClock;
RaceSlot RaceSlots[RaceSlotCount];
StandingsState Standings;
int ViewMode;
int ViewedSlot;
int TrackForceReload;
