/*
 * Checks ground contact from the bottom up: the softness numbers and normals of a contact record,
 * the rim and plane geometry, the walk over terrain cells, and finally joints on real bodies. The
 * plain tests are pure arithmetic, while those on ContactTest use its physics world and its field
 * of 33 x 33 samples 2 ft apart. Joints collect in ContactGroup and stay on their bodies until it
 * is emptied. Contacts can also be noted in a batch, which a thread opens, fills and closes; they
 * become joints when the batch is made.
 */
#include "bike/contact_joint.h"
#include "bike/sphere_contact.h"
#include "tests/bike/contact_fixture.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <random>
#include <thread>

TEST(ContactJoint, SoftnessOfTheThreeStiffnessPairs)
{
    struct Case {
        // The expected values treat the pair as a spring and damper over one tick h = 1/128 s: cfm
        // = 1 / (h * spring + damping) and erp = h * spring * cfm. For 2500 and 250, h * spring is
        // 19.53, so cfm is 1 / 269.53 = 32 / 8625 and erp is 19.53 / 269.53 = 5 / 69. Ten times
        // both values keeps erp and divides cfm by ten.
        double spring, damping, cfm, erp;
    };
    const Case cases[] = {
        {2500, 250, 32.0 / 8625, 5.0 / 69},
        {1000, 200, 16.0 / 3325, 5.0 / 133},
        {25000, 2500, 16.0 / 43125, 5.0 / 69},
    };
    for (const Case& c : cases) {
        float erp, cfm;
        ContactSoftness(c.spring, c.damping, &erp, &cfm);
        EXPECT_FLOAT_EQ(cfm, (float)c.cfm) << c.spring;
        EXPECT_FLOAT_EQ(erp, (float)c.erp) << c.spring;
    }
}

