#include "bike/bike.h"
#include "bike/contact_joint.h"
#include "bike/sphere_contact.h"
#include "media/shapes.h"
#include "tests/bike/contact_fixture.h"


namespace {

const float GroundTriangle[9] = {0, 0, 0, 0, 0, 2, 2, 0, 0};
const float Identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

} // namespace

TEST(SphereContact, SpheresApart)
{
    struct Case {
        float apart;
        int touch;
    };
    const Case cases[] = {{1.0f, 0}, {1.2f, 0}, {0.9f, 1}};
    for (const Case& c : cases) {
        ShapeSphere a = Ball(1, 2, 3, 0.5f), b = Ball(1 + c.apart, 2, 3, 0.5f);
        EXPECT_EQ(SphereSphereContact(&a, nullptr, &b, nullptr, SphereModeJoint, nullptr), c.touch) << c.apart;
    }
}

TEST_F(ContactTest, SpheresOverlapAlongTheirCentres)
{
    dBodyID body = Body(0, 0, 0);
    ShapeSphere a = Ball(1, 2, 3, 0.5f), b = Ball(1, 2, 3.9f, 0.5f);
    SphereContactRecord record;
    ASSERT_EQ(SphereSphereContact(&a, body, &b, nullptr, SphereModeTest, &record), 1);
    EXPECT_NEAR(record.depth, 0.1f, 1e-5f);
    ExpectVec(record.point, 1, 2, 3.45f);
    ExpectVec(record.normal, 0, 0, 1);
    // Mode -1: reported, no joint and no force.
    EXPECT_EQ(ContactJoints(body), 0);
    ExpectVec(dBodyGetForce(body), 0, 0, 0);
    ASSERT_EQ(SphereSphereContact(&a, body, &b, nullptr, SphereModeJoint, &record), 1);
    EXPECT_EQ(ContactJoints(body), 1);

    // Coincident centres still give a finite push, straight up.
    ShapeSphere c = Ball(1, 2, 3, 0.5f);
    ASSERT_EQ(SphereSphereContact(&a, body, &c, nullptr, SphereModeJoint, &record), 1);
    ExpectVec(record.normal, 0, 1, 0);
    EXPECT_NEAR(record.depth, 1.0f, 1e-6f);
    EXPECT_EQ(ContactJoints(body), 2);
}

TEST(SphereContact, PairJointsTakeTheSofterSide)
{
    ShapeSphere a = Ball(0, 0, 0, 0.5f, 1.0f, 25000, 2500), b = Ball(0, 0, 0.9f, 0.5f, 0.4f, 3000, 300);
    const float point[3] = {0, 0, 0.45f}, normal[3] = {0, 0, 1};
    dContact c = SpherePairRecord(&a, &b, point, normal, 0.1f);
    float erp, cfm;
    ContactSoftness(3000, 300, &erp, &cfm);
    EXPECT_FLOAT_EQ((float)c.surface.mu, 0.4f);
    EXPECT_EQ(c.surface.soft_erp, erp);
    EXPECT_EQ(c.surface.soft_cfm, cfm);
    EXPECT_EQ(c.surface.mode, dContactApprox1_1 | dContactApprox1_2 | dContactSoftERP | dContactSoftCFM);
}

