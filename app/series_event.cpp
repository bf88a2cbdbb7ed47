// Starting a points series' next event: the lineup from the last event's
// finish, then the event's track and length.
#include "app/series_event.h"

#include "app/menu_leave.h"
#include "app/menu_new_race.h"
#include "bike/physics_world.h"
#include "game/race_start.h"
#include "game/race_state.h"
#include "settings/settings_store.h"

#include <algorithm>
#include <limits>

namespace {

constexpr std::array<int32_t, RaceSlotCount> GateOrderLargeMake()
{
    std::array<int32_t, RaceSlotCount> order = {};
    // 10, 9, 11, 8, 12 ... 19, 0 across the first 20 places.
    for (int k = 0; k < 20; ++k)
        order[(size_t)k] = k % 2 == 0 ? 10 + k / 2 : 9 - k / 2;
    // Then upwards; a field beyond the 40 places the table was made for goes
    // on to every slot there is, so that no rider is handed a place twice.
    for (int k = 20; k < RaceSlotCount; ++k)
        order[(size_t)k] = k;
    return order;
}

// A file's minutes as New Race's, kept where the ticks fit in 32 bits.
int32_t TimeLimitTicks(int minutes)
{
    double most = std::numeric_limits<int32_t>::max() * TickSeconds / 60.0;
    return MenuRaceTimeLimit(std::clamp((double)minutes, -most, most));
}

} // namespace

const std::array<int32_t, GateOrderSmallCount> GateOrderSmall = {6,  8,  10, 12, 14, 16, 18, 20,
                                                                 22, 24, 26, 28, 30, 32, 34};
const std::array<int32_t, RaceSlotCount> GateOrderLarge = GateOrderLargeMake();

void SeriesEventLineup(const Series& series, int32_t lineup[RaceSlotCount])
{
    std::fill(lineup, lineup + RaceSlotCount, LineupEmpty);
    int n = series.robot_count;
    if (series.next_event == 0) {
        for (int j = 0; j < n; ++j)
            lineup[j] = LineupRobotNumbered + series.rider_numbers[j];
        lineup[n] = LineupHuman;
        return;
    }
    const int32_t* order = n <= GateOrderSmallRobots ? GateOrderSmall.data() : GateOrderLarge.data();
    const int* previous = series.events[series.next_event - 1].positions;
    // From the last finisher of the previous event to its winner; places
    // beyond n count as n.
    int k = 0;
    for (int p = n; p >= 0; --p) {
        for (int j = 0; j < n; ++j)
            if (std::min(previous[j], n) == p)
                lineup[order[k++]] = LineupRobotNumbered + series.rider_numbers[j];
        if (std::min(previous[n], n) == p)
            lineup[order[k++]] = LineupHuman;
    }
}

int SeriesEventStart()
{
    if (SeriesCurrent < 0 || SeriesCurrent >= SeriesList.count)
        return 0;
    const Series& series = SeriesList.series[SeriesCurrent];
    if (series.next_event >= series.event_count)
        return 0;
    const SeriesEvent& event = series.events[series.next_event];
    int32_t lineup[RaceSlotCount];
    SeriesEventLineup(series, lineup);
    SettingsStore.trackChoice.index = event.track;
    MenuLeaveServer();
    RaceStart(lineup, 0, SettingsStore.recordDemo.index, TimeLimitTicks(event.minutes), event.laps, series.skill);
    return 1;
}
