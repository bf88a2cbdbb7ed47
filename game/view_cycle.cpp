// Tab through the views, and stepping the view along the standings.
#include "game/view_cycle.h"

#include "bike/bike.h"
#include "bike/bike_collide.h"
#include "bike/bike_setup.h"
#include "bike/net_connection.h"
#include "bike/physics_world.h"
#include "game/race_state.h"
#include "game/screenshot.h"
#include "settings/settings_store.h"
#include "terrain/terrain.h"
#include "terrain/terrain_lod.h"
#include "terrain/terrain_values.h"
#include "track/track_values.h"

#include <ode/ode.h>

#include <algorithm>

namespace {

// Turns key presses into changes of ViewMode and ViewedSlot. ViewKeyPress picks the action; Tab
// goes through ViewCycle, which lifts the bikes out of the ground before leaving the editor, and
// the bike keys go through ViewBikeStep, which moves along the Standings rows if allowed.
constexpr float LiftStep = 0.25f;
constexpr float LiftMargin = 0.125f;  // raised before the test, lowered after
constexpr float LiftHeadroom = 20;    // above the highest sample: no ground there

} // namespace

int ViewCycleNext(int mode, int editor)
{
    switch (mode) {
    case 0:
        return editor ? 2 : 3;
    case 2:
        return 3;
    case 3:
        return 4;
    case 4:
        return 0;
    default:
        return mode;
    }
}

// The margin makes the test ask for a little clearance and is taken back at the end: a bike
// needing two steps rises 0.125 + 0.5 - 0.125 = 0.5. The ceiling ends the loop for a bike that
// never comes clear.
void ViewBikeLift(Bike* bike, float ceiling)
{
    BikeTranslate(bike, 0, LiftMargin, 0);
    while (BikeTerrainContacts(bike) && dBodyGetPosition(BikeFrameBody(bike))[1] < ceiling) {
        BikeTranslate(bike, 0, LiftStep, 0);
        // Drops the contact joints of the last test so they don't pile up from step to step.
        dJointGroupEmpty(ContactGroup);
    }
    BikeTranslate(bike, 0, -LiftMargin, 0);
}

void ViewBikesLift()
{
    TerrainRefreshAll(ActiveTerrain);
    for (RaceSlot& slot : RaceSlots)
        if (slot.bike)
            ViewBikeLift(slot.bike, ActiveTerrain->maxHeight + LiftHeadroom);
    // A lift stopped by the ceiling can leave its last contacts in the group.
    dJointGroupEmpty(ContactGroup);
}

void ViewCycle()
{
    if (ViewMode == 2)
        ViewBikesLift();
    ViewMode = ViewCycleNext(ViewMode, EditorEnabled);
}

int ViewStepAllowed(int viewedLocal, int onlineWarmup, int spy) { return !viewedLocal || onlineWarmup || spy; }

int ViewStepSlot(const StandingsState* standings, int viewedSlot, int step)
{
    int count = std::clamp(standings->count, 0, RaceSlotCount);
    if (count == 0)
        return viewedSlot;
    int i = 0;
    while (i < count && standings->rows[i].slot != viewedSlot)
        i++;
    // With 5 rows, a slot in none of them leaves i at 5, so either step lands on row 4, the last.
    // Stepping past an end stays on that end's row.
    return standings->rows[std::clamp(i + step, 0, count - 1)].slot;
}

void ViewBikeStep(int step)
{
    int local = RaceSlots[ViewedSlot].controller == SlotLocal;
    if (ViewStepAllowed(local, NetWarmingUp(), SettingsStore.spy))
        ViewedSlot = ViewStepSlot(&Standings, ViewedSlot, step);
}

int ViewKeyPress(uint32_t code)
{
    constexpr uint32_t TypedTab = 9;
    auto bound = [code](KeyBindingId id) {
        const KeyBinding& binding = SettingsStore.bindings[id];
        // A binding without a key name never matches, whatever its code holds.
        return binding.keyName && binding.keyCode == code;
    };
    if (code == TypedTab)
        ViewCycle();
    else if (bound(BindPreviousBike))
        ViewBikeStep(-1);
    else if (bound(BindNextBike))
        ViewBikeStep(1);
    else if (bound(BindScreenshot) && ViewMode != 2)
        Screenshot();
    else
        return 0;
    return 1;
}
