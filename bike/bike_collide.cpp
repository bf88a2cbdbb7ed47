// A bike's contacts each tick before the world step: wheels and part
// shapes against the ground and track objects, bike against bike, and the
// throw-off speeds.
#include "bike/bike_collide.h"

#include "bike/bike.h"
#include "bike/body_lean.h"
#include "bike/body_place.h"
#include "bike/contact_joint.h"
#include "bike/contact_vector.h"
#include "bike/rider_feet.h"
#include "bike/sphere_contact.h"
#include "bike/wheel_contact.h"
#include "common/unit_math.h"
#include "media/shapes.h"
#include "terrain/terrain.h"
#include "track/race_values.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace {

// Throw-off speeds squared: against the ground, against an object.
constexpr float BikeGroundThrowSpeedSquared = 25.0f;
constexpr float BikeObjectThrowSpeedSquared = 400.0f;
// Bike against bike: the speed that counts, and a rammed bike's least.
constexpr float BikeContactSpeedSquared = 100.0f;
constexpr float BikeRammedSpeedSquared = 25.0f;

float BodySpeedSquared(dBodyID body) { return ContactLengthSquared(ContactVecAt(dBodyGetLinearVel(body))); }

// The rider leaves only while no crash runs and no protection holds.
bool BikeMayThrow(const Bike* bike) { return bike->crashTimer <= 0 && bike->collisionTimer >= 0.0f; }

struct BikePart {
    int flag;
    int body;
    ShapeSet* Bike::*shape;
};
// The order in which a bike's parts meet others.
constexpr BikePart BikeParts[] = {
    {BikePartFrontWheel, FrontWheelBody, &Bike::frontWheelShape},
    {BikePartRearWheel, RearWheelBody, &Bike::rearWheelShape},
    {BikePartFrame, FrameBody, &Bike::frameShape},
    {BikePartForkUpper, ForkUpperBody, &Bike::forkUpperShape},
    {BikePartForkLower, ForkLowerBody, &Bike::forkLowerShape},
    {BikePartSwingarm, SwingarmBody, &Bike::swingarmShape},
    {BikePartRider, RiderBody, &Bike::riderShape},
};

static_assert(BikePlacesBodies == BikeBodyCount);

__attribute__((noinline)) void PartPlaceRead(BikePlaces& places, int body)
{
    places.place[body] = BodyPlaceOf(places.bike->bodies[body]);
    places.known |= 1 << body;
}

// Inline: most asks find the place already read.
inline const BodyPlace& PartPlace(BikePlaces& places, int body)
{
    if (!(places.known & (1 << body)))
        PartPlaceRead(places, body);
    return places.place[body];
}

// The distance of the body from the frame, the one expression the ground
// ceiling and the reach share.
float PartApart(BikePlaces& places, int body)
{
    if (!(places.measured & (1 << body))) {
        ContactVec frame = ContactVecAt(PartPlace(places, FrameBody).position);
        places.apart[body] = ContactLength(ContactVecAt(PartPlace(places, body).position) - frame);
        places.measured |= 1 << body;
    }
    return places.apart[body];
}

// A set clear of the ceiling is left to be placed when first needed.
int BikePartTerrain(BikePlaces& places, const BikePart& part, float ceiling)
{
    ShapeSet* shape = places.bike->*part.shape;
    if (!shape)
        return 0;
    const BodyPlace& at = PartPlace(places, part.body);
    bool placed;
    int touched = SphereSetTerrainJointsBelow(shape, places.bike->bodies[part.body], at.position, at.rotation,
                                              ActiveTerrain, ceiling, &placed, &places.bike->shapeBoxes[part.body]);
    if (placed)
        places.placed |= 1 << part.body;
    return touched;
}

const BikePart& BikePartOf(int body)
{
    for (const BikePart& part : BikeParts)
        if (part.body == body)
            return part;
    return BikeParts[0];
}

// The bodies whose sets meet the ground as spheres, in the order they do.
constexpr int BikeTerrainParts[] = {FrameBody, ForkUpperBody, ForkLowerBody, SwingarmBody, RiderBody};

// The top of the ground under all the bike's part sets at once, a foot
// wider than their reach from the frame (room for the rounding of the
// reaches): one range in place of one per set, and the sets of a bike
// clear of the ground need no more. INFINITY when the range is unusable.
float BikePartsGroundTop(BikePlaces& places)
{
    ContactVec frame = ContactVecAt(PartPlace(places, FrameBody).position);
    float reach = 0.0f;
    for (int body : BikeTerrainParts) {
        const ShapeSet* shape = places.bike->*BikePartOf(body).shape;
        if (!shape)
            continue;
        float r = shape->boundingRadius + PartApart(places, body);
        reach = r > reach ? r : reach;
    }
    TerrainCellRange range;
    if (!TerrainCellRangeAround(ActiveTerrain, frame.x, frame.z, reach + 1.0f, &range))
        return INFINITY;
    return TerrainRangeTop(ActiveTerrain, range);
}