TEST(ContactJoint, ChosenNormalsNeverPointDown)
{
    struct Case {
        float in[3], out[3];
    };
    // A downward normal loses its vertical part and is scaled to unit length again, so (0.6, -0.8,
    // 0) becomes (1, 0, 0). Where almost nothing horizontal is left, or the input is zero or NaN,
    // straight up takes its place. A normal that already points up is just normalised.
    const Case cases[] = {
        {{0.001f, -1.0f, 0.001f}, {0, 1, 0}},
        {{0.6f, -0.8f, 0.0f}, {1, 0, 0}},
        {{0.0f, -0.8f, -0.6f}, {0, 0, -1}},
        {{0.0f, 2.0f, 0.0f}, {0, 1, 0}},
        {{0.6f, 0.8f, 0.0f}, {0.6f, 0.8f, 0}},
        {{0.0f, 0.0f, 0.0f}, {0, 1, 0}},
        {{NAN, 1.0f, 0.0f}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        float n[3] = {c.in[0], c.in[1], c.in[2]};
        ContactNormalCorrect(n);
        SCOPED_TRACE(c.in[1]);
        ExpectVec(n, c.out[0], c.out[1], c.out[2]);
    }
}

TEST(ContactJoint, RimClosestPointTakesAnAxisDirectionOnTheAxis)
{
    struct Case {
        float axis[3], target[3], expected[3];
    };
    const float c[3] = {1, 2, 3};
    // The result is the centre plus 0.5 along the target's offset with its axial part removed. In
    // the fourth row the offset (8, 0, 4) loses its x part, leaving +z and so (1, 2, 3.5). The
    // axes of length 2 show that the axis need not be a unit vector, and in the third row the
    // target is the centre itself.
    const Case cases[] = {
        // On the axis: the first axis-aligned direction across it.
        {{1, 0, 0}, {6, 2, 3}, {1, 2.5f, 3}},
        {{0, 1, 0}, {1, -4, 3}, {1.5f, 2, 3}},
        {{0, 0, 2}, {1, 2, 3}, {1.5f, 2, 3}},
        // Off the axis: along the target's part across the axis.
        {{1, 0, 0}, {9, 2, 7}, {1, 2, 3.5f}},
        {{0, 2, 0}, {-3, 8, 3}, {0.5f, 2, 3}},
    };
    for (const Case& k : cases) {
        float out[3];
        RimClosestPoint(out, c, k.axis, 0.5f, k.target);
        SCOPED_TRACE(k.target[0]);
        ExpectVec(out, k.expected[0], k.expected[1], k.expected[2]);
    }
}

TEST(ContactJoint, PlanesAndLines)
{
    const float a[3] = {0, 1, 0}, d[3] = {0, 3, 0}, p[3] = {5, -2, 7};
    // The plane is y = 1 with a normal of length 3. The point at y = -2 is 3 away: the normal's
    // length does not scale the distance, and it comes out positive below the plane.
    EXPECT_FLOAT_EQ(PointPlaneDistance(a, d, p), 3.0f);
    float x[3];
    const float l[3] = {1, 5, 1}, down[3] = {0, -2, 0}, along[3] = {1, 0, 0};
    EXPECT_EQ(LinePlaneIntersect(x, l, down, a, d), 1);
    ExpectVec(x, 1, 1, 1);
    // A line parallel to the plane returns 0, but the output is still written, with the line's own
    // starting point.
    EXPECT_EQ(LinePlaneIntersect(x, l, along, a, d), 0);
    ExpectVec(x, 1, 5, 1);
    // A tyre point: the rim's lowest point, then the tyre's radius down.
    float tyre[3] = {3, -10, 0};
    const float up[3] = {0, 1, 0}, centre[3] = {3, 1, 0}, axis[3] = {1, 0, 0};
    // The first argument is both the target and the result. The rim's lowest point is 1 - 0.8 =
    // 0.2, and the tyre's 0.3 below that gives -0.1.
    TyreSurfacePoint(tyre, up, centre, axis, 0.8f, 0.3f);
    ExpectVec(tyre, 3, -0.1f, 0);
}

TEST_F(ContactTest, CellsSplitAlongTheHeightSamplersDiagonal)
{
    struct Case {
        int x, z;
        int ends[2][2];  // the diagonal's two grid points
    };
    // The diagonal alternates like a chessboard: where x + z is even it runs from (x, z) to (x +
    // 1, z + 1), where it is odd from (x, z + 1) to (x + 1, z).
    const Case cases[] = {{2, 4, {{2, 4}, {3, 5}}}, {2, 5, {{2, 6}, {3, 5}}}, {3, 5, {{3, 5}, {4, 6}}}};
    for (const Case& c : cases) {
        float t[2][9];
        TerrainCellTriangles(terrain, c.x, c.z, t);
        // Both triangles hold both ends of the diagonal.
        for (const auto& end : c.ends)
            for (const float* triangle : t) {
                // Each triangle is three x, y, z corners in feet, so grid indices are doubled for
                // the 2 ft spacing. A count of one also rules out a corner used twice.
                int found = 0;
                for (int k = 0; k < 3; k++)
                    found += triangle[3 * k] == 2.0f * (float)end[0] && triangle[3 * k + 2] == 2.0f * (float)end[1];
                EXPECT_EQ(found, 1) << c.x << "," << c.z;
            }
    }
}

TEST_F(ContactTest, WalkedTrianglesPointUpAndMatchTheHeightSampler)
{
    std::mt19937 random(17);
    std::uniform_real_distribution<float> height(-6.0f, 6.0f), unit(0.0f, 1.0f);
    Shape([&](float, float) { return height(random); });
    // Cells inside, on and beyond the border of the 32 x 32 field.
    for (int z = -2; z < 35; z++)
        for (int x = -2; x < 35; x++) {
            float t[2][9];
            TerrainCellTriangles(terrain, x, z, t);
            for (const float* v : t) {
                float e1[3] = {v[3] - v[0], v[4] - v[1], v[5] - v[2]};
                float e2[3] = {v[6] - v[0], v[7] - v[1], v[8] - v[2]};
                // This is the vertical part of e1 x e2, which depends on the x and z edges alone.
                // Being positive, it fixes the winding whatever the random heights, and shows that
                // cells beyond the border are not squashed flat in plan.
                float ny = e1[2] * e2[0] - e1[0] * e2[2];
                ASSERT_GT(ny, 0.0f) << x << "," << z;
                // A point inside the triangle lies on the sampler's surface.
                float u = unit(random) * 0.5f, w = unit(random) * 0.5f;
                // With both weights at most 0.5 their sum cannot pass 1, so the point stays within
                // the triangle.
                float px = v[0] + u * e1[0] + w * e2[0], pz = v[2] + u * e1[2] + w * e2[2];
                float py = v[1] + u * e1[1] + w * e2[1];
                EXPECT_NEAR(TerrainHeightAt(terrain, px, pz), py, 1e-3) << x << "," << z;
            }
        }
}

TEST_F(ContactTest, CellRangeCoversTheReachAndRefusesWildCentres)
{
    TerrainCellRange r;
    // The reach in x runs from 3.9 to 6.1 ft, or 1.95 to 3.05 spacings, so the range goes out to
    // samples 1 and 4. In z it is 3.95 to 5.05, giving 3 and 6.
    ASSERT_EQ(TerrainCellRangeAround(terrain, 5.0f, 9.0f, 1.1f, &r), 1);
    EXPECT_EQ(r.x0, 1);
    EXPECT_EQ(r.x1, 4);
    EXPECT_EQ(r.z0, 3);
    EXPECT_EQ(r.z1, 6);
    EXPECT_EQ(TerrainCellRangeAround(terrain, 4.0f, 4.0f, 0.0f, &r), 0);
    EXPECT_EQ(TerrainCellRangeAround(terrain, NAN, 4.0f, 1.0f, &r), 0);
    EXPECT_EQ(TerrainCellRangeAround(terrain, 4.0f, INFINITY, 1.0f, &r), 0);
    // A finite centre can be refused too: 1e30 ft is far beyond what an int cell index can hold.
    EXPECT_EQ(TerrainCellRangeAround(terrain, 1e30f, 4.0f, 1.0f, &r), 0);
}

TEST_F(ContactTest, RangeTopIsTheClampedWalksTopAcrossTheFieldsEdges)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<float> height(-6.0f, 6.0f);
    Shape([&](float x, float z) { return x < 8.0f && z < 8.0f ? 0.0f : height(random); });
    // Signed zeros at the corner: the walk keeps the first it meets.
    int s = terrain->samplesPerSide;
    // The samples around this corner are all zero, so a range there ties between -0.0 and 0.0. The
    // strict comparison in the plain walk keeps the -0.0 it meets first.
    terrain->heights[0] = -0.0f;
    auto plain = [&](const TerrainCellRange& r) {
        float top = -INFINITY;
        for (int j = r.z0; j <= r.z1; j++)
            for (int i = r.x0; i <= r.x1; i++) {
                float h = terrain->heights[(j < 0 ? 0 : j >= s ? s - 1 : j) * s + (i < 0 ? 0 : i >= s ? s - 1 : i)];
                top = h > top ? h : top;
            }
        return top;
    };
    // Some ranges straddle an edge and others lie wholly outside, such as x from -5 to -2, where
    // clamping leaves just column 0. The last one covers the whole field and more.
    const TerrainCellRange ranges[] = {{-3, 1, -2, 2},   {-3, 2, -3, 2},   {30, 36, 5, 9},  {34, 38, 34, 37},
                                       {-5, -2, 10, 14}, {10, 12, -6, -1}, {3, 7, 28, 40}, {0, 32, 0, 32},
                                       {-40, 50, -9, 45}};
    for (const TerrainCellRange& r : ranges) {
        float fast = TerrainRangeTop(terrain, r), slow = plain(r);
        // The bits are compared because -0.0 == 0.0 would hide a different choice between equal
        // tops.
        EXPECT_EQ(std::bit_cast<uint32_t>(fast), std::bit_cast<uint32_t>(slow)) << r.x0 << "," << r.z0;
    }
}

