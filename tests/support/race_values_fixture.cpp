// The race's clock, slots and standings, as the tests see them; each test
// sets what it needs.
#include "track/race_values.h"

RaceClockState RaceClock;
RaceSlot RaceSlots[RaceSlotCount];
StandingsState Standings;