// The wheel whose body it is; null for the other bodies.
const BikeWheel* BodyWheel(const Bike* bike, int body)
{
    return body == FrontWheelBody ? &bike->frontWheel : body == RearWheelBody ? &bike->rearWheel : nullptr;
}

// How far a part reaches from its body's centre: its set, or a wheel's
// tyre where that reaches further.
float PartBound(const Bike* bike, const BikePart& part)
{
    float r = bike->*part.shape ? (bike->*part.shape)->boundingRadius : 0.0f;
    const BikeWheel* wheel = BodyWheel(bike, part.body);
    if (wheel && wheel->rimRadius + wheel->tyreRadius > r)
        r = wheel->rimRadius + wheel->tyreRadius;
    return r;
}

// The reach from each body's distance from the frame.
float ReachOver(const Bike* bike, const float apart[BikeBodyCount])
{
    float reach = 0.0f;
    for (const BikePart& part : BikeParts) {
        float r = PartBound(bike, part) + apart[part.body];
        reach = r > reach ? r : reach;
    }
    return reach;
}

void PartShapePlace(BikePlaces& places, const BikePart& part)
{
    if (places.placed & (1 << part.body))
        return;
    const BodyPlace& at = PartPlace(places, part.body);
    ShapeSetPlace(places.bike->*part.shape, at.position, at.rotation);
    places.placed |= 1 << part.body;
}

// The set the parts meet, placed when first within reach of one.
struct OtherSet {
    ShapeSet* set;
    dBodyID body;
    const float* position;
    const float* frame;
    bool placed;
};

// A set without a body (a statue's, its spheres the shape cache's) is
// placed into a copy of this thread's: bikes on other threads may be
// placing it at the same time.
struct OtherCopy {
    ShapeSet set;
    std::vector<ShapeSphere> spheres;
};
thread_local OtherCopy OtherPlaced;

void OtherPlace(OtherSet& other)
{
    if (other.placed)
        return;
    other.placed = true;
    if (other.body || other.set->sphereCount <= 0) {
        ShapeSetPlace(other.set, other.position, other.frame);
        return;
    }
    OtherCopy& copy = OtherPlaced;
    int count = other.set->sphereCount;
    copy.spheres.assign(other.set->spheres, other.set->spheres + count);
    copy.set = *other.set;
    copy.set.spheres = copy.spheres.data();
    ShapeSetPlace(&copy.set, other.position, other.frame);
    other.set = &copy.set;
}

int WheelCollide(OtherSet& other, BikeWheel* wheel, const float centre[3], int mode)
{
    if (!SphereSetWheelReachFrom(other.set, other.position, wheel, centre))
        return 0;
    OtherPlace(other);
    return SphereSetWheelCollidePlaced(other.set, other.body, wheel, mode);
}

int PartCollide(BikePlaces& places, const BikePart& part, OtherSet& other, int mode)
{
    ShapeSet* shape = places.bike->*part.shape;
    if (!shape)
        return 0;
    const BodyPlace& at = PartPlace(places, part.body);
    if (!SphereSetsReach(shape, at.position, other.set, other.position))
        return 0;
    PartShapePlace(places, part);
    OtherPlace(other);
    return SphereSetsCollidePlaced(shape, places.bike->bodies[part.body], at.position, other.set, other.body,
                                   other.position, mode);
}

constexpr int AllBodies = (1 << BikeBodyCount) - 1;

// The bike's parts against the other set; bodies, a bit per body, the
// parts that may reach it at all.
int ShapesCollide(BikePlaces& places, OtherSet& other, int mode, int frontTestOnly, int bodies)
{
    Bike* bike = places.bike;
    int front = frontTestOnly ? SphereModeTest : mode;
    int flags = 0;
    if ((bodies & (1 << FrontWheelBody)) &&
        WheelCollide(other, &bike->frontWheel, PartPlace(places, FrontWheelBody).position, front))
        flags |= BikePartFrontWheel;
    if ((bodies & (1 << RearWheelBody)) &&
        WheelCollide(other, &bike->rearWheel, PartPlace(places, RearWheelBody).position, mode))
        flags |= BikePartRearWheel;
    for (const BikePart& part : BikeParts) {
        if (part.flag == BikePartFrontWheel || part.flag == BikePartRearWheel || !(bodies & (1 << part.body)))
            continue;
        int partMode = part.flag == BikePartForkUpper || part.flag == BikePartForkLower ? front : mode;
        if (PartCollide(places, part, other, partMode))
            flags |= part.flag;
    }
    return flags;
}

} // namespace

