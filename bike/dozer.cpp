// The test vehicle's bodies and motors, and its blade at work on the ground.
#include "bike/dozer.h"

#include "bike/physics_world.h"
#include "bike/sphere_contact.h"
#include "terrain/terrain.h"
#include "terrain/terrain_shade.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr float ChassisStartHeight = 2.0f;
constexpr float WheelHeight = 1.0f;
constexpr float TrackHalfWidth = 5.0f;
constexpr float AxleSpacing = 10.0f;
constexpr double ChassisMass = 7.8125;
constexpr double WheelMass = 1.25;
// Sets only the wheel's inertia. Ground contact uses WheelContactRadius, so changing one does not
// change the other.
constexpr double WheelMassRadius = 1.5;
constexpr float WheelContactRadius = 1.0f;
constexpr double MotorForceLimit = 10000;
constexpr float BladeHalfWidth = 6.0f;
constexpr float BladeReach = 7.0f;
constexpr float BladeDrop = 2.0f;        // the blade's root below the chassis centre
// Compared with a squared horizontal distance, so fill and smooth work on samples within 0.5 of
// the blade line.
constexpr float BladeTouchSquared = 0.25f;
constexpr int SmoothRadius = 10;         // 21 x 21 samples
constexpr float PushSlope = 0.5f;

// Wheels come in left/right pairs per axle, and the four axles run from z = -5 to z = 5. Wheel 5
// is on axle 2 and odd, so it starts at x = 5, z = (2/3 - 0.5) * 10 = 1.67.
void WheelStart(int w, float out[3])
{
    int axle = w / 2;
    out[0] = w % 2 == 0 ? -TrackHalfWidth : TrackHalfWidth;
    out[1] = WheelHeight;
    out[2] = ((float)axle * 0.33333334f - 0.5f) * AxleSpacing;
}

int SamplesPerSide(const Terrain* t) { return t->samplesPerSide; }

// Outside the field this repeats the nearest edge height, so callers may look past the border
// without a check of their own.
float HeightClamped(const Terrain* t, int i, int j)
{
    int last = SamplesPerSide(t) - 1;
    i = std::clamp(i, 0, last);
    j = std::clamp(j, 0, last);
    return t->heights[(size_t)j * (size_t)SamplesPerSide(t) + (size_t)i];
}

bool SampleInside(const Terrain* t, int i, int j)
{
    return i >= 0 && j >= 0 && i < SamplesPerSide(t) && j < SamplesPerSide(t);
}

// Heights change only inside the field and while the terrain is not locked.
void HeightStore(Terrain* t, int i, int j, float value)
{
    if (!SampleInside(t, i, j) || t->locked)
        return;
    t->modified = 1;
    // The height bounds only widen here. Cutting down the highest sample leaves maxHeight where it
    // was, so the bounds enclose the heights but need not touch them.
    t->maxHeight = std::max(t->maxHeight, value);
    t->minHeight = std::min(t->minHeight, value);
    t->heights[(size_t)j * (size_t)SamplesPerSide(t) + (size_t)i] = value;
}

int CellsPerSide(const Terrain* t) { return TerrainCellsPerSideFor(t->sizeExponent); }

bool CellInside(const Terrain* t, int x, int z)
{
    return x >= 0 && z >= 0 && x < CellsPerSide(t) && z < CellsPerSide(t);
}

int CellTile(const Terrain* t, int x, int z)
{
    int last = CellsPerSide(t) - 1;
    x = std::clamp(x, 0, last);
    z = std::clamp(z, 0, last);
    return t->tileMap[(size_t)z * (size_t)CellsPerSide(t) + (size_t)x];
}

// Unlike CellTile, which clamps, a store outside the map is dropped, so painting past the border
// never alters an edge cell. The terrain lock is not consulted here; it holds back heights only.
void CellStore(Terrain* t, int x, int z, int tile)
{
    if (CellInside(t, x, z))
        t->tileMap[(size_t)z * (size_t)CellsPerSide(t) + (size_t)x] = (unsigned char)tile;
}

// Corner k (bit 1 << k) of a tile: the family's second tile where its mask
// has the bit, else the first.
void TileCorners(const Terrain* t, int tile, int out[4])
{
    // The code packs the first tile in bits 16-23, the second in bits 8-15 and the mask in the low
    // four bits. 0x010205 gives tiles 1 and 2 with mask 0101, so the corners are 2, 1, 2, 1.
    int code = t->tileFamilyCodes[tile];
    int a = (code >> 16) & 0xFF, b = (code >> 8) & 0xFF, m = code & 0xF;
    for (int k = 0; k < 4; k++)
        out[k] = (m >> k) & 1 ? b : a;
}

