// What track code asks of a bike: the object grid every tick, track load
// once, the scene every frame. Defined by the bike simulation
// (bike/bike_collide.cpp, bike/bike_controls.cpp, bike/roost_pool.cpp,
// bike/bike_scene.cpp).
#pragma once

#include "track/race_values.h"

#include <ode/ode.h>

struct Bike;
struct ShapeSet;

dBodyID BikeFrameBody(const Bike* bike);
// The bike's contacts with the ground; 1 when anything touches.
int BikeTerrainContacts(Bike* bike);
// The bike's parts against one placed object (body 0 for a statue): joints
// that push the bike, and the crash of a rider who hits it hard. Returns
// the flags of the parts that touched.
int BikeCollideObject(Bike* bike, ShapeSet* set, dBodyID body, float x, float y, float z, const float frame[9]);
// Track load's roost billboards: particle i of the roost pool draws with
// billboard first + i (bike/roost_pool.cpp).
void RoostPoolTakeBillboards(int first);

// The scene's bike steps (bike/bike_scene.h): the alerts ahead of fallen
// riders, every slot's opacity, and the opaque (faded 0) and faded passes.
void BikeSceneAlerts();
void BikeSceneOpacities(float opacity[RaceSlotCount]);
void BikeScenePass(const float opacity[RaceSlotCount], const float eye[3], int viewedSlot, int faded);
