// Emptying a racing-line slot, which keeps only when it was last picked.
#include "track/line_store.h"

#include <cstdlib>

void LineSlotReset(LineSlot* slot)
{
    free(slot->points);
    int32_t lastPicked = slot->lastPicked;
    *slot = LineSlot{};
    slot->learnTime = slot->learnTime2 = LineTimeNone;
    slot->bestTime = slot->bestTime2 = LineTimeNone;
    slot->lastPicked = lastPicked;
}