void VehicleParametersReset(TestVehicle* v)
{
    v->turnRate = 0;
    v->bladePitch = 0.5f;
    v->bladeMode = TestVehicleCutPush;
}

void MotorsSet(TestVehicle* v, float speed)
{
    for (int w = 0; w < TestVehicleWheels; w++) {
        // Even wheels are on the left. Speed 4 with turn rate 1 drives the left side at 3 and the
        // right side at 5.
        float target = w % 2 == 0 ? speed - v->turnRate : speed + v->turnRate;
        dJointSetHingeParam(v->motors[w], dParamVel, target);
        // An ODE hinge motor acts only with a force limit above 0. With a target speed of 0 the
        // same limit makes it a brake.
        dJointSetHingeParam(v->motors[w], dParamFMax, MotorForceLimit);
    }
}

// A vector of length 0 is left as it is, which avoids a division by zero.
void Normalise(float v[3])
{
    float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length > 0)
        for (int k = 0; k < 3; k++)
            v[k] /= length;
}

} // namespace

TestVehicle* TestVehicleCreate()
{
    auto* v = static_cast<TestVehicle*>(calloc(1, sizeof(TestVehicle)));
    if (!v)
        return nullptr;
    v->chassis = dBodyCreate(PhysicsWorld);
    dMass mass;
    dMassSetBoxTotal(&mass, ChassisMass, 10, 5, 10);
    dBodySetMass(v->chassis, &mass);
    for (int w = 0; w < TestVehicleWheels; w++) {
        v->wheels[w] = dBodyCreate(PhysicsWorld);
        dMassSetSphereTotal(&mass, WheelMass, WheelMassRadius);
        dBodySetMass(v->wheels[w], &mass);
    }
    // The bodies must stand at their start places before the hinges are made, because the anchors
    // below are world positions from the same WheelStart and ODE keeps them relative to the
    // bodies.
    TestVehicleReset(v);
    for (int w = 0; w < TestVehicleWheels; w++) {
        v->motors[w] = dJointCreateHinge(PhysicsWorld, nullptr);
        // Attach comes before anchor and axis, since ODE converts both into the frames of the
        // attached bodies.
        dJointAttach(v->motors[w], v->chassis, v->wheels[w]);
        float p[3];
        WheelStart(w, p);
        dJointSetHingeAnchor(v->motors[w], p[0], p[1], p[2]);
        dJointSetHingeAxis(v->motors[w], 1, 0, 0);
    }
    MotorsSet(v, 0);
    return v;
}

void TestVehicleFree(TestVehicle* v)
{
    if (!v)
        return;
    dBodyDestroy(v->chassis);
    for (dBodyID wheel : v->wheels)
        dBodyDestroy(wheel);
    // Destroying a body only detaches its joints in ODE, so the motors still have to be destroyed
    // here.
    for (dJointID motor : v->motors)
        dJointDestroy(motor);
    free(v);
}

void TestVehicleReset(TestVehicle* v)
{
    dMatrix3 identity;
    dRSetIdentity(identity);
    dBodySetPosition(v->chassis, 0, ChassisStartHeight, 0);
    for (int w = 0; w < TestVehicleWheels; w++) {
        float p[3];
        WheelStart(w, p);
        dBodySetPosition(v->wheels[w], p[0], p[1], p[2]);
    }
    // The wheels are written out one by one, here and in TestVehicleTranslate, so a change to
    // TestVehicleWheels needs both lists changed too.
    for (dBodyID body : {v->chassis, v->wheels[0], v->wheels[1], v->wheels[2], v->wheels[3], v->wheels[4],
                         v->wheels[5], v->wheels[6], v->wheels[7]}) {
        dBodySetRotation(body, identity);
        dBodySetLinearVel(body, 0, 0, 0);
        dBodySetAngularVel(body, 0, 0, 0);
    }
    // Only the vehicle's own fields change. The hinges keep their last target speeds until the
    // next TestVehicleDrive.
    VehicleParametersReset(v);
}

void TestVehicleTranslate(TestVehicle* v, float dx, float dy, float dz)
{
    // All nine bodies move by the same offset, so the hinges stay aligned and nothing pulls on
    // them in the next step.
    for (dBodyID body : {v->chassis, v->wheels[0], v->wheels[1], v->wheels[2], v->wheels[3], v->wheels[4],
                         v->wheels[5], v->wheels[6], v->wheels[7]}) {
        const dReal* p = dBodyGetPosition(body);
        dBodySetPosition(body, p[0] + dx, p[1] + dy, p[2] + dz);
    }
}