TEST_F(ContactTest, PenaltyForcesStopAtAThousandPounds)
{
    struct Case {
        float apart;
        float closing;  // ft/s of A towards B
        float force;    // on B, along the normal
    };
    const Case cases[] = {
        {0.9f, 0.0f, 1000.0f},    // 25000 x 0.1 = 2500, capped
        {0.99f, 0.0f, 250.0f},    // 25000 x 0.01
        {0.99f, -2.0f, -1000.0f}, // parting fast: 250 - 2500 x 2, capped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.apart);
        dBodyID a = Body(0, 0, 0), b = Body(0, 0, c.apart);
        dBodySetLinearVel(a, 0, 0, c.closing);
        ShapeSphere sa = Ball(0, 0, 0, 0.5f), sb = Ball(0, 0, c.apart, 0.5f);
        ASSERT_EQ(SphereSphereContact(&sa, a, &sb, b, SphereModePenalty, nullptr), 1);
        EXPECT_NEAR(dBodyGetForce(b)[2], c.force, 0.5);
        EXPECT_NEAR(dBodyGetForce(a)[2], -c.force, 0.5);
        EXPECT_EQ(ContactJoints(a) + ContactJoints(b), 0);
    }
    // A disabled body gets no force; the other still does.
    dBodyID a = Body(0, 0, 0), b = Body(0, 0, 0.9);
    dBodyDisable(b);
    ShapeSphere sa = Ball(0, 0, 0, 0.5f), sb = Ball(0, 0, 0.9f, 0.5f);
    ASSERT_EQ(SphereSphereContact(&sa, a, &sb, b, SphereModePenalty, nullptr), 1);
    EXPECT_EQ(dBodyGetForce(b)[2], 0.0);
    EXPECT_NEAR(dBodyGetForce(a)[2], -1000.0, 0.5);
}

