// Race start: a lineup turned into a running race on the chosen track,
// one bike per taken start place, the clock set and the standings built.
#pragma once

#include <cstdint>

struct Bike;

// The robot skills of the "Robot Skill" choice.
enum RaceSkill : int { RaceNovice = 0, RaceAmateur = 1, RaceExpert = 2 };

// lineup: 160 Lineup values, or null for a time trial (then a local rider
// alone, the clock 300 s on). laps is the race's extraLaps. A track that
// does not load ends it early with every slot empty and no track, and so
// does a close request (common/close_request.h) met between its stages;
// one there already at the start leaves the race as it stands.
void RaceStart(const int32_t* lineup, int playDemo, int recordDemo, int32_t timeLimitTicks, int32_t laps,
               int skill);

// Stands the bike at (x, z) turned by heading about y, from the height of
// the grid sample under it up in 0.25 ft steps until nothing touches the
// ground, at most to 20 ft over the terrain's highest sample. 1 when it
// came free.
int RaceBikePlace(Bike* bike, float x, float z, float heading);

// A track named by a demo header or a server becomes a path that files are
// written to: the track list's own folder text when the name is one of the
// list's folders, else null.
const char* RaceTrackAccept(const char* name);