dBodyID TestVehicleChassisBody(const TestVehicle* v) { return v->chassis; }

// Takes effect at the next TestVehicleDrive, which is where the hinge speeds are worked out.
void TestVehicleSetTurnRate(TestVehicle* v, float rate) { v->turnRate = rate; }

void TestVehicleSetBladeMode(TestVehicle* v, int mode) { v->bladeMode = mode; }

void TestVehicleDrive(TestVehicle* v, float speed) { MotorsSet(v, speed); }

void TestVehicleStep(TestVehicle* v)
{
    Terrain* t = ActiveTerrain;
    if (!t->heights)
        return;
    for (dBodyID wheel : v->wheels) {
        const dReal* c = dBodyGetPosition(wheel);
        float centre[3] = {(float)c[0], (float)c[1], (float)c[2]};
        dVector3 axis;
        // The wheel turns about its own x axis, so this direction stays along the axle however far
        // the wheel has rolled.
        dBodyVectorToWorld(wheel, -1, 0, 0, axis);
        float direction[3] = {(float)axis[0], (float)axis[1], (float)axis[2]};
        SphereTerrainJoint(t, centre, WheelContactRadius, 1.0f, 0.25f, direction, wheel);
    }

    dVector3 forward;
    dBodyVectorToWorld(v->chassis, 0, 0, -1, forward);
    // Dropping the vertical part keeps the blade's pitch independent of how the chassis tilts;
    // bladePitch alone then sets it. Heading -z at pitch 0.5, n becomes (0, 0.447, -0.894).
    float f[3] = {(float)forward[0], 0, (float)forward[2]};
    Normalise(f);
    float n[3] = {f[0], v->bladePitch, f[2]};
    Normalise(n);
    // Horizontal and at right angles to n, with the length of n's horizontal part. At pitch 0.5
    // each blade end lies 6 * 0.894 = 5.37 from the centre, and both ends are at the same height.
    float side[3] = {n[2], 0, -n[0]};
    dVector3 root;
    dBodyGetRelPointPos(v->chassis, 0, -BladeDrop, 0, root);
    float c0[3], a[3], b[3], ab[3];
    for (int k = 0; k < 3; k++) {
        c0[k] = (float)root[k] + BladeReach * n[k];
        a[k] = c0[k] + BladeHalfWidth * side[k];
        b[k] = c0[k] - BladeHalfWidth * side[k];
        ab[k] = b[k] - a[k];
    }
    float abLength2 = ab[0] * ab[0] + ab[1] * ab[1] + ab[2] * ab[2];

    float d = t->spacing, cell = t->doubleSpacing;
    // The sample box is widened by one cell on each side because a cut reaches that far from the
    // blade line. It may run past the field; reads there are clamped and height stores dropped.
    int x0 = (int)std::floor((std::min(a[0], b[0]) - cell) / d);
    int x1 = (int)std::ceil((std::max(a[0], b[0]) + cell) / d);
    int z0 = (int)std::floor((std::min(a[2], b[2]) - cell) / d);
    int z1 = (int)std::ceil((std::max(a[2], b[2]) + cell) / d);
    bool changed = false;
    for (int j = z0; j <= z1; j++)
        for (int i = x0; i <= x1; i++) {
            float h = HeightClamped(t, i, j);
            float p[3] = {(float)i * d, h - cell, (float)j * d};
            float along = ((p[0] - a[0]) * ab[0] + (p[1] - a[1]) * ab[1] + (p[2] - a[2]) * ab[2]) / abLength2;
            // Clamping keeps the nearest point on the blade itself, so samples beyond an end are
            // measured from that end.
            along = std::clamp(along, 0.0f, 1.0f);
            float c[3];
            for (int k = 0; k < 3; k++)
                c[k] = a[k] + along * ab[k];
            float q = (c[0] - p[0]) * (c[0] - p[0]) + (c[2] - p[2]) * (c[2] - p[2]);
            if (v->bladeMode == TestVehicleFill) {
                if (q > BladeTouchSquared)
                    continue;
                changed = true;
                // Fill only raises: ground already above the blade is left alone. The missing
                // height goes to DirtPush, which spreads what would stand too steep toward the
                // blade line.
                float amount = c[1] - h;
                if (amount >= 0) {
                    float toward[3] = {c[0] - p[0], c[1] - p[1], c[2] - p[2]};
                    DirtPush(t, i, j, toward, amount, 0);
                    TileCellPaint(t, i / 2, j / 2, 0);
                }
            } else if (v->bladeMode == TestVehicleSmooth) {
                if (q > BladeTouchSquared)
                    continue;
                changed = true;
                double sum = 0;
                // Smoothing works in place, so samples later in the scan average some heights
                // already smoothed in this step. Near the border the clamped reads count edge
                // heights more than once.
                for (int y = j - SmoothRadius; y <= j + SmoothRadius; y++)
                    for (int x = i - SmoothRadius; x <= i + SmoothRadius; x++)
                        sum += HeightClamped(t, x, y);
                int span = 2 * SmoothRadius + 1;
                HeightStore(t, i, j, (float)(sum / (span * span)));
            } else {
                if (q >= cell * cell)
                    continue;
                // The new height h - cut equals c[1] + cell - sqrt(cell * cell - q), a round
                // trough whose bottom is at blade height. With cell 2, blade height 3, ground 4
                // and q 0, the cut is 2 - (3 - 2) = 1, leaving 3. Ground already below the trough
                // gives no positive cut and is skipped.
                float cut = std::sqrt(cell * cell - q) - (c[1] - p[1]);
                if (!(cut > 0))
                    continue;
                changed = true;
                HeightStore(t, i, j, h - cut);
                TileCellPaint(t, i / 2, j / 2, 0);
                if (v->bladeMode == TestVehicleCutPush) {
                    float away[3] = {p[0] - c[0], p[1] - c[1], p[2] - c[2]};
                    // Starts one step on, otherwise the dirt would fill the sample just cut.
                    DirtPush(t, i, j, away, cut, 1);
                }
            }
        }
    // Shading and version are updated once for the whole box, after all samples are done.
    if (changed) {
        TerrainReshade(t, x0, z0, x1, z1);
        t->version++;
    }
}

