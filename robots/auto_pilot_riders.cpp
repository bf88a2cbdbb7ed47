// The riders' list and frame table for traffic. Every robot looks at the
// frames of all the others each tick, and reading them from ODE's bodies
// (and taking each speed's root) 40 x 39 times cost more than the rest of
// the traffic test. While the race tick's riders step, the table is read
// when the first robot asks and each rider's entry again after its step:
// a rider's step is all that runs in between, and it moves no frame (the
// remount places only the rider's body), so the entries are the values the
// bodies give. Were a step to move its own frame, the entry would follow.
#include "robots/auto_pilot.h"
#include "robots/auto_pilot_parts.h"
#include "robots/auto_pilot_riders.h"

#include "bike/bike.h"

#include <cmath>
#include <cstring>

namespace {

AutoPilotRiderList Riders;
bool RidersStepping;

// Rider k's frame from its body; the values worked out from it are kept
// while the body's are the same.
void FrameRead(int k, bool afresh)
{
    AutoPilotRiderList& list = Riders;
    dBodyID body = list.bikes[k]->bodies[FrameBody];
    dReal frame[6];
    memcpy(frame, dBodyGetPosition(body), 3 * sizeof(dReal));
    memcpy(frame + 3, dBodyGetLinearVel(body), 3 * sizeof(dReal));
    if (!afresh && memcmp(list.frames[k], frame, sizeof frame) == 0)
        return;
    memcpy(list.frames[k], frame, sizeof frame);
    // As AutoPilotFramePosition, AutoPilotFrameSpeed and
    // AutoPilotVelocityAxes work them out.
    list.x[k] = (float)frame[0];
    list.z[k] = (float)frame[2];
    list.speed[k] = (float)std::sqrt(frame[3] * frame[3] + frame[4] * frame[4] + frame[5] * frame[5]);
    float back[3];
    AutoPilotBackward(frame + 3, back);
    list.backX[k] = back[0];
    list.backZ[k] = back[2];
}

} // namespace

const AutoPilotRiderList& AutoPilotRidersHeld()
{
    AutoPilotRiderList& list = Riders;
    if (!list.held || memcmp(list.table, RaceSlots, sizeof RaceSlots) != 0) {
        memcpy(list.table, RaceSlots, sizeof RaceSlots);
        list.count = 0;
        for (int slot = 0; slot < RaceSlotCount; slot++) {
            list.places[slot] = RaceSlots[slot].bike ? list.count : -1;
            if (RaceSlots[slot].bike) {
                list.slots[list.count] = slot;
                list.bikes[list.count++] = RaceSlots[slot].bike;
            }
        }
        list.held = true;
        list.framesHeld = false;
    }
    if (RidersStepping && !list.framesHeld) {
        for (int k = 0; k < list.count; k++)
            FrameRead(k, true);
        list.framesHeld = true;
    }
    return list;
}

void AutoPilotRidersStepOpen()
{
    RidersStepping = true;
    Riders.framesHeld = false;
}

void AutoPilotRiderStepped(int slot)
{
    AutoPilotRiderList& list = Riders;
    if (!list.framesHeld)
        return;
    int k = slot >= 0 && slot < RaceSlotCount ? list.places[slot] : -1;
    if (k >= 0 && list.bikes[k] == RaceSlots[slot].bike)
        FrameRead(k, false);
    else
        list.framesHeld = false;
}

void AutoPilotRidersStepClose()
{
    RidersStepping = false;
    Riders.framesHeld = false;
}
