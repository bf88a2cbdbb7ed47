/*
 * Replaces RaceStart at link time: a call stores its arguments and the menu globals of that moment
 * in RaceCalls, then runs the hook, so tests can check a start without a race running.
 */
#include "tests/ui/race_calls/race_call_record.h"

#include "game/run_options.h"
#include "settings/settings_store.h"
#include "ui/menu_state.h"

std::vector<RaceCall> RaceCalls;
std::function<void()> RaceCallHook;

extern "C" void __wrap__Z9RaceStartPKiiiiii(const int32_t* lineup, int playDemo, int recordDemo, int32_t timeLimitTicks,
                                 int32_t laps, int skill)
{
    RaceCall call;
    // A null lineup leaves the vector empty, which tells it apart from 160 zeros.
    if (lineup)
        call.lineup.assign(lineup, lineup + 160);
    call.playDemo = playDemo;
    call.recordDemo = recordDemo;
    call.timeLimitTicks = timeLimitTicks;
    call.laps = laps;
    call.skill = skill;
    call.playName = PlayDemoName ? PlayDemoName : "";
    call.screen = MenuScreen;
    call.trackIndex = SettingsStore.trackChoice.index;
    RaceCalls.push_back(call);
    // Runs after the push, so the hook finds its call at RaceCalls.back().
    if (RaceCallHook)
        RaceCallHook();
}

std::vector<std::pair<int, int32_t>> LineupTaken(const std::vector<int32_t>& lineup)
{
    std::vector<std::pair<int, int32_t>> taken;
    for (size_t slot = 0; slot < lineup.size(); ++slot)
        if (lineup[slot])
            taken.push_back({(int)slot, lineup[slot]});
    return taken;
}