TEST_F(ContactTest, SphereOnFlatGroundTouchesOnlyWithDepth)
{
    dBodyID body = Body(10, 0.5, 10);
    // At radius 0.5 the first centre just touches with depth 0, which is no contact; the second is
    // 0.01 ft deep. Both stand over a grid point where several triangles meet, yet one joint is
    // expected.
    const float resting[3] = {10, 0.5f, 10}, pressed[3] = {10, 0.49f, 10};
    EXPECT_EQ(SphereTerrainJointIsotropic(terrain, resting, 0.5f, 1.0f, body), 0);
    EXPECT_EQ(ContactJoints(body), 0);
    EXPECT_EQ(SphereTerrainJointIsotropic(terrain, pressed, 0.5f, 1.0f, body), 1);
    ASSERT_EQ(ContactJoints(body), 1);
    dJointFeedback feedback{};
    // The library fills this struct during dWorldStep, so it has to be attached before the step.
    // It belongs to the test and can still be read once the joint is gone.
    dJointSetFeedback(dBodyGetJoint(body, 0), &feedback);
    dWorldStep(PhysicsWorld, TickSeconds);
    dJointGroupEmpty(ContactGroup);
    // The ground pushed up, not sideways.
    EXPECT_GT(feedback.f1[1], 0.0);
    EXPECT_NEAR(feedback.f1[0], 0.0, 1e-9);
    EXPECT_NEAR(feedback.f1[2], 0.0, 1e-9);
    // Without a body there is contact and no joint.
    EXPECT_EQ(SphereTerrainJointIsotropic(terrain, pressed, 0.5f, 1.0f, nullptr), 1);
    EXPECT_EQ(ContactJoints(body), 0);
}

