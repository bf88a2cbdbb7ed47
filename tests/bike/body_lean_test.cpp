// Lean angles and velocity matching on single bodies.
#include "bike/body_lean.h"
#include "tests/bike/bike_fixture.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

namespace {

using BodyLean = PhysicsTest;

struct Turn {
    float x, y, z, angle;
};

// The body turned by each rotation in turn (world axes), the first first.
dBodyID BodyTurned(std::initializer_list<Turn> turns)
{
    dBodyID body = dBodyCreate(PhysicsWorld);
    dBodySetPosition(body, 5, 2, -7);
    dMatrix3 r, step, product;
    dRSetIdentity(r);
    for (const Turn& t : turns) {
        dRFromAxisAndAngle(step, t.x, t.y, t.z, t.angle);
        dMultiply0_333(product, step, r);
        memcpy(r, product, sizeof r);
    }
    // Quarter turns exactly, so a vertical axis has no horizontal part.
    for (dReal& v : r)
        v = std::fabs(v) < 1e-12 ? 0 : v;
    dBodySetRotation(body, r);
    return body;
}

TEST_F(BodyLean, LeanAcrossTheHeading)
{
    const float half = (float)M_PI / 2;
    struct Case {
        const char* name;
        std::initializer_list<Turn> turns;
        float lean;
    };
    // Rolling about the forward (-z) axis by a positive angle about +z
    // tips the up axis to -x, the left.
    const Case cases[] = {
        {"upright", {}, 0},
        {"heading turned", {{0, 1, 0, 2.0f}}, 0},
        {"nose up", {{1, 0, 0, 0.6f}}, 0},
        {"nose down and turned", {{1, 0, 0, -0.4f}, {0, 1, 0, -1.0f}}, 0},
        {"on its left side", {{0, 0, 1, half}}, half},
        {"on its right side", {{0, 0, 1, -half}}, -half},
        {"leaning left, turned", {{0, 0, 1, 0.3f}, {0, 1, 0, 2.5f}}, 0.3f},
        // The lean is measured across the unit horizontal heading, whatever
        // the pitch.
        {"leaning right while pitching", {{0, 0, 1, -0.5f}, {1, 0, 0, 0.7f}}, -0.5f},
        {"forward axis straight up", {{1, 0, 0, half}}, -half},
        {"forward axis straight down", {{1, 0, 0, -half}}, -half},
    };
    for (const Case& c : cases) {
        dBodyID body = BodyTurned(c.turns);
        EXPECT_NEAR(BodyLeanAngle(body), c.lean, 2e-6f) << c.name;
        dBodyDestroy(body);
    }
}

TEST_F(BodyLean, VelocityMatchDeadZoneAndStrength)
{
    struct Case {
        const char* name;
        float velocity[3];
        float target[3];
        float force[3];
    };
    const Case cases[] = {
        {"inside the dead zone", {0.2f, 0, 0}, {0, 0, 0}, {0, 0, 0}},
        {"at its edge", {0, 0, 10.25f}, {0, 0, 10}, {0, 0, 0}},
        {"full strength", {3, 0, 4}, {0, 0, 0}, {-60, 0, -80}},
        {"half strength", {0, 0, -0.875f}, {0, 0, 0}, {0, 0, 50}},
        {"vertical only", {0, 5, 0}, {0, 0, 0}, {0, 0, 0}},
        // The vertical part still counts towards the size of the
        // difference: 1.5 ft/s in all, full strength over the horizontal.
        {"vertical counts", {0.9f, 1.2f, 0}, {0, 0, 0}, {-60, 0, 0}},
    };
    for (const Case& c : cases) {
        dBodyID body = dBodyCreate(PhysicsWorld);
        dBodySetLinearVel(body, c.velocity[0], c.velocity[1], c.velocity[2]);
        VelocityMatchForce(body, 100, c.target);
        const dReal* f = dBodyGetForce(body);
        for (int k = 0; k < 3; k++)
            EXPECT_NEAR(f[k], c.force[k], 1e-3) << c.name << " " << k;
        dBodyDestroy(body);
    }
}

} // namespace
