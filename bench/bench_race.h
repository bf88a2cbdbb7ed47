// A race of robots as the game starts one, for the benchmarks that ride
// or draw one: the world and the track list once for the run, then a
// race from the clock at 0, so each run rides the same start.
#pragma once

#include "bench/bench_folder.h"
#include "bike/bike.h"
#include "bike/object_grid_collide.h"
#include "bike/physics_world.h"
#include "common/data_names.h"
#include "game/race_start.h"
#include "game/race_state.h"
#include "game/race_tick.h"
#include "game/track_list.h"
#include "settings/settings_store.h"
#include "track/race_values.h"

#include <cstdlib>
#include <ode/ode.h>

// The world and "ravorireve" chosen, once; 0 without a track list.
inline bool BenchTrackReady()
{
    static BenchFolder user;
    static bool ready = [] {
        setenv("XDG_DATA_HOME", user.path.c_str(), 1);
        PhysicsLibraryInit();
        PhysicsWorld = dWorldCreate();
        dWorldSetGravity(PhysicsWorld, 0, -PhysicsGravity, 0);
        ContactGroup = dJointGroupCreate(0);
        DataNamesReset();
        if (TrackListBuild() == 0)
            return false;
        TrackChoiceFill();
        TrackChoiceSelect("ravorireve");
        ObjectGridScratchCreate();
        return true;
    }();
    return ready;
}

// robots at the gate, ridden to seconds after the drop; 0 when the race
// did not get them all.
inline bool BenchRaceStart(int robots, int seconds)
{
    RaceStateReset(0);
    int32_t lineup[RaceSlotCount] = {};
    for (int slot = 0; slot < robots; slot++)
        lineup[slot] = LineupRobot;
    RaceClock.tick = 0;
    RaceStart(lineup, 0, 0, 0, 1000, SettingsStore.robotSkill.index);
    int riders = 0;
    for (const RaceSlot& slot : RaceSlots)
        riders += slot.bike != nullptr;
    if (riders != robots)
        return false;
    while (RaceClock.tick < RaceClock.startTick + seconds * TicksPerSecond)
        RaceTick();
    return true;
}
