// The race length and final classification records.
#include "game/race_outcome.h"

RaceLengthState RaceLength;
StandingsState FinalStandings;
int ResultsFinal;
