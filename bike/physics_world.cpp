// The physics world and its contact group, made at start-up, and the
// simulation step the bike code integrates with.
#include "bike/physics_world.h"
#include "track/race_values.h"

dWorldID PhysicsWorld;
dJointGroupID ContactGroup;
const double TickSeconds = 1.0 / TicksPerSecond;
