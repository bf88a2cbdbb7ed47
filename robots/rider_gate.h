// A bike's passage through its timing gates, once per tick after its bike
// step: the gate log, skipped gates and lap lines, the finish, the
// standings; around the crossings a rider records its line and offers it
// to the line store, and a robot credits or charges the line it rode.
#pragma once

struct Bike;

// 1 when the bike passed a gate this tick: the caller then updates the
// race results.
int RiderGateUpdate(Bike* bike);
