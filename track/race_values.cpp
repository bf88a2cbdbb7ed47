// The race clock, the rider slots and the standings.
#include "track/race_values.h"

RaceClockState RaceClock;
RaceSlot RaceSlots[RaceSlotCount];
StandingsState Standings;
