#include "bike/contact_joint.h"
#include "bike/sphere_contact.h"
#include "bike/wheel_contact.h"
#include "tests/bike/contact_fixture.h"

#include <cmath>
#include <cstring>
#include <random>

namespace {

const float XAxis[3] = {1, 0, 0};

// One triangle of the ground plane y = 0, normal up.
const float GroundTriangle[9] = {0, 0, 0, 0, 0, 2, 2, 0, 0};

} // namespace

TEST_F(ContactTest, WheelAFootAboveFlatGround)
{
    BikeWheel wheel = Wheel(11.3, 1.0, 9.4);
    float point[3], normal[3], depth;
    ASSERT_EQ(WheelFieldContact(terrain, &wheel, point, normal, &depth), 1);
    EXPECT_NEAR(depth, 0.1f, 1e-5f);
    ExpectVec(normal, 0, 1, 0);
    ExpectVec(point, 11.3f, -0.1f, 9.4f);
    ASSERT_EQ(WheelTerrainProbe(terrain, &wheel, point, normal, &depth), 1);
    EXPECT_NEAR(depth, 0.1f, 1e-5f);

    const float still[3] = {0, 0, 0};
    dContact c = WheelContactRecord(terrain, &wheel, point, normal, depth, still, 1.0f);
    float erp, cfm;
    ContactSoftness(1000.0 + 24000.0 / 27, 200.0 + 2300.0 / 27, &erp, &cfm);
    EXPECT_NEAR(c.surface.soft_erp, erp, 1e-6);
    EXPECT_NEAR(c.surface.soft_cfm, cfm, 1e-8);

    ASSERT_EQ(WheelTerrainContact(terrain, &wheel, 1.0f), 1);
    EXPECT_EQ(ContactJoints(wheel.body), 1);
    EXPECT_NEAR(wheel.contactDepth, 0.1f, 1e-5f);
    ExpectVec(wheel.contactPoint, 11.3f, -0.1f, 9.4f);

    // Lifted clear: depth 0 and the old block otherwise kept.
    dBodySetPosition(wheel.body, 11.3, 1.2, 9.4);
    EXPECT_EQ(WheelTerrainContact(terrain, &wheel, 1.0f), 0);
    EXPECT_EQ(wheel.contactDepth, 0.0f);
    ExpectVec(wheel.contactPoint, 11.3f, -0.1f, 9.4f);
}

