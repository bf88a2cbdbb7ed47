// The race state records (the lineup, start spot, false starts, time
// trial) and their reset at start-up.
#include "game/race_state.h"

#include "bike/bike.h"
#include "game/engine_sound.h"
#include "platform/vosk_base.h"

// Holds the globals shared by race start and the tick, and empties them. The reset only nulls the
// bike pointers, so it suits slots that own no bike yet. The freeing functions destroy each bike
// first and leave the lineup as it was.
int32_t Lineup[RaceSlotCount];
float StartSpot[3];
int32_t FalseStartPenalty;
TimeTrialState TimeTrial;
int ViewMode;
int ViewedSlot;
int TrackForceReload;
int Paused;

void RaceStateReset(int demoNamed)
{
    for (int slot = 0; slot < RaceSlotCount; ++slot) {
        RaceSlots[slot].bike = nullptr;
        RaceSlots[slot].controller = SlotRemote;
        Lineup[slot] = LineupEmpty;
    }
    Standings.count = 0;
    if (!demoNamed)
        Lineup[0] = LineupRobot;
}

void RaceSlotFree(int slot)
{
    RaceSlot& held = RaceSlots[slot];
    EngineSoundSlotFree(slot);
    if (held.bike)
        BikeDestroy(held.bike);
    // Nulled so that a second free of the slot destroys nothing.
    held.bike = nullptr;
    held.controller = SlotRemote;
}

void RaceSlotsFreeAll()
{
    VoskLog("Deallocating bikes\n");
    for (int slot = 0; slot < RaceSlotCount; ++slot)
        RaceSlotFree(slot);
    Standings.count = 0;
    VoskLog("Finished deallocating bikes\n");
}
