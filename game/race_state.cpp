#include "game/race_state.h"

int32_t Lineup[RaceSlotCount];
int ViewMode;
int ViewedSlot;
float StartSpot[3];
int32_t FalseStartPenalty;
TimeTrialState TimeTrial;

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
