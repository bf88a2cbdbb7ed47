// The robot riders' racing-line store: for every timing section of the
// loaded track, 45 slots of one recorded line each with the statistics of
// the robot runs made on it. The timing gates reader makes and empties it;
// the robots read and fill it. Times are in ticks.
#pragma once

#include <cstdint>

constexpr int LineSlotsPerSection = 45;
constexpr int LineSkillCount = 3;        // Novice, Amateur, Expert
constexpr int32_t LineTimeNone = 1000000;

struct LinePoint {
    float x, y, z;  // the rider's frame, feet
    float speed;    // ft/s, negated while both wheels are off the ground
    float lean;     // radians
};

struct LineSlot {
    LinePoint* points;  // owned; null when empty
    int32_t count;      // used when above 0
    int32_t learnTime;  // of the recorded run through its own section
    int32_t learnTime2; // through its own section and the next
    int32_t runs;
    int32_t bestTime;
    int32_t bestTime2;
    int32_t sumTime;
    int32_t sumTime2;
    int32_t failures;   // runs spoiled by a crash
    int32_t lastPicked; // race tick; kept by LineSlotReset, never saved
    int32_t id;         // 0 none; unique within the loaded track
};

struct LineMemory {
    LineSlot* slots;     // sections * 45, section-major
    int32_t* chosenIds;  // 3 * sections: skill k, section s at k * sections + s
    int32_t idCounter;
};

// Frees the points and writes the empty values; lastPicked stays.
void LineSlotReset(LineSlot* slot);