void DirtPush(Terrain* t, int x, int z, const float direction[3], float amount, int skipFirst)
{
    // Only the signs of x and z count, and a zero component walks in the positive direction. Each
    // step moves one sample along one axis and never turns back, so the walk must end or leave the
    // field.
    int sx = direction[0] < 0 ? -1 : 1;
    int sz = direction[2] < 0 ? -1 : 1;
    float d = t->spacing;
    bool first = true;
    // Dirt that walks off the field is gone: nothing more can be stored.
    while (SampleInside(t, x, z)) {
        int nx = x, nz = z + sz;
        // The lower of the two neighbours is taken; at equal heights the z step wins.
        if (HeightClamped(t, x + sx, z) < HeightClamped(t, x, z + sz)) {
            nx = x + sx;
            nz = z;
        }
        if (!(first && skipFirst)) {
            float here = HeightClamped(t, x, z), next = HeightClamped(t, nx, nz);
            float top = here + amount;
            if ((top - next) / d <= PushSlope) {
                HeightStore(t, x, z, top);
                return;
            }
            // Fills up to the steepest allowed height and carries the rest on, never lowering a
            // sample that is already higher. On flat ground at 2 with spacing 1, an amount of 2
            // raises this sample to 2.5 and passes on 1.5; four samples end up raised by 0.5 each.
            float raised = std::max(next + PushSlope * d, here);
            HeightStore(t, x, z, raised);
            amount -= raised - here;
        }
        first = false;
        x = nx;
        z = nz;
    }
}

void TileCellPaint(Terrain* t, int x, int z, int tile)
{
    // A cell that already holds the tile leaves its neighbours alone too, which keeps the repeated
    // calls from the blade cheap.
    if (!t->tileMap || CellTile(t, x, z) == tile)
        return;
    CellStore(t, x, z, tile);
    // Each row is x offset, z offset and the mask of that neighbour's corners touching the painted
    // cell. The neighbour at -x touches with its two +x corners, 4 + 1 = 5.
    static constexpr int Neighbours[8][3] = {
        {-1, -1, 1}, {0, -1, 3}, {1, -1, 2}, {-1, 0, 5}, {1, 0, 10}, {-1, 1, 4}, {0, 1, 12}, {1, 1, 8},
    };
    for (const auto& nb : Neighbours)
        TileCornersSet(t, x + nb[0], z + nb[1], tile, nb[2]);
}

void TileCornersSet(Terrain* t, int x, int z, int tile, int mask)
{
    if (!t->tileMap)
        return;
    int wanted[4];
    TileCorners(t, CellTile(t, x, z), wanted);
    for (int k = 0; k < 4; k++)
        if ((mask >> k) & 1)
            wanted[k] = tile;
    // The lowest-numbered tile with exactly these corners is used. If none has them, the cell
    // keeps its tile.
    for (int candidate = 0; candidate < t->tileCount; candidate++) {
        int corners[4];
        TileCorners(t, candidate, corners);
        if (std::equal(corners, corners + 4, wanted)) {
            CellStore(t, x, z, candidate);
            return;
        }
    }
}
