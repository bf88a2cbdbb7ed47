// Values the game loop owns; lower subsystems read them through their own
// declarations (common/game_values.h and the like).
#pragma once

#include "common/game_values.h"

constexpr double TickSeconds = 1.0 / 128.0;
