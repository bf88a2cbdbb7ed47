// Starting the next event of the chosen points series: the start places
// from the previous event's finish, the event's track and length, then the
// race.
#pragma once

#include "game/points_series.h"

#include <array>
#include <cstdint>

// The start places handed out, in order, from the previous event's last
// finisher to its winner: up to 14 robots every second place from 6, for
// more the middle of the first 20 places outwards, then on upwards.
constexpr int GateOrderSmallRobots = 14;
constexpr int GateOrderSmallCount = 15;
extern const std::array<int32_t, GateOrderSmallCount> GateOrderSmall;
extern const std::array<int32_t, RaceSlotCount> GateOrderLarge;

// The lineup (160 values) of the series' next event, which must exist:
// robots by rider number (1000 + number) and the local rider (1).
void SeriesEventLineup(const Series& series, int32_t lineup[RaceSlotCount]);

// Starts the next event of series SeriesCurrent offline on its track: 1,
// or 0 when the series has no event left (or there is no such series).
int SeriesEventStart();
