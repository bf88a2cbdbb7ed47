// The riders every robot looks over for traffic: the occupied slots in
// order and, while the race's riders step, each one's frame as the auto
// pilot reads it, kept in one small table.
#pragma once

#include "bike/physics_world.h"
#include "track/race_values.h"

struct Bike;

struct AutoPilotRiderList {
    RaceSlot table[RaceSlotCount];  // the slot table the list came from
    const Bike* bikes[RaceSlotCount];
    int slots[RaceSlotCount];   // the slot of each
    int places[RaceSlotCount];  // each slot's index in bikes, -1 when empty
    int count;
    bool held;
    // While framesHeld, rider k's frame: its position and velocity as ODE
    // has them, its x and z as AutoPilotFramePosition gives them, its speed
    // as AutoPilotFrameSpeed does and the x and z of its velocity axes'
    // backward row.
    dReal frames[RaceSlotCount][6];
    float x[RaceSlotCount], z[RaceSlotCount], speed[RaceSlotCount];
    float backX[RaceSlotCount], backZ[RaceSlotCount];
    bool framesHeld;
};

// The list, brought up to date with the slot table; inside the rider
// steps with every rider's frame.
const AutoPilotRiderList& AutoPilotRidersHeld();