TEST_F(ContactTest, WheelFaceCases)
{
    struct Case {
        const char* what;
        float centre[3];
        float depth;
        float point[3];
    };
    const Case cases[] = {
        {"above", {0.7f, 1.0f, 0.4f}, 0.1f, {0.7f, -0.1f, 0.4f}},
        {"crossing", {0.7f, 0.5f, 0.4f}, 0.6f, {0.7f, -0.6f, 0.4f}},
        {"sunk", {0.7f, -2.0f, 0.4f}, 1.6f, {0.7f, -2.8f, 0.4f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float point[3], normal[3];
        float depth = RimTriangleContact(point, normal, c.centre, XAxis, 0.8f, 0.3f, GroundTriangle);
        EXPECT_NEAR(depth, c.depth, 1e-5f);
        ExpectVec(normal, 0, 1, 0);
        ExpectVec(point, c.point[0], c.point[1], c.point[2]);
    }
    // A rim lying flat on the triangle's plane gives nothing either way.
    const float flat[3] = {0.7f, 0.1f, 0.4f}, upAxis[3] = {0, 1, 0};
    float point[3], normal[3];
    EXPECT_EQ(RimTriangleContact(point, normal, flat, upAxis, 0.8f, 0.3f, GroundTriangle), 0.0f);
    EXPECT_EQ(RimTriangleContactWithEdges(point, normal, flat, upAxis, 0.8f, 0.3f, GroundTriangle), 0.0f);
}

TEST_F(ContactTest, WheelEdgeThroughTheRimsDisc)
{
    // The rim crosses the plane beside the triangle, and the edge from
    // (2, 0, 0) to (0, 0, 0) passes through its disc.
    const float centre[3] = {0.5f, 0.3f, -0.5f};
    float point[3], normal[3];
    float depth = RimTriangleContactWithEdges(point, normal, centre, XAxis, 0.8f, 0.3f, GroundTriangle);
    EXPECT_NEAR(depth, 0.3f, 1e-5f);
    float length = std::sqrt(0.36f + 1.0f);
    ExpectVec(normal, 0, 0.6f / length, -1.0f / length);
    EXPECT_EQ(RimTriangleContact(point, normal, centre, XAxis, 0.8f, 0.3f, GroundTriangle), depth);
    // The edge through the very centre has no direction across it: the
    // face normal stands in.
    const float onEdge[3] = {0.5f, 0.0f, -1e-30f};
    depth = RimTriangleContactWithEdges(point, normal, onEdge, XAxis, 0.8f, 0.3f, GroundTriangle);
    EXPECT_GT(depth, 0.0f);
    ExpectVec(normal, 0, 1, 0);
    EXPECT_TRUE(std::isfinite(point[0]) && std::isfinite(point[1]) && std::isfinite(point[2]));
}

TEST_F(ContactTest, WheelNearAnEdgeOrCorner)
{
    struct Case {
        const char* what;
        float centre[3];
        float distance;
    };
    // The rim in the plane x = c.x, radius 0.8; the triangle's edges and
    // corners in the ground plane.
    const Case cases[] = {
        // Beyond the corner (0, 0, 0), in the plane of the edge along z.
        {"corner", {0.0f, 0.9f, -0.3f}, std::sqrt(0.9f * 0.9f + 0.3f * 0.3f) - 0.8f},
        // Beside the edge x = 0: the rim's disc is 0.4 off it.
        {"edge", {-0.4f, 0.5f, 1.0f}, 0.4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float point[3], normal[3];
        const float face[3] = {0, 4, 0};
        float distance = RimEdgeContact(point, normal, c.centre, XAxis, 0.8f, 0.3f, GroundTriangle, face);
        EXPECT_NEAR(distance, c.distance, 1e-4f);
        EXPECT_NEAR(RimTriangleContactWithEdges(point, normal, c.centre, XAxis, 0.8f, 0.3f, GroundTriangle),
                    0.3f - c.distance, 1e-4f);
    }
}

// The search within a limit passes over edges and corners by bounds; they
// must never hide the true nearest piece when it lies within the limit.
TEST(WheelEdgeSearch, ALimitChangesOnlyWhatLiesBeyondIt)
{
    const float triangle[9] = {0.0f, 0.0f, 0.0f, 0.1f, 0.3f, 2.0f, 2.0f, -0.2f, 0.1f};
    const float face[3] = {0.43f, 3.99f, -0.62f};  // (V1 - V0) x (V2 - V0)
    std::mt19937 random(51);
    std::uniform_real_distribution<float> place(-1.5f, 3.5f), turn(-1.0f, 1.0f);
    int within = 0, beyond = 0;
    for (int n = 0; n < 3000; n++) {
        const float centre[3] = {place(random), 0.4f * place(random), place(random)};
        float axis[3] = {turn(random), 0.3f * turn(random), turn(random)};
        float point[3], normal[3];
        float full = RimEdgeContact(point, normal, centre, axis, 0.75f, 0.33f, triangle, face);
        const float offsets[] = {-0.2f, -0.02f, -1.0f / 256.0f, -1.0f / 512.0f, 0.0f, 0.02f, 0.2f};
        for (float offset : offsets) {
            float limit = full + offset;
            float p[3], m[3];
            float d = RimEdgeContactWithin(p, m, centre, axis, 0.75f, 0.33f, triangle, face, limit);
            if (full <= limit) {
                within++;
                ASSERT_EQ(d, full) << n;
                ASSERT_EQ(memcmp(p, point, sizeof p), 0) << n;
                ASSERT_EQ(memcmp(m, normal, sizeof m), 0) << n;
            } else {
                beyond++;
                ASSERT_GT(d, limit) << n;
            }
        }
        float p[3], m[3];
        EXPECT_EQ(RimEdgeContactWithin(p, m, centre, axis, 0.75f, 0.33f, triangle, face, INFINITY), full);
    }
    EXPECT_GT(within, 0);
    EXPECT_GT(beyond, 0);
}

// Edges that cross the wheel's plane, lie in it or run beside it, just
// beyond or within the limit, where the bound that spares their search is
// closest to being wrong.
TEST(WheelEdgeSearch, EdgesJustBeyondTheLimitAreBoundRight)
{
    struct Case {
        float centre[3], axis[3], a[3], b[3];
    };
    const Case cases[] = {
        {{0, 1, 0}, {1, 0, 0}, {-1, 0.05f, 0}, {1, 0.05f, 0}},               // across the plane under the rim
        {{0, 1, 0}, {1, 0, 0}, {-1, 0.05f, -0.8f}, {1, 0.05f, 0.6f}},        // across it at a slant
        {{0, 1, 0}, {1, 0, 0}, {0, 0.05f, -1}, {0, 0.05f, 1}},               // in the plane
        {{0, 1, 0}, {1, 0, 0}, {0.25f, 0.3f, -1}, {0.25f, 0.3f, 1}},         // beside it
        {{0, 1, 0}, {1, 0, 0}, {0.3f, 0.3f, -1}, {-0.1f, 0.3f, 1}},          // nearest off the plane
        {{0, 1, 0}, {1, 0, 0}, {0.4f, 0.2f, -1}, {-0.2f, 0.25f, 1}},
        {{0, 1, 0}, {1, 0, 0}, {-1, 1, 0.3f}, {1, 1, 0.3f}},                 // through the disc
        {{0.1f, 0.95f, -0.2f}, {1, 0.3f, 0.2f}, {-1, 0.05f, -0.8f}, {1, 0.05f, 0.6f}},  // a leaning wheel
        {{600.1f, 1, 900.3f}, {1, 0, 0.1f}, {599, 0.1f, 900.2f}, {601, 0.05f, 900.4f}},  // far out in the field
    };
    const float offsets[] = {-1.0f / 64.0f, -1.0f / 128.0f, -1.0f / 256.0f, -1.0f / 512.0f, -1e-4f, 0.0f, 1e-4f};
    for (const Case& k : cases) {
        // The third corner lies far below, out of reach.
        const float triangle[9] = {k.a[0], k.a[1], k.a[2], k.b[0], k.b[1], k.b[2], k.a[0], k.a[1] - 4.0f, k.a[2] + 3.0f};
        float e1[3], e2[3], face[3];
        for (int i = 0; i < 3; i++) {
            e1[i] = triangle[3 + i] - triangle[i];
            e2[i] = triangle[6 + i] - triangle[i];
        }
        for (int i = 0; i < 3; i++)
            face[i] = e1[(i + 1) % 3] * e2[(i + 2) % 3] - e1[(i + 2) % 3] * e2[(i + 1) % 3];
        float point[3], normal[3];
        float full = RimEdgeContact(point, normal, k.centre, k.axis, 0.75f, 0.33f, triangle, face);
        ASSERT_TRUE(full > 0.02f && full < 0.6f) << full;
        for (float offset : offsets) {
            float limit = full + offset, p[3], m[3];
            float d = RimEdgeContactWithin(p, m, k.centre, k.axis, 0.75f, 0.33f, triangle, face, limit);
            if (full <= limit) {
                EXPECT_EQ(d, full) << offset;
                EXPECT_EQ(memcmp(p, point, sizeof p), 0) << offset;
                EXPECT_EQ(memcmp(m, normal, sizeof m), 0) << offset;
            } else {
                EXPECT_GT(d, limit) << offset;
            }
        }
    }
}

TEST_F(ContactTest, WheelBeyondTheLastRowMeetsItsHeight)
{
    Shape([](float, float z) { return 0.1f * z; });  // 6.4 ft at the last row
    BikeWheel wheel = Wheel(20.3, 7.4, 75.3);
    float point[3], normal[3], depth;
    ASSERT_EQ(WheelFieldContact(terrain, &wheel, point, normal, &depth), 1);
    EXPECT_NEAR(depth, 0.1f, 1e-4f);
    ExpectVec(normal, 0, 1, 0);
    EXPECT_NEAR(point[1], 6.3f, 1e-4f);
}

TEST(WheelContact, ProbeGoesFromTheMiddleOutwards)
{
    struct Case {
        int first, count;
        int order[5];
    };
    const Case cases[] = {{3, 5, {5, 6, 4, 7, 3}}, {0, 4, {1, 2, 0, 3}}, {-2, 3, {-1, 0, -2}}, {7, 1, {7}}};
    for (const Case& c : cases)
        for (int k = 0; k < c.count; k++)
            EXPECT_EQ(WheelProbeIndex(c.first, c.count, k), c.order[k]) << c.first << " step " << k;
}

TEST_F(ContactTest, TileFrictionInterpolatesInSquaredSpeed)
{
    terrain->frictionValues[1][0] = 1.2f;
    terrain->frictionSpeeds[1][0] = 5.0f;
    terrain->frictionValues[1][1] = 0.8f;
    terrain->frictionSpeeds[1][1] = 15.0f;
    terrain->frictionValues[2][0] = 0.9f;  // no friction lines: one value
    struct Case {
        int tile;
        float speed, mu;
    };
    const Case cases[] = {{1, 0.0f, 1.2f}, {1, 3.0f, 1.2f},  {1, 5.0f, 1.2f},  {1, std::sqrt(125.0f), 1.0f},
                          {1, 15.0f, 0.8f}, {1, 40.0f, 0.8f}, {2, 0.0f, 0.9f}, {2, 50.0f, 0.9f}};
    for (const Case& c : cases)
        EXPECT_NEAR(TileFriction(terrain, c.tile, c.speed * c.speed), c.mu, 1e-5f) << c.tile << " at " << c.speed;

    // The tile under the contact point, times the friction scale.
    int n = 1 << terrain->sizeExponent;
    terrain->tileMap[3 * n + 2] = 1;  // x 8..12, z 12..16
    BikeWheel wheel = Wheel(9.0, 1.0, 13.0);
    const float point[3] = {9.0f, -0.1f, 13.0f}, up[3] = {0, 1, 0}, velocity[3] = {0, 0, -std::sqrt(125.0f)};
    EXPECT_EQ(TileAt(terrain, point[0], point[2]), 1);
    EXPECT_NEAR(WheelContactRecord(terrain, &wheel, point, up, 0.1f, velocity, 0.625f).surface.mu, 0.625, 1e-5);
    EXPECT_NEAR(WheelContactRecord(terrain, &wheel, point, up, 0.1f, velocity, 1.0f).surface.mu, 1.0, 1e-5);
}

TEST_F(ContactTest, TilesOutsideTheFieldAreItsEdgeTiles)
{
    int n = 1 << terrain->sizeExponent;
    terrain->tileMap[0] = 3;
    terrain->tileMap[n * n - 1] = 4;
    EXPECT_EQ(TileAt(terrain, -50.0f, -1.0f), 3);
    EXPECT_EQ(TileAt(terrain, NAN, NAN), 3);
    EXPECT_EQ(TileAt(terrain, 500.0f, 64.0f), 4);
    EXPECT_EQ(TileAt(terrain, 1e30f, 1e30f), 4);
}

TEST_F(ContactTest, FrictionFacesTheSlideOrCrossesTheAxleAtRest)
{
    Shape([](float, float z) { return 0.3f * z; });
    BikeWheel wheel = Wheel(10.3, 0.3 * 10.7 + 1.0, 10.7);
    float point[3], normal[3], depth;
    ASSERT_EQ(WheelFieldContact(terrain, &wheel, point, normal, &depth), 1);
    float length = std::sqrt(1.0f + 0.09f);
    ExpectVec(normal, 0, 1.0f / length, -0.3f / length);
    struct Case {
        float velocity[3];
        float fdir[3];
    };
    const Case cases[] = {
        // Nearly at rest (below 1/32 ft/s): normal x axle.
        {{0.0f, 0.0f, 0.0f}, {0, -0.3f / length, -1.0f / length}},
        {{0.0f, 0.0f, 0.02f}, {0, -0.3f / length, -1.0f / length}},
        // Sliding sideways along the axle: normal x velocity.
        {{-4.0f, 0.0f, 0.0f}, {0, 0.3f / length, 1.0f / length}},
    };
    for (const Case& c : cases) {
        dContact record = WheelContactRecord(terrain, &wheel, point, normal, depth, c.velocity, 1.0f);
        ASSERT_TRUE(record.surface.mode & dContactFDir1);
        EXPECT_FALSE(record.surface.mode & dContactMu2);
        ExpectVec(record.fdir1, c.fdir[0], c.fdir[1], c.fdir[2], 1e-5f);
    }
}

TEST_F(ContactTest, RollingResistanceFallsWithSpeedBelowOneFootPerSecond)
{
    terrain->rollResistValues[0][0][0] = 10.0f;  // no roll_resist lines: one pair
    terrain->rollResistValues[0][0][1] = 30.0f;
    struct Case {
        float speed, force;
    };
    // q = 0.1 / 0.3: 10 + 20 / 3 lbf at full strength.
    const float full = 10.0f + 20.0f / 3.0f;
    const Case cases[] = {{0.5f, full / 2}, {1.0f, full}, {3.0f, full}};
    for (const Case& c : cases) {
        BikeWheel wheel = Wheel(11.3, 1.0, 9.4);
        dBodySetLinearVel(wheel.body, 0, 0, -c.speed);
        ASSERT_EQ(WheelTerrainContact(terrain, &wheel, 1.0f), 1);
        ExpectVec(dBodyGetForce(wheel.body), 0, 0, c.force, 1e-3f);
    }
    // Between points: linear in the speed itself.
    terrain->rollResistSpeeds[0][0] = 2.0f;
    terrain->rollResistValues[0][1][0] = 20.0f;
    terrain->rollResistValues[0][1][1] = 40.0f;
    terrain->rollResistSpeeds[0][1] = 4.0f;
    const float pairs[][3] = {{1.0f, 10.0f, 30.0f}, {3.0f, 15.0f, 35.0f}, {5.0f, 20.0f, 40.0f}};
    for (const auto& p : pairs) {
        float pair[2];
        TileRollResistance(terrain, 0, p[0], pair);
        EXPECT_FLOAT_EQ(pair[0], p[1]) << p[0];
        EXPECT_FLOAT_EQ(pair[1], p[2]) << p[0];
    }
}

TEST_F(ContactTest, NonFiniteWheelsAndSpheresMakeNoContact)
{
    const float bad[][3] = {{NAN, 1.0f, 10.0f}, {10.0f, NAN, 10.0f}, {10.0f, 1.0f, INFINITY}, {-1e30f, 0.0f, 5.0f}};
    for (const auto& b : bad) {
        SCOPED_TRACE(b[0]);
        BikeWheel wheel = Wheel(b[0], b[1], b[2]);
        wheel.contactDepth = 0.5f;
        EXPECT_EQ(WheelTerrainContact(terrain, &wheel, 1.0f), 0);
        EXPECT_EQ(wheel.contactDepth, 0.0f);
        EXPECT_EQ(ContactJoints(wheel.body), 0);
        float point[3], normal[3], depth;
        EXPECT_EQ(WheelTerrainProbe(terrain, &wheel, point, normal, &depth), 0);
        EXPECT_EQ(SphereFieldContact(terrain, b, 1.0f, point, normal, &depth), 0);
    }
}

namespace {

bool UnitUp(const float n[3])
{
    float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    return std::fabs(length - 1.0f) < 1e-4f && n[1] >= 0.0f;
}

bool Finite(const float v[3]) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

} // namespace

// Random rims and spheres over bumpy, ridged and cliff-edged fields:
// every contact found is finite with a unit normal that does not point
// down.
TEST_F(ContactTest, RandomContactsAreFinite)
{
    std::mt19937 random(4);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    using Field = float (*)(float, float);
    const Field fields[] = {
        [](float x, float z) { return 2.0f * std::sin(x * 0.7f) * std::cos(z * 0.9f); },
        [](float x, float) { return x >= 30.0f && x <= 32.0f ? 4.0f : 0.0f; },   // ridge
        [](float, float z) { return z <= 32.0f ? 10.0f : 0.0f; },                // cliff
    };
    int contacts = 0;
    for (Field field : fields) {
        Shape(field);
        for (int k = 0; k < 400; k++) {
            float x = 24.0f + 16.0f * unit(random), z = 24.0f + 16.0f * unit(random);
            float y = (float)TerrainHeightAt(terrain, x, z) + 3.0f * unit(random) - 1.0f;
            BikeWheel wheel = Wheel(x, y, z);
            dMatrix3 r;
            dRFromAxisAndAngle(r, unit(random) - 0.5, unit(random) - 0.5, unit(random) - 0.5, 6.3 * unit(random));
            dBodySetRotation(wheel.body, r);
            float point[3], normal[3], depth;
            if (WheelFieldContact(terrain, &wheel, point, normal, &depth)) {
                contacts++;
                EXPECT_TRUE(Finite(point) && UnitUp(normal) && std::isfinite(depth) && depth > 0.0f) << x << "," << z;
            }
            if (WheelTerrainProbe(terrain, &wheel, point, normal, &depth)) {
                EXPECT_TRUE(Finite(point) && UnitUp(normal) && std::isfinite(depth)) << x << "," << z;
            }
            const float centre[3] = {x, y, z};
            if (SphereFieldContact(terrain, centre, 0.2f + unit(random), point, normal, &depth)) {
                EXPECT_TRUE(Finite(point) && UnitUp(normal) && std::isfinite(depth)) << x << "," << z;
            }
            int touched = WheelTerrainContact(terrain, &wheel, 1.0f);
            EXPECT_EQ(touched == 1, wheel.contactDepth > 0.0f);
            dJointGroupEmpty(ContactGroup);
            dBodyDestroy(wheel.body);
        }
    }
    EXPECT_GT(contacts, 300);
}

// A wheel held upright on a vertical slider comes to rest with the ground
// carrying its weight.
TEST_F(ContactTest, WheelAtRestCarriesItsWeight)
{
    using Field = float (*)(float, float);
    const Field fields[] = {
        [](float, float) { return 0.0f; },
        [](float x, float z) { return 0.2f * x + 0.1f * z; },
        [](float x, float z) { return 0.6f * std::sin(x * 1.3f) * std::cos(z * 1.7f); },
    };
    const double mass = 0.5;  // slugs: 16 lbf
    for (Field field : fields) {
        Shape(field);
        float x = 31.3f, z = 30.6f;
        BikeWheel wheel = Wheel(x, TerrainHeightAt(terrain, x, z) + 1.2, z, mass);
        dJointID slider = dJointCreateSlider(PhysicsWorld, nullptr);
        dJointAttach(slider, wheel.body, nullptr);
        dJointSetSliderAxis(slider, 0, 1, 0);
        double vertical = 0;
        for (int tick = 0; tick < 1024; tick++) {
            WheelTerrainContact(terrain, &wheel, 1.0f);
            dWorldStep(PhysicsWorld, TickSeconds);
            dJointGroupEmpty(ContactGroup);
            vertical = wheel.contactDepth > 0 ? wheel.contactFeedback.f1[1] : 0.0;
        }
        EXPECT_NEAR(vertical, 32.0 * mass, 0.02 * 32.0 * mass) << x;
        EXPECT_NEAR(dBodyGetLinearVel(wheel.body)[1], 0.0, 1e-3);
        dJointDestroy(slider);
        dBodyDestroy(wheel.body);
    }
}

namespace {

// The deepest contact of every triangle of the cells around, searched in
// the same order, with no cell or triangle passed over.
template <typename Depth> int EveryTriangle(const Terrain* terrain, const float centre[3], float reach, Depth depthOf,
                                            float point[3], float normal[3], float* depth)
{
    TerrainCellRange range;
    if (!TerrainCellRangeAround(terrain, centre[0], centre[2], reach, &range))
        return 0;
    float best = 0.0f;
    for (int z = range.z0; z < range.z1; z++)
        for (int x = range.x0; x < range.x1; x++) {
            float triangles[2][9];
            TerrainCellTriangles(terrain, x, z, triangles);
            for (const float* triangle : triangles) {
                float p[3], n[3];
                float d = depthOf(p, n, triangle);
                if (d > best) {
                    best = d;
                    memcpy(point, p, sizeof p);
                    memcpy(normal, n, sizeof n);
                }
            }
        }
    if (!(best > 0.0f))
        return 0;
    ContactNormalCorrect(normal);
    *depth = best;
    return 1;
}


// A wheel turned at random, searched by WheelFieldContact (found, p, n, d)
// and over every triangle (every, q, m, e).
struct WheelSearches {
    float centre[3];
    int found, every;
    float p[3], n[3], d, q[3], m[3], e;
};
WheelSearches WheelSearchedBothWays(const Terrain* terrain, BikeWheel* wheel, std::mt19937& random)
{
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    dMatrix3 r;
    dRFromAxisAndAngle(r, unit(random) - 0.5, unit(random) - 0.5, unit(random) - 0.5, 6.3 * unit(random));
    dBodySetRotation(wheel->body, r);
    const dReal* at = dBodyGetPosition(wheel->body);
    dVector3 tip;
    dBodyGetRelPointPos(wheel->body, wheel->spinAxis[0], wheel->spinAxis[1], wheel->spinAxis[2], tip);
    WheelSearches w{{(float)at[0], (float)at[1], (float)at[2]}, 0, 0, {}, {}, 0, {}, {}, 0};
    const float axis[3] = {(float)(tip[0] - at[0]), (float)(tip[1] - at[1]), (float)(tip[2] - at[2])};
    w.found = WheelFieldContact(terrain, wheel, w.p, w.n, &w.d);
    w.every = EveryTriangle(
        terrain, w.centre, wheel->rimRadius + wheel->tyreRadius,
        [&](float* point, float* normal, const float* triangle) {
            return RimTriangleContactWithEdges(point, normal, w.centre, axis, wheel->rimRadius, wheel->tyreRadius,
                                               triangle);
        },
        w.q, w.m, &w.e);
    return w;
}

} // namespace

// The searches pass over cells and triangles that cannot touch: what they
// find is exactly what a search of every triangle finds, for rims at every
// angle and spheres of every size, above, on and under bumpy ground.
TEST_F(ContactTest, PassedOverTrianglesChangeNoContact)
{
    std::mt19937 random(9);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    Shape([](float x, float z) { return 1.5f * std::sin(x * 0.9f) * std::cos(z * 0.6f) + 0.3f * x; });
    int wheels = 0, spheres = 0;
    for (int k = 0; k < 600; k++) {
        float x = 24.0f + 16.0f * unit(random), z = 24.0f + 16.0f * unit(random);
        float y = (float)TerrainHeightAt(terrain, x, z) + 3.5f * unit(random) - 1.5f;
        BikeWheel wheel = Wheel(x, y, z);
        WheelSearches w = WheelSearchedBothWays(terrain, &wheel, random);
        const float* centre = w.centre;
        float *p = w.p, *n = w.n, *q = w.q, *m = w.m, d = w.d, e = w.e;
        int found = w.found, every = w.every;
        ASSERT_EQ(found, every) << x << "," << y << "," << z;
        if (found) {
            wheels++;
            EXPECT_EQ(d, e);
            for (int i = 0; i < 3; i++)
                EXPECT_TRUE(p[i] == q[i] && n[i] == m[i]) << x << "," << y << "," << z;
        }
        float radius = 0.1f + 1.5f * unit(random);
        found = SphereFieldContact(terrain, centre, radius, p, n, &d);
        every = EveryTriangle(
            terrain, centre, radius,
            [&](float* point, float* normal, const float* triangle) {
                return SphereTriangleContact(point, normal, centre, radius, triangle);
            },
            q, m, &e);
        ASSERT_EQ(found, every) << x << "," << y << "," << z;
        if (found) {
            spheres++;
            EXPECT_EQ(d, e);
            for (int i = 0; i < 3; i++)
                EXPECT_TRUE(p[i] == q[i] && n[i] == m[i]) << x << "," << y << "," << z;
        }
        dBodyDestroy(wheel.body);
    }
    // Both kinds meet the ground often and miss it often.
    EXPECT_GT(wheels, 100);
    EXPECT_LT(wheels, 500);
    EXPECT_GT(spheres, 100);
    EXPECT_LT(spheres, 500);
}

// A field with holes of no height (NaN) around the wheel: the passing over
// of triangles by their box and plane still finds what every triangle does.
// The wheels stay low enough that no cell is passed over by its top (which
// does not see the holes).
TEST_F(ContactTest, NaNHeightsPassOverNoOtherTriangle)
{
    Shape([](float x, float z) { return 0.1f * std::sin(x * 1.3f) * std::cos(z * 0.9f); });
    int s = terrain->samplesPerSide;
    for (int k : {15 * s + 15, 15 * s + 16, 17 * s + 14})
        terrain->heights[k] = NAN;
    std::mt19937 random(12);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    int found = 0;
    for (int k = 0; k < 300; k++) {
        float x = 26.0f + 10.0f * unit(random), z = 26.0f + 10.0f * unit(random);
        float y = 1.4f * unit(random) - 0.4f;
        BikeWheel wheel = Wheel(x, y, z);
        WheelSearches w = WheelSearchedBothWays(terrain, &wheel, random);
        ASSERT_EQ(w.found, w.every) << x << "," << y << "," << z;
        if (w.found) {
            found++;
            // Bit for bit: a hole can leave NaN in the point of both.
            EXPECT_EQ(memcmp(&w.d, &w.e, sizeof w.d), 0) << x << "," << y << "," << z;
            EXPECT_EQ(memcmp(w.p, w.q, sizeof w.p), 0) << x << "," << y << "," << z;
            EXPECT_EQ(memcmp(w.n, w.m, sizeof w.n), 0) << x << "," << y << "," << z;
        }
        dBodyDestroy(wheel.body);
    }
    EXPECT_GT(found, 50);
}

// The wheel reads a range's grid vertices once, or cell by cell where the
// range is too wide for its grid: fine fields take the second way, and
// wheels over and past a coarse field's edge meet vertices that repeat the
// edge heights. Either way it finds what a search of every triangle does.
TEST_F(ContactTest, FineFieldsAndFieldEdgesChangeNoContact)
{
    struct Case {
        float spacing;
        float low, span;  // where the centres lie, along x and z
    };
    const Case cases[] = {{0.25f, 1.0f, 6.0f}, {0.5f, 2.0f, 12.0f}, {2.0f, -3.0f, 6.0f}, {2.0f, 61.0f, 6.0f}};
    std::mt19937 random(31);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (const Case& c : cases) {
        TerrainRelease(terrain);
        ASSERT_EQ(TerrainAllocate(terrain, 4, c.spacing), 1);
        Shape([](float x, float z) { return 0.6f * std::sin(x * 1.7f) * std::cos(z * 1.1f) + 0.2f * z; });
        int found = 0;
        for (int k = 0; k < 200; k++) {
            float x = c.low + c.span * unit(random), z = c.low + c.span * unit(random);
            float y = (float)TerrainHeightAt(terrain, x, z) + 2.5f * unit(random) - 1.0f;
            BikeWheel wheel = Wheel(x, y, z);
            WheelSearches w = WheelSearchedBothWays(terrain, &wheel, random);
            ASSERT_EQ(w.found, w.every) << c.spacing << ": " << x << "," << y << "," << z;
            if (w.found) {
                found++;
                EXPECT_EQ(w.d, w.e);
                for (int i = 0; i < 3; i++)
                    EXPECT_TRUE(w.p[i] == w.q[i] && w.n[i] == w.m[i]) << c.spacing << ": " << x << "," << z;
            }
            dBodyDestroy(wheel.body);
        }
        EXPECT_GT(found, 40) << c.spacing;
        EXPECT_LT(found, 190) << c.spacing;
    }
}
