// A bike against the ground and the statues near it, once per tick.
#pragma once

struct Bike;
struct BikePlaces;

// The two scratch lists in which cell lists are merged, each thread's own:
// the stepping thread's made at start-up with room for 16 and freed at
// exit, another's made when first needed and freed with its thread.
void ObjectGridScratchCreate();
void ObjectGridScratchFree();
// The bike's terrain contacts, then its contacts with every statue listed
// in the cells within 6 ft of its frame, each statue once. A statue that
// is touched gets the race tick as its last hit tick.
void ObjectGridCollideRider(Bike* bike);
// The same on places that hold for the rest of the tick's contacts;
// returns the bike's reach (BikeReach), which holds as long.
float ObjectGridCollideRiderPlaced(BikePlaces* places);
