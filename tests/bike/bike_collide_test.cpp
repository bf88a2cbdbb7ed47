/*
 * Checks what the collision calls leave behind when a bike meets the ground, a placed object or
 * another bike: part flags, contact joints, timers and a thrown rider. The tests mostly pose a
 * bike with BikeAt, set velocities and timers by hand, make a collision call and read the result
 * without a physics step; only the two drop tests at the end step the world. Contact joints gather
 * in the shared ContactGroup, so it is emptied between cases that count or create them. Contacts
 * between bikes also depend on RaceClock.tick, because a second contact within one tick is handled
 * differently from the first.
 */
#include "bike/bike_collide.h"
#include "bike/rider_feet.h"
#include "tests/bike/bike_fixture.h"
#include "tests/bike/contact_fixture.h"
#include "track/race_values.h"

#include <numbers>

namespace {

constexpr float Pi = std::numbers::pi_v<float>;
const float Identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// A bike in the middle of the test field, heading -z, its wheels on the
// ground; lifted clear of it by lift feet.
BikeHolder BikeAt(float lift = 0.0f, float turn = 0.0f, float x = 32.0f, float z = 30.0f)
{
    // The turn is made at the origin and the move follows, so x and z shift the turned bike as a
    // whole. With the defaults the front wheel stands at z 30 + 1.11 = 31.11 and the frame at
    // 33.6.
    BikeHolder bike = BikeMake();
    BikeResetPose(bike.get());
    if (turn != 0.0f)
        BikeRotate(bike.get(), 0, 1, 0, turn);
    BikeTranslate(bike.get(), x, lift, z);
    return bike;
}

void Speed(const BikeHolder& bike, int body, float vx, float vy, float vz)
{
    dBodySetLinearVel(bike->bodies[body], vx, vy, vz);
}

// Puts one body at (x, y, z), upright or upside down.
void BodyTo(const BikeHolder& bike, int body, float x, float y, float z, bool upsideDown)
{
    // Joints pull their bodies together only during a step, so until then one body can be set down
    // away from the rest of its bike. Half a turn about z points the body's up axis down.
    dBodyID b = bike->bodies[body];
    dBodySetPosition(b, x, y, z);
    dMatrix3 r;
    dRFromAxisAndAngle(r, 0, 0, 1, upsideDown ? Pi : 0);
    dBodySetRotation(b, r);
}

bool RiderMounted(const BikeHolder& bike) { return dJointGetBody(bike->joints[RiderMountJoint], 0) != nullptr; }

} // namespace

