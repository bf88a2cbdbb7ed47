// The rider history the race scene reads, empty until the network client
// fills it.
#include "bike/bike_scene_reads.h"

RiderHistorySlot RiderHistory[RaceSlotCount];