TEST(SphereContact, SphereAgainstOneTriangle)
{
    struct Case {
        const char* what;
        float centre[3];
        float depth;
        float normal[3];
    };
    const float cl = std::sqrt(0.2f * 0.2f + 0.3f * 0.3f);
    // Radius 0.5 against the triangle (0,0,0), (0,0,2), (2,0,0) of the
    // plane y = 0; the point is always the centre minus radius x normal.
    const Case cases[] = {
        {"above", {0.5f, 0.3f, 0.5f}, 0.2f, {0, 1, 0}},
        {"sunk inside", {0.5f, -0.3f, 0.5f}, 0.8f, {0, 1, 0}},
        {"sunk deeper than its radius", {0.5f, -1.2f, 0.5f}, 1.7f, {0, 1, 0}},
        {"beside an edge", {-0.3f, 0.0f, 1.0f}, 0.2f, {-1, 0, 0}},
        {"beyond the corner (0, 0, 2)", {-0.2f, 0.0f, 2.3f}, 0.5f - cl, {-0.2f / cl, 0, 0.3f / cl}},
        // The first edge the centre projects onto, not the nearest one.
        {"first projecting edge", {-0.2f, 0.0f, -0.3f}, 0.5f - 1.25f * std::sqrt(2.0f),
         {-1.0f / std::sqrt(2.0f), 0, -1.0f / std::sqrt(2.0f)}},
        // On the triangle's plane: the face normal.
        {"centre on the face", {0.5f, 0.0f, 0.5f}, 0.5f, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float point[3], normal[3];
        float depth = SphereTriangleContact(point, normal, c.centre, 0.5f, GroundTriangle);
        EXPECT_NEAR(depth, c.depth, 1e-5f);
        ExpectVec(normal, c.normal[0], c.normal[1], c.normal[2]);
        ExpectVec(point, c.centre[0] - 0.5f * c.normal[0], c.centre[1] - 0.5f * c.normal[1],
                  c.centre[2] - 0.5f * c.normal[2]);
    }
    // Deeper than the radius and outside in plan view: nothing.
    const float outside[3] = {-0.5f, -1.2f, 0.5f};
    float point[3], normal[3];
    EXPECT_LE(SphereTriangleContact(point, normal, outside, 0.5f, GroundTriangle), 0.0f);
    // A triangle tilted by 45 degrees, the centre more than the radius
    // below it across its face: counted only while over it in plan view.
    const float tilted[9] = {0, 0, 0, 0, 2, 2, 2, 0, 0};
    const float h = 1.0f / std::sqrt(2.0f), third = 2.0f / 3.0f;
    const float under[3] = {third, third - 0.6f * h, third + 0.6f * h};
    const float beyond[3] = {third, third - 1.5f * h, third + 1.5f * h};
    EXPECT_NEAR(SphereTriangleContact(point, normal, under, 0.5f, tilted), 1.1f, 1e-5f);
    ExpectVec(normal, 0, h, -h);
    EXPECT_EQ(SphereTriangleContact(point, normal, beyond, 0.5f, tilted), 0.0f);
    // Centre exactly on an edge: a finite push, the face's normal.
    const float onEdge[3] = {0.0f, 0.0f, 1.0f};
    EXPECT_NEAR(SphereTriangleContact(point, normal, onEdge, 0.5f, GroundTriangle), 0.5f, 1e-6f);
    ExpectVec(normal, 0, 1, 0);
}

TEST_F(ContactTest, SetsPlaceTheirSpheresAndTouchTheGround)
{
    PlacedSet set({Ball(0, 0, -1, 0.5f, 0.7f, 100, 10), Ball(0, 0, 1, 0.5f, 0.7f, 100, 10)});
    dBodyID body = Body(10, 0.4, 10);
    // Turned by 90 degrees about y: the spheres lie along x.
    const float frame[9] = {0, 0, 1, 0, 1, 0, -1, 0, 0};
    const float low[3] = {10, 0.4f, 10}, high[3] = {10, 0.6f, 10};
    EXPECT_EQ(SphereSetTerrainJoints(&set.instance, body, high, frame, terrain), 0);
    EXPECT_EQ(SphereSetTerrainJoints(&set.instance, body, low, frame, terrain), 1);
    ExpectVec(set.world[0].centre, 9, 0.4f, 10);
    ExpectVec(set.world[1].centre, 11, 0.4f, 10);
    EXPECT_EQ(ContactJoints(body), 2);
    // Without a body: contact, no joint.
    EXPECT_EQ(SphereSetTerrainJoints(&set.instance, nullptr, low, frame, terrain), 1);
    EXPECT_EQ(ContactJoints(body), 2);
    PlacedSet empty({});
    EXPECT_EQ(SphereSetTerrainJoints(&empty.instance, body, low, Identity, terrain), 0);
}

// A ceiling at the ground's top passes over only what touches nothing: the
// same contacts as the plain search at every height around the ground, on
// a tilted frame, and a set passed over is left unplaced.
TEST_F(ContactTest, SetsBelowACeilingMeetTheGroundAsWithout)
{
    Shape([](float x, float z) { return 0.05f * x + 0.02f * z; });
    const float c = 0.8f, s = 0.6f;
    const float tilt[9] = {c, -s, 0, s, c, 0, 0, 0, 1};  // about z: local x rises
    const float lows[] = {-0.3f, -0.02f, 0.0f, 0.01f, 0.016f, 0.05f, 0.4f};
    int touched = 0, passed = 0;
    for (float low : lows) {
        PlacedSet plain({Ball(1, 0, 0, 0.5f), Ball(-1, 1.5f, 0.5f, 0.3f)});
        PlacedSet below({Ball(1, 0, 0, 0.5f), Ball(-1, 1.5f, 0.5f, 0.3f)});
        // The first sphere, the lowest, its bottom low above the top of the
        // cells the spheres search (their far corner, x = z = 12).
        float top = 0.05f * 12.0f + 0.02f * 12.0f;
        const float position[3] = {10.0f, top + low + 0.5f - s * 1.0f, 10.0f};
        dBodyID a = Body(10, 1, 10), b = Body(10, 1, 10);
        int expected = SphereSetTerrainJoints(&plain.instance, a, position, tilt, terrain);
        bool placed = true;
        EXPECT_EQ(SphereSetTerrainJointsBelow(&below.instance, b, position, tilt, terrain, top, &placed), expected)
            << low;
        EXPECT_EQ(ContactJoints(b), ContactJoints(a)) << low;
        touched += expected;
        passed += !placed;
        if (!placed)
            EXPECT_EQ(below.world[0].centre[0], 1.0f) << low;
        else
            ExpectVec(below.world[1].centre, plain.world[1].centre[0], plain.world[1].centre[1],
                      plain.world[1].centre[2], 0.0f);
    }
    EXPECT_GT(touched, 0);
    EXPECT_GT(passed, 0);
}

// A set's box lets it be passed over only where the plain height test
// would pass over it too: heights swept finely across the point where the
// lowest bottom meets the ceiling, on frames upright, tilted, upside down,
// too long and NaN.
TEST_F(ContactTest, SetBoxPassesOverOnlyWhatThePlainTestWould)
{
    const std::initializer_list<ShapeSphere> balls = {Ball(1, 0, 0, 0.5f), Ball(-1, 1.5f, 0.5f, 0.3f),
                                                      Ball(0, -0.8f, 0.2f, 0.1f)};
    const float c = 0.8f, s = 0.6f, n = NAN;
    const float frames[][9] = {{1, 0, 0, 0, 1, 0, 0, 0, 1},   {c, -s, 0, s, c, 0, 0, 0, 1},
                               {1, 0, 0, 0, -1, 0, 0, 0, -1}, {1, 0, 0, 0.01f, 1, 0.1f, 0, 0, 1},
                               {1, 0, 0, n, 1, 0, 0, 0, 1}};
    const float ceiling = 3.0f;
    int passed = 0;
    for (const float* frame : frames) {
        PlacedSet plain(balls), boxed(balls);
        SphereSetBox box = SphereSetBoxOf(&boxed.instance);
        ASSERT_EQ(box.set, &boxed.instance);
        for (int step = -200; step <= 200; step++) {
            // Around the height where the lowest bottom is at the ceiling,
            // and once far above it.
            float y = ceiling + 1.0f + (float)step * 1e-3f;
            if (step == 200)
                y = 100.0f;
            const float position[3] = {10.0f, y, 10.0f};
            bool placedPlain = true, placedBoxed = true;
            int expected = SphereSetTerrainJointsBelow(&plain.instance, nullptr, position, frame, terrain, ceiling,
                                                       &placedPlain);
            EXPECT_EQ(SphereSetTerrainJointsBelow(&boxed.instance, nullptr, position, frame, terrain, ceiling,
                                                  &placedBoxed, &box),
                      expected)
                << y;
            EXPECT_EQ(placedBoxed, placedPlain) << y << " " << frame[3] << " " << frame[4];
            passed += !placedPlain;
        }
    }
    EXPECT_GT(passed, 0);
    // No box for a set the height test cannot be bounded for.
    PlacedSet nanRadius({Ball(0, 0, 0, 0.5f), Ball(0, 0, 1, NAN)}), huge({Ball(0, 0, 1e31f, 0.5f)}), empty({});
    for (const ShapeSet* set : {&nanRadius.instance, &huge.instance, &empty.instance, nanRadius.source.get()})
        EXPECT_EQ(SphereSetBoxOf(set).set, nullptr);
}

TEST_F(ContactTest, SetsCollideOnlyWithinTheirBounds)
{
    PlacedSet a({Ball(0, 0, 0, 0.5f)}), b({Ball(0, 0, 0, 0.5f), Ball(0, 0, 2, 0.5f)});
    dBodyID bodyA = Body(0, 0, 0), bodyB = Body(0, 0, 0);
    const float pa[3] = {0, 0, 0};
    struct Case {
        float pb[3];
        int touch;
    };
    const Case cases[] = {{{0, 0, 0.9f}, 1}, {{0, 0, -2.9f}, 1}, {{0, 0, 1.0f}, 0}, {{0, 3.5f, 0}, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(SphereSetsCollide(&a.instance, bodyA, pa, Identity, &b.instance, bodyB, c.pb, Identity,
                                    SphereModeTest),
                  c.touch)
            << c.pb[1] << "," << c.pb[2];
    }
    EXPECT_EQ(ContactJoints(bodyA), 0);
}

// Spheres passed over as far from the wheel are only those the tyre test
// misses: spheres of several sizes swept in and out of touch round a tilted
// wheel, in its plane, off it and on its axis, against the test run sphere
// by sphere.
TEST_F(ContactTest, TyreMissesOnlyWhatTheSphereTestWould)
{
    BikeWheel wheel = Wheel(10, 3, 10);
    dMatrix3 turn;
    dRFromAxisAndAngle(turn, 0.3, 1, 0.2, 0.7);
    dBodySetRotation(wheel.body, turn);
    wheel.contactDepth = 1.0f;  // keeps its own contact: only the answer counts
    const dReal* w = dBodyGetPosition(wheel.body);
    dVector3 tip;
    dBodyGetRelPointPos(wheel.body, 1, 0, 0, tip);
    const float centre[3] = {(float)w[0], (float)w[1], (float)w[2]};
    const float axis[3] = {(float)(tip[0] - w[0]), (float)(tip[1] - w[1]), (float)(tip[2] - w[2])};
    const float directions[][3] = {{0, 1, 0}, {0, 0.6f, -0.8f}, {0.6f, 0.8f, 0}, {1, 0, 0}, {-0.48f, 0.6f, 0.64f}};
    const float gaps[] = {-0.05f, -1e-4f, 0.0f, 1e-5f, 1e-4f, 1e-3f, 0.05f, 2.0f};
    int touching = 0, apart = 0;
    for (const float* dir : directions) {
        dVector3 d;
        dBodyVectorToWorld(wheel.body, dir[0], dir[1], dir[2], d);
        for (float radius : {0.05f, 0.5f})
            for (float gap : gaps) {
                float r = wheel.rimRadius + wheel.tyreRadius + radius + gap;
                PlacedSet set({Ball(centre[0] + (float)d[0] * r, centre[1] + (float)d[1] * r, centre[2] + (float)d[2] * r,
                                    radius)});
                const ShapeSphere& s = set.instance.spheres[0];
                ShapeSphere tyre{{0, 0, 0}, wheel.tyreRadius, 1.0f, 25000.0f, 2500.0f};
                RimClosestPoint(tyre.centre, centre, axis, wheel.rimRadius, s.centre);
                int expected = SphereSphereContact(&tyre, nullptr, &s, nullptr, SphereModeTest, nullptr);
                EXPECT_EQ(SphereSetWheelCollidePlaced(&set.instance, nullptr, &wheel, SphereModeTest), expected)
                    << dir[0] << "," << dir[1] << "," << dir[2] << " gap " << gap << " radius " << radius;
                touching += expected;
                apart += !expected;
            }
    }
    EXPECT_GT(touching, 0);
    EXPECT_GT(apart, 0);
}

TEST_F(ContactTest, TyreAgainstASetSphere)
{
    BikeWheel wheel = Wheel(10, 3, 10);
    // A post beside the wheel's lowest rim point, a little into the tyre.
    PlacedSet post({Ball(0, 0, 0, 0.5f, 0.4f, 3000, 300)});
    const float at[3] = {10, 3 - 0.8f - 0.7f, 10};
    EXPECT_EQ(SphereSetWheelCollide(&post.instance, nullptr, at, Identity, &wheel, SphereModeJoint), 1);
    // The wheel had no ground contact: it takes this one.
    EXPECT_NEAR(wheel.contactDepth, 0.1f, 1e-5f);
    ExpectVec(wheel.contactNormal, 0, -1, 0);
    ExpectVec(wheel.contactPoint, 10, 3 - 0.8f - 0.25f, 10);
    EXPECT_EQ(ContactJoints(wheel.body), 1);
    // A wheel already on the ground keeps its ground contact.
    wheel.contactDepth = 0.05f;
    wheel.contactNormal[1] = 1;
    EXPECT_EQ(SphereSetWheelCollide(&post.instance, nullptr, at, Identity, &wheel, SphereModeJoint), 1);
    EXPECT_EQ(wheel.contactDepth, 0.05f);
    EXPECT_EQ(wheel.contactNormal[1], 1);
    // A post on the axle: the rim's first axis-aligned direction.
    const float onAxis[3] = {12.1f, 3, 10};
    wheel.contactDepth = 0;
    EXPECT_EQ(SphereSetWheelCollide(&post.instance, nullptr, onAxis, Identity, &wheel, SphereModeTest), 0);
    const float out[3] = {10 + 0.8f + 1.0f, 3, 10};
    EXPECT_EQ(SphereSetWheelCollide(&post.instance, nullptr, out, Identity, &wheel, SphereModeTest), 0);
}
