// A bike's race progress: the timing gates it has crossed and the tick of
// each crossing, with the lap numbers, lap times and finish derived from
// them and the track's lap lists. Crossing i is numbered from 0; lap 1
// ends at crossing F - 1, lap n at crossing F + (n - 1) N - 1 (F, N the
// entry counts of the first-lap and normal-lap lists).
#pragma once

#include <cstdint>

struct Bike;

// Crossing indices a peer may name; beyond this the log is not grown.
constexpr int BikeGateLogMax = 65535;

int BikeGateCount(const Bike* bike);
// The tick of crossing i; -1 outside the log or for a crossing whose tick
// never came.
int32_t BikeGateTick(const Bike* bike, int i);
// Stores the tick of crossing i, growing the log with -1 entries; the
// gate count stays. An index below 0 or above BikeGateLogMax is ignored.
void BikeLogGateTime(Bike* bike, int i, int32_t tick);
// The gate count becomes n (at least 0), the log is cut to it and the
// down latch cleared; a lower count also un-finishes the bike.
void BikeSetGateCount(Bike* bike, int n);
// Laps completed.
int BikeCurrentLap(const Bike* bike);
// Crossings since the last lap line: 1 right after it.
int BikeGatesIntoLap(const Bike* bike);
// Seconds of lap n (n below 0: the last completed lap); 0 when the lap is
// not completed or a tick of it is missing.
float BikeLapTime(const Bike* bike, int n);
// 1 once the bike has crossed a lap line at or after the leader finished.
int BikeFinished(Bike* bike);
