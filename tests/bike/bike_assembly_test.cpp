// Bikes assembled on the physics library from the build's data, without a
// window: masses, joints, placement and dead reckoning.
#include "bike/bike_setup.h"
#include "tests/bike/bike_fixture.h"

#include "common/console.h"
#include "common/strings.h"
#include "media/texture_names.h"
#include "terrain/terrain.h"

#include <cmath>
#include <cstdarg>
#include <cstring>
#include <string>

namespace {

int PhysicsMessages = 0;
void CountMessage(int, const char*, va_list) { PhysicsMessages++; }

// With a null centre the loop ends before its first turn, so callers that want only the mass can
// leave it out.
float BodyMass(dBodyID body, float centre[3] = nullptr)
{
    dMass mass;
    dBodyGetMass(body, &mass);
    for (int k = 0; centre && k < 3; k++)
        centre[k] = (float)mass.c[k];
    return (float)mass.mass;
}

void ExpectAt(dBodyID body, float x, float y, float z, const char* what)
{
    const dReal* p = dBodyGetPosition(body);
    EXPECT_NEAR(p[0], x, 1e-5) << what;
    EXPECT_NEAR(p[1], y, 1e-5) << what;
    EXPECT_NEAR(p[2], z, 1e-5) << what;
}

using BikeAssembly = PhysicsTest;

TEST_F(BikeAssembly, Kx250fMassesAndJoints)
{
    BikeHolder bike = BikeMake();
    EXPECT_STREQ(BikeModelName(bike.get()), "kx250f(2009)");
    EXPECT_NEAR(bike->totalMass, 12.68625f, 1e-4f);
    float sum = 0;
    for (dBodyID body : bike->bodies) {
        float centre[3];
        sum += BodyMass(body, centre);
        // The physics library takes a body's position to be its centre of mass, so the centre must
        // be exactly 0 in body coordinates. An offset left over from adding up parts would break
        // that.
        for (float c : centre)
            EXPECT_EQ(c, 0.0f);
    }
    EXPECT_NEAR(sum, 12.68625f, 1e-4f);
    EXPECT_NEAR(BodyMass(bike->bodies[FrameBody]), 4.24f + 4.6875f * 2 / 3, 1e-5f);
    EXPECT_NEAR(BodyMass(bike->bodies[FrontWheelBody]), 0.5625f, 1e-6f);
    EXPECT_NEAR(BodyMass(bike->bodies[SwingarmBody]), 2 * 0.504375f, 1e-6f);

    // Every joint holds its two bodies and reports into its own record.
    for (int k = 0; k < BikeJointCount; k++)
        EXPECT_EQ(dJointGetFeedback(bike->joints[k]), &bike->jointFeedback[k]) << k;
    EXPECT_EQ(dJointGetBody(bike->joints[RiderMountJoint], 0), bike->bodies[RiderBody]);
    EXPECT_EQ(dJointGetBody(bike->joints[SteeringHeadJoint], 1), bike->bodies[FrameBody]);
    // The hinge stops are angles in radians, pi/4 or 45 degrees here and -0.55 or about -31.5
    // degrees at the swingarm. The fork is a slider, so its stop of -1 is a length.
    EXPECT_NEAR(dJointGetHingeParam(bike->joints[SteeringHeadJoint], dParamHiStop), M_PI / 4, 1e-9);
    EXPECT_NEAR(dJointGetSliderParam(bike->joints[ForkJoint], dParamLoStop), -1.0, 1e-9);
    EXPECT_NEAR(dJointGetHingeParam(bike->joints[SwingarmPivotJoint], dParamLoStop), -0.55, 1e-6);
    // Mode 1 selects the finite rotation update, which costs more but stays accurate for a body
    // that spins as fast as a wheel.
    EXPECT_EQ(dBodyGetFiniteRotationMode(bike->bodies[RearWheelBody]), 1);
    EXPECT_EQ(bike->rearWheel.body, bike->bodies[RearWheelBody]);
    EXPECT_FLOAT_EQ(bike->rearWheel.rimRadius, 0.75f);
    EXPECT_EQ(bike->leanLimitTick, -1000000);
    EXPECT_EQ(bike->lastBikeContactTick, -1);
    // 13 is binary 1101: bits 0, 2 and 3 start set and bit 1 clear.
    EXPECT_EQ(bike->optionBits, 13);
    EXPECT_EQ(bike->engineInertia, bike->parameters.engineInertia);
}

TEST_F(BikeAssembly, EveryModelAssemblesWithoutAPhysicsMessage)
{
    dSetMessageHandler(CountMessage);
    // A null entry ends the table.
    for (int k = 0; BikeInfoTable[k]; k++) {
        BikeHolder bike = BikeMake(BikeInfoTable[k]->name);
        EXPECT_STREQ(BikeModelName(bike.get()), BikeInfoTable[k]->name);
        EXPECT_NE(bike->frameModel, nullptr) << BikeInfoTable[k]->name;
        EXPECT_NE(bike->riderShape, nullptr) << BikeInfoTable[k]->name;
        // A few steps of free fall keep the assembly together.
        for (int step = 0; step < 4; step++) {
            dWorldStep(PhysicsWorld, TickSeconds);
            dJointGroupEmpty(ContactGroup);
        }
    }
    EXPECT_EQ(PhysicsMessages, 0);
}

TEST_F(BikeAssembly, UnknownModelAndLongNumberFallBack)
{
    // An unknown name gives the kx250f(2009) instead of failing, and a number of ten characters is
    // cut to its first seven.
    BikeHolder bike(BikeCreate("kx250f(2010)", 3, "1234567890", nullptr, nullptr, nullptr, nullptr));
    EXPECT_STREQ(BikeModelName(bike.get()), "kx250f(2009)");
    EXPECT_STREQ(BikeNumber(bike.get()), "1234567");
    EXPECT_EQ(bike->slot, 3);
    BikeHolder none(BikeCreate("cr125", 1, nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_STREQ(BikeNumber(none.get()), "");
    EXPECT_STREQ(BikeClass(none.get()), "125");
}

TEST_F(BikeAssembly, TurnedByPiTheFrontWheelIsBehind)
{
    BikeHolder bike = BikeMake();
    // A half turn about the y axis negates x and z and leaves y: the front wheel goes from z 1.11
    // to -1.11, the rear from 6 to -6. Unturned, the front has the smaller z, so the bike heads
    // towards -z.
    BikeRotate(bike.get(), 0, 1, 0, (float)M_PI);
    ExpectAt(bike->bodies[FrontWheelBody], 0, 1.09f, -1.11f, "front wheel");
    ExpectAt(bike->bodies[RearWheelBody], 0, 1.04f, -6.0f, "rear wheel");
    for (dBodyID body : bike->bodies) {
        const dReal* r = dBodyGetRotation(body);
        EXPECT_NEAR(r[0], -1, 1e-6);
        EXPECT_NEAR(r[10], -1, 1e-6);
    }
}

// A start place: the bike turned and moved there, then carried on by no
// velocity, stays where it was put, not back near the origin.
TEST_F(BikeAssembly, PlacedAtAStartItExtrapolatesFromThere)
{
    BikeHolder bike = BikeMake();
    BikeResetPose(bike.get());
    // The turn comes first, while the bike still stands at the origin. A quarter turn about y
    // takes the front wheel from z 1.11 to x 1.11, so the move to x 100 leaves it at 101.11.
    BikeRotate(bike.get(), 0, 1, 0, (float)M_PI / 2);
    BikeTranslate(bike.get(), 100, 5, 200);
    const dReal* before = dBodyGetPosition(bike->bodies[FrontWheelBody]);
    // The library returns a pointer to the body's own position, so the values are copied out. Read
    // through the pointer after the call, they would agree with whatever the call did.
    float x = (float)before[0], y = (float)before[1], z = (float)before[2];
    BikeExtrapolate(bike.get(), 10);
    ExpectAt(bike->bodies[FrontWheelBody], x, y, z, "front wheel");
    EXPECT_NEAR(x, 100 + 1.11f, 1e-5);
}

TEST_F(BikeAssembly, ExtrapolationMovesByTheFrameVelocityAboveTheGround)
{
    ASSERT_EQ(TerrainAllocate(ActiveTerrain, 2, 4.0f), 1);
    for (int k = 0; k < ActiveTerrain->samplesPerSide * ActiveTerrain->samplesPerSide; k++)
        ActiveTerrain->heights[k] = 3.0f;
    BikeHolder bike = BikeMake();
    BikeTranslate(bike.get(), 10, 0, 10);
    // The base (rear rim bottom at 1.98 - 0.75 = 1.23 ft) is below the
    // 3 ft ground: lifted by the difference, velocity or not.
    BikeExtrapolate(bike.get(), 0);
    // The same 3 - 1.23 = 1.77 ft is added to both bodies, so the bike keeps its shape: the frame
    // rises from 1.98 to 3.75 and the rider from 4.5 to 6.27.
    ExpectAt(bike->bodies[FrameBody], 10, 1.98f + (3 - 1.23f), 13.6f, "frame lifted");
    ExpectAt(bike->bodies[RiderBody], 10, 4.5f + (3 - 1.23f), 14.12f, "rider lifted");

    BikeTranslate(bike.get(), 0, 10, 0);  // well above the ground now
    dBodySetLinearVel(bike->bodies[FrameBody], 12.8, 0, -25.6);
    BikeExtrapolate(bike.get(), 5);
    BikeExtrapolate(bike.get(), 10);  // from the same base, not the last result
    // Ten ticks at 128 a second carry 12.8 ft/s by 1 ft in x and -25.6 ft/s by -2 ft in z. Had the
    // second call gone on from the first, 15 ticks would put x at 11.5.
    ExpectAt(bike->bodies[FrameBody], 11, 11.98f + (3 - 1.23f), 11.6f, "frame carried");
    TerrainRelease(ActiveTerrain);
}

TEST_F(BikeAssembly, ResetRemountsTheRiderAndClearsTheRide)
{
    BikeHolder bike = BikeMake();
    dJointAttach(bike->joints[RiderMountJoint], nullptr, nullptr);
    bike->crashTimer = 300;
    bike->downLatch = 1;
    bike->throttle = 1;
    bike->gear = 3;
    bike->personality = 2;
    int tick = 5;
    DynArrayAppend(&bike->gateLog, &tick);
    bike->ruts.write = 7;
    // The rider is put far from the frame, so attaching the mount again is not enough: the reset
    // has to bring the body back too.
    dBodySetPosition(bike->bodies[RiderBody], 40, 2, 3);
    BikeResetPose(bike.get());
    EXPECT_EQ(dJointGetBody(bike->joints[RiderMountJoint], 0), bike->bodies[RiderBody]);
    EXPECT_EQ(dJointGetBody(bike->joints[RiderMountJoint], 1), bike->bodies[FrameBody]);
    ExpectAt(bike->bodies[RiderBody], 0, 4.5f, 4.12f, "rider");
    EXPECT_EQ(bike->crashTimer, 0);
    EXPECT_EQ(BikeIsDown(bike.get()), 0);
    EXPECT_EQ(bike->throttle, 0);
    EXPECT_EQ(bike->gear, 0);
    EXPECT_EQ(bike->personality, 0);
    EXPECT_EQ(bike->gateLog.count, 0);
    EXPECT_EQ(bike->ruts.write, 0);
    EXPECT_EQ(bike->landingDampingNow, 1.0f);
}

TEST_F(BikeAssembly, RestoredVelocitiesKeepOnlyTheStepsMove)
{
    BikeHolder bike = BikeMake();
    BikeTranslate(bike.get(), 0, 20, 0);
    for (dBodyID body : bike->bodies)
        dBodySetLinearVel(body, 0, 0, -32);
    // The save must come before the step and the restore after it. The velocity the step adds,
    // here from gravity, is dropped, while the positions it reached stay.
    BikeVelocitiesSave(bike.get());
    dWorldStep(PhysicsWorld, TickSeconds);
    dJointGroupEmpty(ContactGroup);
    BikeVelocitiesRestore(bike.get());
    for (dBodyID body : bike->bodies) {
        const dReal* v = dBodyGetLinearVel(body);
        EXPECT_NEAR(v[1], 0, 1e-9);
        EXPECT_NEAR(v[2], -32, 1e-9);
    }
    // The step moved the bike (forward and falling) all the same.
    const dReal* p = dBodyGetPosition(bike->bodies[FrameBody]);
    // One tick at 32 ft/s is 32 / 128 = 0.25 ft, so z goes from 3.6 to 3.35.
    EXPECT_NEAR(p[2], 3.6 - 32 * TickSeconds, 1e-3);
    // The library updates the velocity before the position, so even the first step lowers the bike
    // from the frame's 1.98 plus the 20 ft it was raised.
    EXPECT_LT(p[1], 21.98);
    // 15/22 turns ft/s into mph, as 88 ft/s is 60 mph: 32 ft/s gives about 21.8.
    EXPECT_NEAR(BikeSpeedMph(bike.get()), 32 * 15.0 / 22.0, 1e-3);
}

TEST_F(BikeAssembly, DisabledBikesStandStill)
{
    BikeHolder bike = BikeMake();
    // All the bodies have to be disabled, as a step wakes a disabled body that a joint ties to an
    // enabled one.
    BikeDisable(bike.get());
    for (dBodyID body : bike->bodies)
        EXPECT_EQ(dBodyIsEnabled(body), 0);
    dWorldStep(PhysicsWorld, TickSeconds);
    ExpectAt(bike->bodies[FrameBody], 0, 1.98f, 3.6f, "frame");
    BikeEnable(bike.get());
    for (dBodyID body : bike->bodies)
        EXPECT_EQ(dBodyIsEnabled(body), 1);
}

// Both bodies keep a positive mass whatever share the rider is given.
TEST_F(BikeAssembly, RiderMassDistributionKeepsBothBodiesMassive)
{
    BikeHolder bike = BikeMake();
    const float rider = bike->parameters.riderMass, frame = bike->parameters.frameMass;
    struct Case {
        float share, riderMass;
    };
    // Shares are held between 0.01 and 1, and NaN counts as the lowest: -3 gives the rider's body
    // 1% of the rider's mass, 2 gives it all. The frame body takes the rest, so the sum stays the
    // same. The library needs a mass above 0 for each body, hence the 1%.
    const Case cases[] = {{0.5f, 0.5f * rider}, {0, 0.01f * rider}, {-3, 0.01f * rider}, {1, rider},
                          {2, rider},          {NAN, 0.01f * rider}};
    for (const Case& c : cases) {
        BikeSetRiderMassDistribution(bike.get(), c.share);
        EXPECT_NEAR(BodyMass(bike->bodies[RiderBody]), c.riderMass, 1e-5f) << c.share;
        EXPECT_NEAR(BodyMass(bike->bodies[FrameBody]) + BodyMass(bike->bodies[RiderBody]), frame + rider, 1e-5f)
            << c.share;
    }
    dWorldStep(PhysicsWorld, TickSeconds);
}

TEST(BikeAssets, VariantNames)
{
    struct Case {
        const char* base;
        const char* texture;
        const char* suffix;
        const char* variant;  // null for none
    };
    // The variant is the word between the first two dashes of the texture's file name, put in
    // front of the suffix that replaces the base's extension: -blue-team gives -blue. One dash is
    // not enough, dashes and dots in folder names don't count, and a base without an extension
    // gives no variant.
    const Case cases[] = {
        {"@kx250f_frame.kw", "@kx250f-blue-team.png", ".kw", "@kx250f_frame-blue.kw"},
        {"@kx250f_frame.kw", "@kx250f-blue.png", ".kw", nullptr},
        {"@kx250f.png", "@skins/kx250f-red-x-y.png", ".foo", "@kx250f-red.foo"},
        {"@kx250f.png", "@a-b/kx250f.png", ".foo", nullptr},
        {"@models.d/frame", "@kx250f-blue-team.png", ".kw", nullptr},
        {"@frame", "@kx250f-blue-team.png", ".kw", nullptr},
    };
    for (const Case& c : cases) {
        char* variant = VariantModelName(c.base, c.texture, c.suffix);
        if (c.variant)
            EXPECT_STREQ(variant, c.variant) << c.texture;
        else
            EXPECT_EQ(variant, nullptr) << c.texture;
        // The caller owns the returned name; free also accepts the null of the cases without a
        // variant.
        free(variant);
    }
    char* swapped = NameSwapSuffix("@kx250f-blue.png", ".png", "_norm.seq");
    EXPECT_STREQ(swapped, "@kx250f-blue_norm.seq");
    free(swapped);
    EXPECT_EQ(NameSwapSuffix("@kx250f.png", ".ppm", "_norm.ppm"), nullptr);
    // The name is shorter than the suffix, so a compare counted back from its end would start
    // before the string unless the length is checked first.
    EXPECT_EQ(NameSwapSuffix("g", ".png", "_norm.ppm"), nullptr);
}

// A variant texture whose variant models are missing falls back to the
// default texture and the plain models, with the warning.
TEST_F(BikeAssembly, MissingVariantModelsTakeTheDefaultBikeGroup)
{
    BikeHolder bike(BikeCreate("kx250f(2009)", 0, "1", nullptr, nullptr, "@kx250f-blue-team.png", nullptr));
    EXPECT_NE(bike->frameModel, nullptr);
    EXPECT_NE(bike->swingarmModel, nullptr);
    bool warned = false;
    for (const auto& line : ConsoleRing.lines)
        warned = warned || strstr(line, "Warning: Can't load @kx250f_frame-blue.kw");
    EXPECT_TRUE(warned);
    EXPECT_EQ(BikeModelLoad("@kx250f_frame.kw", "@kx250f-blue-team.png", 0), nullptr);
    // A texture with a single dash names no variant, so the plain model is loaded. The pointer
    // equals the bike's own: a model already loaded is shared.
    EXPECT_EQ(BikeModelLoad("@kx250f_frame.kw", "@kx250f-blue.png", 0), bike->frameModel);
}

} // namespace