TEST_F(ContactTest, RiderOnTheGroundLatchesAndMayBeThrown)
{
    struct Case {
        const char* what;
        bool upsideDown;
        float speed;
        int crashTimer;
        float collisionTimer;
        bool thrown;
    };
    // A throw needs the rider upside down, faster than 5 ft/s, with a crash timer not above 0 and
    // a collision timer not below 0. So -3 on the crash timer still allows it, while -1 on the
    // collision timer protects. A throw sets the crash timer to 512; otherwise it keeps its value.
    const Case cases[] = {
        {"upright and fast", false, 30.0f, 0, 0, false},
        {"upside down at 5 ft/s", true, 5.0f, 0, 0, false},
        {"upside down at 5.01 ft/s", true, 5.01f, 0, 0, true},
        {"already crashed", true, 10.0f, 100, 0, false},
        {"protected", true, 10.0f, 0, -1, false},
        {"collision timer above 0", true, 10.0f, -3, 50, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BikeHolder bike = BikeAt(20.0f);
        bike->crashTimer = c.crashTimer;
        bike->collisionTimer = c.collisionTimer;
        // The rest of the bike hangs 20 ft up, so the rider is the only part that can touch the
        // ground.
        BodyTo(bike, RiderBody, 32, 0, 34, c.upsideDown);
        Speed(bike, RiderBody, c.speed, 0, 0);
        EXPECT_EQ(BikeTerrainContacts(bike.get()), 1);
        EXPECT_EQ(bike->downLatch, 1);
        EXPECT_EQ(bike->crashTimer, c.thrown ? 512 : c.crashTimer);
        EXPECT_EQ(RiderMounted(bike), !c.thrown);
        dJointGroupEmpty(ContactGroup);
    }
}

TEST_F(ContactTest, FrameAndWheelsOnTheGroundLeaveTheLatch)
{
    BikeHolder bike = BikeAt(20.0f);
    EXPECT_EQ(BikeTerrainContacts(bike.get()), 0);
    BodyTo(bike, FrameBody, 32, 0.3f, 33.6f, false);
    EXPECT_EQ(BikeTerrainContacts(bike.get()), 1);
    EXPECT_EQ(bike->downLatch, 0);
    EXPECT_GT(ContactJoints(bike->bodies[FrameBody]), 0);

    // Standing on its wheels is a contact, but not one that sets the latch.
    BikeHolder standing = BikeAt();
    EXPECT_EQ(BikeTerrainContacts(standing.get()), 1);
    EXPECT_GT(standing->frontWheel.contactDepth, 0.0f);
    EXPECT_EQ(standing->downLatch, 0);
    // A fork part down sets it.
    BodyTo(standing, ForkLowerBody, 32, 0.5f, 31.6f, false);
    EXPECT_EQ(BikeTerrainContacts(standing.get()), 1);
    EXPECT_EQ(standing->downLatch, 1);
}

TEST_F(ContactTest, ArcadeFrictionFallsWithLean)
{
    struct Case {
        float degrees;
        bool arcade;
        float scale;
    };
    // The scale is 1 - degrees / 120 for a lean to either side, so 30 gives 0.75, and it stops
    // falling at 45 degrees, where it is 0.625. Without arcade physics lean has no effect.
    const Case cases[] = {{0, true, 1.0f},      {30, true, 0.75f},   {-30, true, 0.75f},
                          {45, true, 0.625f}, {60, true, 0.625f}, {30, false, 1.0f}};
    for (const Case& c : cases) {
        BikeHolder bike = BikeMake();
        BikeResetPose(bike.get());
        BikeRotate(bike.get(), 0, 0, 1, c.degrees * Pi / 180.0f);
        if (c.arcade)
            bike->optionBits |= BikeOptionArcadePhysics;
        else
            bike->optionBits &= (uint8_t)~BikeOptionArcadePhysics;
        EXPECT_NEAR(BikeFrictionScale(bike.get()), c.scale, 1e-5f) << c.degrees;
    }
}

TEST_F(ContactTest, RiderHittingAnObject)
{
    struct Case {
        float riderSpeed, objectSpeed;
        int crashTimer;
        bool thrown;
    };
    // The speed that counts is relative to the object: above 20 ft/s throws, but 25 against an
    // object moving at 25 is 0 and does not. Unlike on the ground, a crash timer below 0 also
    // prevents the throw.
    const Case cases[] = {
        {20.0f, 0, 0, false}, {20.01f, 0, 0, true}, {25.0f, 25.0f, 0, false}, {25.0f, 0, -2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.riderSpeed);
        BikeHolder bike = BikeAt(20.0f);
        bike->crashTimer = c.crashTimer;
        const dReal* r = dBodyGetPosition(bike->bodies[RiderBody]);
        PlacedSet post({Ball(0, 0, 0, 0.5f)});
        // A null body stands for an object that does not move; only a moving one needs a body to
        // carry its velocity.
        dBodyID body = c.objectSpeed != 0 ? Body(r[0], r[1], r[2]) : nullptr;
        if (body)
            dBodySetLinearVel(body, c.objectSpeed, 0, 0);
        Speed(bike, RiderBody, c.riderSpeed, 0, 0);
        int flags = BikeCollideObject(bike.get(), &post.instance, body, (float)r[0], (float)r[1], (float)r[2], Identity);
        EXPECT_TRUE(flags & BikePartRider);
        EXPECT_EQ(bike->crashTimer, c.thrown ? 512 : c.crashTimer);
        EXPECT_GT(ContactJoints(bike->bodies[RiderBody]), 0);
        dJointGroupEmpty(ContactGroup);
    }
    // Far from everything: no flags.
    BikeHolder bike = BikeAt(20.0f);
    PlacedSet post({Ball(0, 0, 0, 0.5f)});
    EXPECT_EQ(BikeCollideObject(bike.get(), &post.instance, nullptr, 0, 0, 0, Identity), 0);
}

namespace {

// Bike b facing bike a, front wheel to front wheel, overlapping by 0.3 ft.
BikeHolder HeadOn()
{
    // Two wheel radii and two tyre radii make 2.333 ft, less the overlap 2.033. Bike a's front
    // wheel is at z 31.11, and b, turned round, has its own 1.11 below its placing, so b goes to
    // 30.187 and its wheel to 29.077.
    float reach = 2 * (0.833333f + 0.333333f) - 0.3f;
    return BikeAt(0, Pi, 32, 30 + 1.11f - reach + 1.11f);
}

// Bike b across a's path, a's front wheel against b's frame.
BikeHolder Across() { return BikeAt(0, Pi / 2, 28.4f, 29.74f); }

} // namespace

TEST_F(ContactTest, FrontToFrontRaisesTheFastBikesTimer)
{
    BikeHolder a = BikeAt(), b = HeadOn();
    RaceClock.tick = 40;
    Speed(a, FrameBody, 0, 0, -12);
    Speed(b, FrameBody, 0, 0, 8);
    a->pickedIds[2] = 7;
    a->pathIndex = 9;
    b->collisionTimer = -5;
    int flags = BikeCollideBike(a.get(), b.get(), 0);
    EXPECT_TRUE(flags & BikePartFrontWheel);
    EXPECT_EQ(a->collisionTimer, 192.0f);
    // Only the faster bike's timer is raised; the slower one keeps its protection of -5, though
    // both record the tick.
    EXPECT_EQ(b->collisionTimer, -5.0f);
    EXPECT_EQ(a->lastBikeContactTick, 40);
    EXPECT_EQ(b->lastBikeContactTick, 40);
    EXPECT_EQ(a->pickedIds[2], 0);
    EXPECT_EQ(a->pathIndex, 9);  // the path the robot follows stays
    EXPECT_GT(ContactJoints(a->bodies[FrontWheelBody]), 0);
}

TEST_F(ContactTest, RammingABike)
{
    struct Case {
        const char* what;
        float rammerSpeed, rammedSpeedSquared;
        int rammedCrash;
        float rammedTimer;
        float rammerAfter, rammedAfter;
    };
    // The rammed bike must move faster than 5 ft/s, 25 squared, and not be crashed, or neither
    // timer changes. Its timer then drops to -640, unless it is already lower, as -700, or above
    // 0, as 50. The rammer gets 256 at 12 ft/s but nothing at 8, while the rammed bike is still
    // protected.
    const Case cases[] = {
        {"rammed bike nearly still", 12, 24.9f, 0, 0, 0, 0},
        {"rammed bike moving", 12, 25.5f, 0, 0, 256, -640},
        {"slow rammer", 8, 25.5f, 0, -100, 0, -640},
        {"rammed bike already protected longer", 12, 30, 0, -700, 256, -700},
        {"rammed bike timer above 0 stays", 12, 30, 0, 50, 256, 50},
        {"rammed bike crashed", 12, 30, 20, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BikeHolder a = BikeAt(), b = Across();
        RaceClock.tick = 7;
        Speed(a, FrameBody, 0, 0, -c.rammerSpeed);
        Speed(b, FrameBody, std::sqrt(c.rammedSpeedSquared), 0, 0);
        b->crashTimer = c.rammedCrash;
        b->collisionTimer = c.rammedTimer;
        int flags = BikeCollideBike(a.get(), b.get(), 0);
        EXPECT_NE(flags, 0);
        // The flags name parts of the second bike passed. Here that is b, struck on the frame, so
        // none of its front end shows up; with the bikes swapped below, a's front wheel does.
        EXPECT_EQ(flags & BikePartFrontEnd, 0);
        EXPECT_EQ(a->collisionTimer, c.rammerAfter);
        EXPECT_EQ(b->collisionTimer, c.rammedAfter);
        // The same pair the other way round: b's flags are now a's.
        a->collisionTimer = b->collisionTimer = 0;
        // Without this the swapped call would count as a second contact in tick 7 and take the
        // other path.
        b->lastBikeContactTick = a->lastBikeContactTick = -1;
        b->collisionTimer = c.rammedTimer;
        EXPECT_TRUE(BikeCollideBike(b.get(), a.get(), 0) & BikePartFrontWheel);
        EXPECT_EQ(a->collisionTimer, c.rammerAfter);
        EXPECT_EQ(b->collisionTimer, c.rammedAfter);
        dJointGroupEmpty(ContactGroup);
    }
}

TEST_F(ContactTest, SecondBikeContactInATickPushesWithForces)
{
    BikeHolder a = BikeAt(), b = HeadOn(), c = BikeAt(0, 0, 32, 48);
    RaceClock.tick = 11;
    c->lastBikeContactTick = 10;
    ASSERT_NE(BikeCollideBike(a.get(), b.get(), 0), 0);
    int joints = ContactJoints(a->bodies[FrontWheelBody]);
    EXPECT_GT(joints, 0);
    // The joints are already counted; emptying the group makes the counts after the next call show
    // that call alone.
    dJointGroupEmpty(ContactGroup);
    // a already touched a bike this tick: the next pair uses penalty forces.
    ASSERT_NE(BikeCollideBike(b.get(), a.get(), 0), 0);
    EXPECT_EQ(ContactJoints(a->bodies[FrontWheelBody]), 0);
    EXPECT_EQ(ContactJoints(b->bodies[FrontWheelBody]), 0);
    // Forces add up on a body until the next step clears them, so with no step in between the push
    // can still be read.
    const dReal* f = dBodyGetForce(b->bodies[FrontWheelBody]);
    EXPECT_GT(std::fabs(f[0]) + std::fabs(f[1]) + std::fabs(f[2]), 0.0);
    // Bikes far apart are skipped before any sphere is placed.
    EXPECT_EQ(BikeCollideBike(a.get(), c.get(), 0), 0);
    EXPECT_EQ(c->lastBikeContactTick, 10);
}

TEST_F(ContactTest, OnlineFlagLetsTheRearOnlyDetectTheFrontEnd)
{
    // The remote bike a's front wheel against the local bike b's frame.
    BikeHolder a = BikeAt(), b = Across();
    RaceClock.tick = 3;
    for (int flag : {1, 0}) {
        SCOPED_TRACE(flag);
        EXPECT_TRUE(BikeCollideBike(b.get(), a.get(), flag) & BikePartFrontWheel);
        int joints = ContactJoints(a->bodies[FrontWheelBody]) + ContactJoints(b->bodies[FrameBody]);
        EXPECT_EQ(joints > 0, flag == 0);
        dJointGroupEmpty(ContactGroup);
        // The next turn needs a new tick, or its contact would be the second of the same one and
        // make no joints whatever the flag.
        RaceClock.tick++;
    }
    EXPECT_EQ(BikeStubZero(a.get()), 0);
}

// Passive bikes (no bike step) dropped on flat ground.
TEST_F(ContactTest, BikeDroppedUpsideDownThrowsItsRider)
{
    BikeHolder bike = BikeMake();
    BikeResetPose(bike.get());
    BikeRotate(bike.get(), 0, 0, 1, Pi);
    // Upside down the rider's top is lowest: 2 ft above the ground.
    BikeTranslate(bike.get(), 32, 0, 30);
    float lowest = 1e9f;
    for (int i = 0; i < bike->riderShape->sphereCount; i++) {
        const ShapeSphere& s = bike->riderShape->source->spheres[i];
        dVector3 p;
        dBodyGetRelPointPos(bike->bodies[RiderBody], s.centre[0], s.centre[1], s.centre[2], p);
        lowest = std::fmin(lowest, (float)p[1] - s.radius);
    }
    // The loop found the lowest point of the rider's spheres, each centre turned into world
    // coordinates less its radius. At a lowest of -5 the bike would be raised by 7, which leaves 2
    // ft of fall.
    BikeTranslate(bike.get(), 0, 2.0f - lowest, 0);
    float feet[2][3];
    int tick = 0;
    for (; tick < 256 && bike->crashTimer == 0; tick++) {
        // The feet are read before the contact call because that call may throw the rider and
        // store the loose feet from this same pose. The break below skips the step, so the bodies
        // are still where the feet were read.
        RiderFootPlace(bike.get(), feet[0], nullptr, feet[1], nullptr);
        BikeTerrainContacts(bike.get());
        if (bike->crashTimer)
            break;
        dWorldStep(PhysicsWorld, TickSeconds);
        dJointGroupEmpty(ContactGroup);
    }
    ASSERT_EQ(bike->crashTimer, 512);
    EXPECT_FALSE(RiderMounted(bike));
    EXPECT_EQ(bike->downLatch, 1);
    ExpectVec(bike->looseFeet[0], feet[0][0], feet[0][1], feet[0][2]);
    ExpectVec(bike->looseFeet[2], feet[1][0], feet[1][1], feet[1][2]);
    // The loose feet move with the rider's body.
    dVector3 v;
    // The velocity at a point of a turning body includes its spin, so it is taken at the foot and
    // not at the rider's centre.
    dBodyGetPointVel(bike->bodies[RiderBody], feet[0][0], feet[0][1], feet[0][2], v);
    ExpectVec(bike->looseFeet[1], (float)v[0], (float)v[1], (float)v[2], 1e-4f);
    EXPECT_LT(bike->looseFeet[1][1], -5.0f);
}

TEST_F(ContactTest, BikeDroppedUprightComesToRest)
{
    BikeHolder bike = BikeAt(2.0f);
    // 1024 ticks are 8 seconds, time for the bounce of a 2 ft drop to die out.
    for (int tick = 0; tick < 1024; tick++) {
        BikeTerrainContacts(bike.get());
        dWorldStep(PhysicsWorld, TickSeconds);
        dJointGroupEmpty(ContactGroup);
    }
    for (dBodyID body : bike->bodies) {
        const dReal* p = dBodyGetPosition(body);
        const dReal* v = dBodyGetLinearVel(body);
        for (int k = 0; k < 3; k++) {
            EXPECT_TRUE(std::isfinite(p[k]));
            EXPECT_NEAR(v[k], 0.0, 0.5);
        }
        EXPECT_GT(p[1], -0.5);
    }
    EXPECT_EQ(bike->crashTimer, 0);
}
