// The rider history the race scene reads, empty until the network client
// fills it, and the race's off-course test.
#include "bike/bike.h"
#include "bike/bike_scene_reads.h"

RiderHistorySlot RiderHistory[RaceSlotCount];

// The race tick's full rule also times out a rider who has not reached his
// next gate in good time; until it is built only a finished rider is off.
int RiderOffCourse(const Bike* bike) { return bike->finished ? 1 : 0; }
