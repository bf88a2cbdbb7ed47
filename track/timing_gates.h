// A track's "timing_gates" file: up to 160 start places with their
// headings, the checkpoints, and two lap lists of checkpoint indices, one
// for the first lap and one for every later lap. An entry e below 100000
// is a real gate: it starts a timing section and is a robot switch point.
// An entry of 100000 or more is checkpoint e - 100000 as a gate to be
// crossed that starts no section.
#pragma once

#include "track/line_store.h"
#include "track/race_slots.h"

#include <cstdint>

constexpr int CheckpointMax = 256;
constexpr int LapEntryMax = 256;
constexpr int32_t LapNoSection = 100000;

// Written "L [A] [D]" in the file: the gate is the half disc of radius L
// round the point A on the side the direction D (relative to A) points to.
struct Checkpoint {
    float point[3];      // A
    float direction[3];  // D
    float radius;        // L
    int32_t alert;       // set every frame by the scene renderer; not in the file
};

struct TimingGatesBlock {
    Checkpoint* checkpoints;  // null when none
    int32_t checkpointCount;
    int32_t* lapList;         // the first-lap entries, then the normal-lap entries
    LineMemory lines;         // sections = firstLapGates + normalLapGates
    int32_t firstLapCount;
    int32_t normalLapCount;
    int32_t firstLapGates;    // entries below 100000
    int32_t normalLapGates;
};
extern TimingGatesBlock TimingGates;

struct StartPlace {
    float position[3];
    float heading;  // radians, -pi to pi
    float slat;     // the gate's slat, moved by the race tick
    int32_t statue; // the starting-gate statue in front of the place
};
struct StartingGateBlock {
    int32_t count;
    StartPlace places[RaceSlotCount];
};
extern StartingGateBlock StartingGate;

// Reads the file at a data name or path. A missing file leaves no gates and
// no places; a file without usable checkpoints or real gates leaves no
// gates but keeps its places. Each place gets its starting-gate statue.
void TimingGatesRead(const char* path);
// The file into "@" + TrackName's folder, whole or nothing: 1 on success,
// "Can't open 'timing_gates'" when it cannot be created.
int TimingGatesWrite();
// The same into any folder prefix: a data name or a path.
int TimingGatesWriteFolder(const char* folder);
// Frees the checkpoints, lap list and line store. The places stay.
void TimingGatesFree();

inline int TimingSectionCount() { return TimingGates.firstLapGates + TimingGates.normalLapGates; }
