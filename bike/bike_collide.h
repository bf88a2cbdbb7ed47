// A bike in touch with its surroundings, once per tick before the world
// step: wheels and part shapes against the ground, parts against track
// objects and other bikes; with it the crash that throws the rider off,
// the down latch and the timers with which bikes decide who may crash.
#pragma once

#include "bike/body_place.h"
#include "bike/contact_joint.h"
#include "bike/contact_vector.h"
#include "media/shapes.h"

#include <ode/ode.h>

struct Bike;
struct ShapeSet;

// A bike's parts for a run of contacts in which no body moves (contacts
// only add joints and forces): each body's place read, and each part's
// shape placed, once, when first needed.
constexpr int BikePlacesBodies = 7;
struct BikePlaces {
    Bike* bike;
    BodyPlace place[BikePlacesBodies];
    float apart[BikePlacesBodies];  // each body's distance from the frame
    int known;   // a bit per body: place read
    int placed;  // a bit per body: shape placed
    int measured;  // a bit per body: distance worked out
};
// A start in place, the places left unset: each is read only once its
// bit is set (a loop over many bikes saves the fill and copy).
inline void BikePlacesStart(BikePlaces* places, Bike* bike)
{
    places->bike = bike;
    places->known = 0;
    places->placed = 0;
    places->measured = 0;
}
inline BikePlaces BikePlacesOf(Bike* bike)
{
    BikePlaces places{};
    BikePlacesStart(&places, bike);
    return places;
}

// The bike's contacts with the ground; 1 when anything touches.
int BikeTerrainContacts(Bike* bike);
int BikeTerrainContactsPlaced(BikePlaces* places);
// The bike's parts against one placed object (body 0 for a statue): joints
// that push the bike, and the crash of a rider who hits it hard. Returns
// the flags of the parts that touched.
int BikeCollideObject(Bike* bike, ShapeSet* set, dBodyID body, float x, float y, float z, const float frame[9]);
int BikeCollideObjectPlaced(BikePlaces* places, ShapeSet* set, dBodyID body, const float position[3],
                            const float frame[9]);

// Part flags the collision operations return.
enum BikePartFlag : int {
    BikePartFrame = 1,
    BikePartFrontWheel = 2,
    BikePartRearWheel = 4,
    BikePartForkUpper = 8,
    BikePartForkLower = 16,
    BikePartSwingarm = 32,
    BikePartRider = 64,
    BikePartFrontEnd = BikePartFrontWheel | BikePartForkLower,
};

constexpr int BikeCrashTicks = 512;
constexpr float BikeRammerTimer = 256.0f;    // a bike whose front end rams another
constexpr float BikeHeadOnTimer = 192.0f;    // front end against front end
constexpr float BikeRammedTimer = -640.0f;   // a rammed bike's protection

// Friction scale for the wheels: 1, or with Arcade Physics less the more
// the frame leans, 0.625 from 45 degrees.
float BikeFrictionScale(const Bike* bike);
// The crash: the rider leaves the bike, the feet go loose where they were.
void BikeThrowRider(Bike* bike);
// Stands in for the contact work of bikes that get none (remote and
// replayed riders); always 0.
int BikeStubZero(Bike* bike);
// Every part of the bike against one placed set; mode as for sphere
// contacts (0 joints, -1 test, else penalty). With frontTestOnly the front
// wheel and forks only detect. Returns part flags.
int BikeCollideShapes(Bike* bike, ShapeSet* set, dBodyID body, const float position[3], const float frame[9],
                      int mode, int frontTestOnly);
// Bike a's parts against bike b's; returns the flags of b's parts that
// were touched. With flag set a's rear wheel, frame, swingarm and rider
// only detect b's front wheel and forks.
int BikeCollideBike(Bike* a, Bike* b, int flag);
// How far from its frame anything of the bike reaches as it stands now.
float BikeReach(const Bike* bike);
float BikeReachPlaced(BikePlaces* places);
// 0 when no part of a bike, reaching as far as reach from its frame at
// frame, can come within reach of the placed set: a cheap test before
// BikeCollideObject, with room for the rounding of the reaches.
inline int BikeMayReachSet(ContactVec frame, float reach, const ShapeSet* set, const float position[3])
{
    ContactVec apart = ContactVecAt(position) - frame;
    float limit = reach + set->boundingRadius + ContactClearMargin;
    return !(ContactLengthSquared(apart) >= limit * limit);
}
// The frame's position, and the test BikeCollideBikeReaching begins with:
// 0 when two bikes so placed, reaching so far, cannot touch.
ContactVec BikeFramePlace(const Bike* bike);
ContactVec BikeFramePlaced(BikePlaces* places);
inline int BikeFramesReach(ContactVec frameA, ContactVec frameB, float reachA, float reachB)
{
    float reach = reachA + reachB;
    return ContactLengthSquared(frameA - frameB) < reach * reach;
}
// BikeCollideBike with both reaches already known (they hold until a
// body moves), for a loop over many pairs.
int BikeCollideBikeReaching(Bike* a, Bike* b, int flag, float reachA, float reachB);
// The same on places that hold for the whole run of contacts, and frames
// already known to reach.
int BikeCollideBikePlaced(BikePlaces* a, BikePlaces* b, int flag);
