// The race's off-course test. It lives beside the lap records it reads,
// so that every program with the race scene links it; its two numbers are
// the server's (bike/net_connection.h).
#include "bike/bike.h"
#include "bike/bike_laps.h"
#include "bike/bike_scene_reads.h"
#include "bike/net_connection.h"
#include "bike/physics_world.h"

// Off course: not at the next gate within the server's bias plus its scale
// times the stretch as the best-placed rider with both ends timed rode it.
int RiderOffCourse(const Bike* bike)
{
    int n = BikeGateCount(bike);
    int32_t last = n > 0 ? BikeGateTick(bike, n - 1) : RaceClock.startTick;
    if ((double)last * TickSeconds + NetConnection.offCourseBias > (double)RaceClock.tick * TickSeconds)
        return 0;
    // BikeFinished only latches what it finds.
    if (BikeFinished(const_cast<Bike*>(bike)))
        return 1;
    if (Standings.count < 2)
        return 0;
    const float tick = (float)TickSeconds;
    for (int r = 0; r < Standings.count && r < RaceSlotCount; ++r) {
        int slot = Standings.rows[r].slot;
        const Bike* other = slot >= 0 && slot < RaceSlotCount ? RaceSlots[slot].bike : nullptr;
        if (!other)
            continue;
        if (BikeGateCount(other) <= n)
            return 0;
        int32_t from = BikeGateTick(other, n - 1), to = BikeGateTick(other, n);
        if (from == -1 || to == -1)
            continue;
        return (float)(to - from) * tick * NetConnection.offCourseScale + NetConnection.offCourseBias +
                           (float)last * tick <=
                       (float)RaceClock.tick * tick
                   ? 1
                   : 0;
    }
    return 0;
}