// A cheap test that skips pairs of bikes that cannot touch.
float BikeReach(const Bike* bike)
{
    ContactVec frame = ContactVecAt(dBodyGetPosition(bike->bodies[FrameBody]));
    float apart[BikeBodyCount];
    for (int body = 0; body < BikeBodyCount; body++)
        apart[body] = ContactLength(ContactVecAt(dBodyGetPosition(bike->bodies[body])) - frame);
    return ReachOver(bike, apart);
}

float BikeReachPlaced(BikePlaces* places)
{
    float apart[BikeBodyCount];
    for (int body = 0; body < BikeBodyCount; body++)
        apart[body] = PartApart(*places, body);
    return ReachOver(places->bike, apart);
}

ContactVec BikeFramePlaced(BikePlaces* places) { return ContactVecAt(PartPlace(*places, FrameBody).position); }

ContactVec BikeFramePlace(const Bike* bike) { return ContactVecAt(dBodyGetPosition(bike->bodies[FrameBody])); }

namespace {

// A bike that rammed another with its front end; the rammed bike, when
// moving and riding, gets its protection.
void BikeRam(Bike* rammer, Bike* rammed)
{
    if (rammed->crashTimer > 0 || !(std::trunc(BodySpeedSquared(rammed->bodies[FrameBody])) >= BikeRammedSpeedSquared))
        return;
    if (BodySpeedSquared(rammer->bodies[FrameBody]) >= BikeContactSpeedSquared && rammer->collisionTimer < BikeRammerTimer)
        rammer->collisionTimer = BikeRammerTimer;
    if (rammed->collisionTimer <= 0.0f && rammed->collisionTimer > BikeRammedTimer)
        rammed->collisionTimer = BikeRammedTimer;
}

} // namespace

float BikeFrictionScale(const Bike* bike)
{
    if (!(bike->optionBits & BikeOptionArcadePhysics))
        return 1.0f;
    float lean = 4.0f * std::fabs(BodyLeanAngle(bike->bodies[FrameBody])) / Pi;
    return 1.0f - 0.375f * (lean < 1.0f ? lean : 1.0f);
}

void BikeThrowRider(Bike* bike)
{
    dJointAttach(bike->joints[RiderMountJoint], nullptr, nullptr);
    float feet[2][3];
    RiderFootPlace(bike, feet[0], nullptr, feet[1], nullptr);
    for (int foot = 0; foot < 2; foot++) {
        dVector3 v;
        dBodyGetPointVel(bike->bodies[RiderBody], feet[foot][0], feet[foot][1], feet[foot][2], v);
        for (int k = 0; k < 3; k++) {
            bike->looseFeet[2 * foot][k] = feet[foot][k];
            bike->looseFeet[2 * foot + 1][k] = (float)v[k];
        }
    }
    bike->crashTimer = BikeCrashTicks;
}

int BikeStubZero(Bike*) { return 0; }

int BikeTerrainContacts(Bike* bike)
{
    BikePlaces places = BikePlacesOf(bike);
    return BikeTerrainContactsPlaced(&places);
}

int BikeTerrainContactsPlaced(BikePlaces* places)
{
    Bike* bike = places->bike;
    float scale = BikeFrictionScale(bike);
    int touched = WheelTerrainContact(ActiveTerrain, &bike->frontWheel, scale);
    touched |= WheelTerrainContact(ActiveTerrain, &bike->rearWheel, scale);
    float ceiling = BikePartsGroundTop(*places);
    touched |= BikePartTerrain(*places, BikePartOf(FrameBody), ceiling);
    int part = BikePartTerrain(*places, BikePartOf(ForkUpperBody), ceiling);
    part |= BikePartTerrain(*places, BikePartOf(ForkLowerBody), ceiling);
    part |= BikePartTerrain(*places, BikePartOf(SwingarmBody), ceiling);
    dBodyID rider = bike->bodies[RiderBody];
    if (BikePartTerrain(*places, BikePartOf(RiderBody), ceiling)) {
        part = 1;
        // Upside down (the body's up axis has turned below the horizon)
        // and fast enough: thrown off.
        if (dBodyGetRotation(rider)[5] < 0 && BodySpeedSquared(rider) > BikeGroundThrowSpeedSquared &&
            BikeMayThrow(bike))
            BikeThrowRider(bike);
    }
    if (part && !bike->downLatch)
        bike->downLatch = 1;
    return touched | part;
}

int BikeCollideShapes(Bike* bike, ShapeSet* set, dBodyID body, const float position[3], const float frame[9],
                      int mode, int frontTestOnly)
{
    BikePlaces places = BikePlacesOf(bike);
    OtherSet other{set, body, position, frame, false};
    return ShapesCollide(places, other, mode, frontTestOnly, AllBodies);
}