TEST(ContactJoint, DirectionRecordsFollowTheNormal)
{
    const float point[3] = {0, 0, 0}, up[3] = {0, 1, 0};
    const float parallel[3] = {0, 2, 0}, across[3] = {0, 0, 3};
    // A direction parallel to the normal leaves nothing to cross with it, so the record has no
    // friction direction and mu holds all round.
    dContact c = SphereGroundRecord(point, up, 0.1f, 1.0f, 0.25f, parallel);
    EXPECT_EQ(c.surface.mode, dContactApprox1_1 | dContactApprox1_2 | dContactSoftERP | dContactSoftCFM);
    EXPECT_EQ(c.surface.mu, 1.0);
    c = SphereGroundRecord(point, up, 0.1f, 1.0f, 0.25f, across);
    EXPECT_EQ(c.surface.mode,
              dContactApprox1_1 | dContactApprox1_2 | dContactSoftERP | dContactSoftCFM | dContactFDir1 | dContactMu2);
    EXPECT_EQ(c.surface.mu2, 0.25);
    // The normal (0, 1, 0) crossed with (0, 0, 3) and normalised is +x. That axis takes mu, and
    // the second friction axis, along the direction passed in, takes mu2 = 0.25.
    ExpectVec(c.fdir1, 1, 0, 0);
    float erp, cfm;
    ContactSoftness(2500, 250, &erp, &cfm);
    EXPECT_EQ(c.surface.soft_erp, erp);
    EXPECT_EQ(c.surface.soft_cfm, cfm);
}

TEST_F(ContactTest, RecordsThatAreNotFiniteMakeNoJoint)
{
    dBodyID body = Body(0, 0, 0);
    const float point[3] = {0, 0, 0}, up[3] = {0, 1, 0}, bad[3] = {0, NAN, 0};
    dContact c = ContactRecordMake(point, bad, 0.1f, 1.0f, 2500, 250);
    EXPECT_EQ(ContactJointCreate(&c, body, nullptr), nullptr);
    c = ContactRecordMake(point, up, INFINITY, 1.0f, 2500, 250);
    EXPECT_EQ(ContactJointCreate(&c, body, nullptr), nullptr);
    c = ContactRecordMake(point, up, 0.1f, 1.0f, 2500, 250);
    EXPECT_NE(ContactJointCreate(&c, body, nullptr), nullptr);
    EXPECT_EQ(ContactJoints(body), 1);
}

