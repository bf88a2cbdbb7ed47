// The running order of a race, the length of a timed race, and the final
// classification with its cut penalties, written to "results.txt".
#pragma once

#include <cstdint>

struct Bike;

// Called whenever the order may have changed; does nothing once the
// results are final.
void UpdateRaceResults();
// HeapSort's order of StandingsRow: more gates, then the earlier last
// gate, then the lower slot.
int CompareClassification(const void* a, const void* b);
// The mean ticks the riders of the standings needed from crossing from
// (-1: the race's tick 0) to crossing to; 7680 when nobody has the stretch.
// The bike is not used.
int32_t MeanSegmentTime(const Bike* bike, int from, int to);
// Ticks added for gates the bike skipped: wherever it reached a gate after
// missed ones faster than the mean plus one second, the shortfall.
int32_t RaceCutPenalty(const Bike* bike);
// The bike's best lap, never lap 1, the earlier of equal ones; 0 for none.
int RaceBestLap(const Bike* bike);
// The lap number of a gate count on the loaded track.
int RaceLapOf(int gates);

// The results file of FinalStandings into a data name or path, whole or
// nothing. 1 when it was written.
int RaceResultsWrite(const char* nameOrPath);