int BikeCollideObject(Bike* bike, ShapeSet* set, dBodyID body, float x, float y, float z, const float frame[9])
{
    BikePlaces places = BikePlacesOf(bike);
    const float position[3] = {x, y, z};
    return BikeCollideObjectPlaced(&places, set, body, position, frame);
}

int BikeCollideObjectPlaced(BikePlaces* places, ShapeSet* set, dBodyID body, const float position[3],
                            const float frame[9])
{
    Bike* bike = places->bike;
    OtherSet other{set, body, position, frame, false};
    int flags = ShapesCollide(*places, other, SphereModeJoint, 0, AllBodies);
    if ((flags & BikePartRider) && bike->crashTimer == 0) {
        ContactVec v = ContactVecAt(dBodyGetLinearVel(bike->bodies[RiderBody]));
        if (body)
            v = v - ContactVecAt(dBodyGetLinearVel(body));
        if (ContactLengthSquared(v) > BikeObjectThrowSpeedSquared && BikeMayThrow(bike))
            BikeThrowRider(bike);
    }
    return flags;
}

int BikeCollideBike(Bike* a, Bike* b, int flag) { return BikeCollideBikeReaching(a, b, flag, BikeReach(a), BikeReach(b)); }

int BikeCollideBikeReaching(Bike* a, Bike* b, int flag, float reachA, float reachB)
{
    if (!BikeFramesReach(BikeFramePlace(a), BikeFramePlace(b), reachA, reachB))
        return 0;
    // Contacts move no body: each body is read and each shape placed once
    // for all the pair's tests.
    BikePlaces placesA = BikePlacesOf(a), placesB = BikePlacesOf(b);
    return BikeCollideBikePlaced(&placesA, &placesB, flag);
}

int BikeCollideBikePlaced(BikePlaces* placesA, BikePlaces* placesB, int flag)
{
    Bike *a = placesA->bike, *b = placesB->bike;
    int tick = RaceClock.tick;
    int mode = a->lastBikeContactTick == tick || b->lastBikeContactTick == tick ? SphereModePenalty : SphereModeJoint;
    int flagsA = 0, flagsB = 0;
    // The bounding tests ShapesCollide begins with (SphereSetWheelReach for
    // b's wheels, SphereSetsReach for its parts), the same expressions, for
    // each of a's parts against all of b's in one loop: ShapesCollide then
    // goes only to the parts that pass.
    ContactVec placeB[BikeBodyCount];
    float boundB[BikeBodyCount];
    for (const BikePart& part : BikeParts) {
        placeB[part.body] = ContactVecAt(PartPlace(*placesB, part.body).position);
        const BikeWheel* wheel = BodyWheel(b, part.body);
        ShapeSet* shape = b->*part.shape;
        boundB[part.body] = wheel ? wheel->rimRadius + wheel->tyreRadius : shape ? shape->boundingRadius : NAN;
    }
    for (const BikePart& part : BikeParts) {
        ShapeSet* shape = a->*part.shape;
        if (!shape)
            continue;
        bool front = part.flag == BikePartFrontWheel || part.flag == BikePartForkUpper || part.flag == BikePartForkLower;
        const BodyPlace& at = PartPlace(*placesA, part.body);
        ContactVec p = ContactVecAt(at.position);
        int bodiesB = 0;
        for (int body = 0; body < BikeBodyCount; body++) {
            float reach = boundB[body] + shape->boundingRadius;
            if (ContactLengthSquared(placeB[body] - p) < reach * reach)
                bodiesB |= 1 << body;
        }
        if (!bodiesB)
            continue;
        int bit = 1 << part.body;
        OtherSet other{shape, a->bodies[part.body], at.position, at.rotation, (placesA->placed & bit) != 0};
        int r = ShapesCollide(*placesB, other, mode, front ? 0 : flag, bodiesB);
        if (other.placed)
            placesA->placed |= bit;
        flagsB |= r;
        if (r)
            flagsA |= part.flag;
    }
    if (!flagsB)
        return 0;
    if ((flagsA & flagsB & BikePartFrontWheel) || (flagsA & flagsB & BikePartForkLower)) {
        for (Bike* bike : {a, b})
            if (BodySpeedSquared(bike->bodies[FrameBody]) >= BikeContactSpeedSquared &&
                bike->collisionTimer < BikeHeadOnTimer)
                bike->collisionTimer = BikeHeadOnTimer;
    } else if (flagsA & BikePartFrontEnd) {
        BikeRam(a, b);
    } else if (flagsB & BikePartFrontEnd) {
        BikeRam(b, a);
    }
    for (Bike* bike : {a, b}) {
        bike->lastBikeContactTick = tick;
        memset(bike->pickedIds, 0, sizeof bike->pickedIds);
    }
    return flagsB;
}
