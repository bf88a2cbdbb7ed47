// Values the game loop owns; lower subsystems read them through their own
// declarations (common/game_values.h and the like).
#pragma once

#include "bike/game_values.h"
#include "common/game_values.h"
