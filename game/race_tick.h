// One race tick of TickSeconds: remote riders posed, every contact joint
// made, the world stepped once, ruts dug, each bike driven and stepped,
// roost moved, the starting-gate slats lowered and the tick counted.
// RiderOffCourse, the test that keeps off-course riders out of collisions
// online, is declared with the scene's reads (bike/bike_scene_reads.h).
#pragma once

#include "track/race_values.h"

#include <cstdint>

struct Bike;

void RaceTick();

// HeapSort's order over Bike pointers by the frame body's speed: the
// fastest first.
int CompareRiderSpeed(const void* a, const void* b);

// The occupied slots in the order they throw roost at this tick: the list
// in slot order, rotated by the tick, so the first to emit changes every
// tick. Returns their count.
int RaceRoostOrder(int32_t tick, int order[RaceSlotCount]);

// The local rider online: held while his penalty runs; moved 3 ft from
// his start spot before the drop, held until 15 s after it.
void RaceFalseStartRule(Bike* bike);

// Until 10 s after the drop: each closed slat tilted by its value, and
// after the drop lowered flat in 16 ticks unless a bike touches it.
void StartGateSlatsUpdate();