// Contacts noted in batches on two threads and made afterwards stand in
// the body's joint list as the same contacts made directly in that order,
// each with its feedback; a record that is not finite is not noted.
TEST_F(ContactTest, BatchedContactsAreMadeInTheOrderNoted)
{
    dBodyID direct = Body(0, 0, 0), batched = Body(8, 0, 0);
    dJointFeedback feedback[2][3];
    // The x offset matches each body's position, so both bodies get the same contacts relative to
    // themselves. The depths 0.01, 0.02 and 0.03 make the order of the three matter.
    auto record = [](int k, float x) {
        const float point[3] = {x + (float)k, 0, 0}, up[3] = {0, 1, 0};
        return ContactRecordMake(point, up, 0.01f * (float)(k + 1), 1.0f, 2500, 250);
    };
    for (int k = 0; k < 3; k++) {
        dContact c = record(k, 0);
        ContactJointCreate(&c, direct, nullptr, &feedback[0][k]);
    }
    ContactBatch batches[2];
    auto note = [&](int batch, int first, int last) {
        ContactBatchOpen(&batches[batch]);
        for (int k = first; k <= last; k++) {
            dContact c = record(k, 8);
            // While a batch is open on the calling thread the contact is noted there and null
            // comes back, so null does not mean refused here.
            EXPECT_EQ(ContactJointCreate(&c, batched, nullptr, &feedback[1][k]), nullptr);
        }
        const float point[3] = {8, 0, 0}, bad[3] = {0, NAN, 0};
        dContact c = ContactRecordMake(point, bad, 0.1f, 1.0f, 2500, 250);
        ContactJointCreate(&c, batched, nullptr);
        ContactBatchClose();
    };
    // Each thread has its own open batch, so contact 2 goes to batch 1 while this thread notes 0
    // and 1 in batch 0. The join must come before the entries are read.
    std::thread second(note, 1, 2, 2);
    note(0, 0, 1);
    second.join();
    EXPECT_EQ(dBodyGetNumJoints(batched), 0) << "made before ContactBatchMake";
    ASSERT_EQ(batches[0].entries.size(), 2u);
    ASSERT_EQ(batches[1].entries.size(), 1u);
    // Making batch 0 before batch 1 restores the order 0, 1, 2, whichever thread finished first.
    for (ContactBatch& batch : batches)
        ContactBatchMake(&batch);
    EXPECT_TRUE(batches[0].entries.empty());
    ASSERT_EQ(dBodyGetNumJoints(direct), 3);
    ASSERT_EQ(dBodyGetNumJoints(batched), 3);
    for (int i = 0; i < 3; i++) {
        dJointID a = dBodyGetJoint(direct, i), b = dBodyGetJoint(batched, i);
        EXPECT_EQ(dJointGetType(b), dJointTypeContact);
        // The pointers are compared as offsets into their own arrays, which gives the contact
        // number k for each joint and so proves the order.
        EXPECT_EQ(dJointGetFeedback(a) - feedback[0], dJointGetFeedback(b) - feedback[1]) << i;
    }
    // A step moves both bodies alike.
    dWorldStep(PhysicsWorld, TickSeconds);
    // Only the height is compared because the bodies stand 8 ft apart in x. The velocities must
    // match to the last bit.
    EXPECT_EQ(dBodyGetPosition(direct)[1], dBodyGetPosition(batched)[1]);
    EXPECT_EQ(memcmp(dBodyGetLinearVel(direct), dBodyGetLinearVel(batched), 3 * sizeof(dReal)), 0);
    EXPECT_EQ(memcmp(dBodyGetAngularVel(direct), dBodyGetAngularVel(batched), 3 * sizeof(dReal)), 0);
}
