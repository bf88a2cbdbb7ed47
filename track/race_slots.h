// The number of rider slots in a race. Lineups, start places, a series'
// riders and the server's rider table all have this many.
#pragma once

constexpr int RaceSlotCount = 160;
