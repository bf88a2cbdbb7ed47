// The game loop's physics values, as the bike tests see them; each test
// makes its own world.
#include "bike/game_values.h"

dWorldID PhysicsWorld;
dJointGroupID ContactGroup;
const double TickSeconds = 1.0 / 128.0;
