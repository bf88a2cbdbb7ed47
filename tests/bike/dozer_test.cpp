// The test vehicle: tile painting with corner transitions, dirt pushed
// downhill under the slope limit, the blade on a locked field, and a drive
// over the grass of the generated track.
#include "bike/dozer.h"
#include "tests/bike/contact_fixture.h"
#include "tests/bike/track_fixture.h"

#include <cstring>
#include <vector>

namespace {

// Tiles of the small field: 0 dirt, 1 grass, then dirt-to-grass
// transitions whose mask bits are the grass corners.
constexpr int Dirt = 0, Grass = 1;
int TransitionCode(int mask) { return (Dirt << 16) | (Grass << 8) | mask; }

struct TestVehicleField : ContactTest {
    int cells = 0;
    void SetUp() override
    {
        ContactTest::SetUp();
        cells = TerrainCellsPerSideFor(terrain->sizeExponent);
        memset(terrain->tileMap, Grass, (size_t)cells * (size_t)cells);
        TilesWithout(-1);
    }
    // Dirt, grass and every transition but the one of mask missing.
    void TilesWithout(int missing)
    {
        terrain->tileFamilyCodes[0] = (Dirt << 16) | (Dirt << 8);
        terrain->tileFamilyCodes[1] = (Grass << 16) | (Grass << 8);
        int t = 2;
        for (int mask = 1; mask < 15; mask++)
            if (mask != missing)
                terrain->tileFamilyCodes[t++] = TransitionCode(mask);
        terrain->tileCount = t;
    }
    int Cell(int x, int z) const { return terrain->tileMap[z * cells + x]; }
    int Code(int x, int z) const { return terrain->tileFamilyCodes[Cell(x, z)]; }
    float& Height(int i, int j) { return terrain->heights[j * terrain->samplesPerSide + i]; }
    double HeightSum() const
    {
        double sum = 0;
        for (int k = 0; k < terrain->samplesPerSide * terrain->samplesPerSide; k++)
            sum += terrain->heights[k];
        return sum;
    }
};

TEST_F(TestVehicleField, PaintedCellBlendsItsNeighboursCorners)
{
    // Each neighbour's grass corners after dirt is painted at (5, 5): the
    // corners it shares with the painted cell turn to dirt.
    struct Case {
        int dx, dz, grassMask;
    };
    const Case cases[] = {
        {-1, -1, 15 & ~1}, {0, -1, 15 & ~3}, {1, -1, 15 & ~2}, {-1, 0, 15 & ~5},
        {1, 0, 15 & ~10},  {-1, 1, 15 & ~4}, {0, 1, 15 & ~12}, {1, 1, 15 & ~8},
    };
    TileCellPaint(terrain, 5, 5, Dirt);
    EXPECT_EQ(Cell(5, 5), Dirt);
    for (const Case& c : cases)
        EXPECT_EQ(Code(5 + c.dx, 5 + c.dz), TransitionCode(c.grassMask)) << c.dx << "," << c.dz;
    EXPECT_EQ(Cell(7, 5), Grass);

    // Painting beside it joins the two: the shared neighbour loses both
    // corners, and the cell between turns wholly to dirt where it can.
    TileCellPaint(terrain, 6, 5, Dirt);
    EXPECT_EQ(Code(6, 4), TransitionCode(15 & ~3 & ~3));
    EXPECT_EQ(Code(5, 4), TransitionCode(15 & ~3));
    EXPECT_EQ(Code(7, 5), TransitionCode(15 & ~10));

    // A cell that already holds the tile: nothing moves, neighbours neither.
    std::vector<unsigned char> before(terrain->tileMap, terrain->tileMap + cells * cells);
    TileCellPaint(terrain, 5, 5, Dirt);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), terrain->tileMap));
}

TEST_F(TestVehicleField, NeighbourWithoutAMatchingTileKeepsItsTile)
{
    TilesWithout(15 & ~12);  // no tile for grass on the -z corners only
    TileCellPaint(terrain, 5, 5, Dirt);
    EXPECT_EQ(Cell(5, 6), Grass);
    EXPECT_EQ(Code(5, 4), TransitionCode(15 & ~3));
}

TEST_F(TestVehicleField, PaintingAtTheMapEdgeStaysInside)
{
    TileCellPaint(terrain, 0, 0, Dirt);
    EXPECT_EQ(Cell(0, 0), Dirt);
    EXPECT_EQ(Code(1, 1), TransitionCode(15 & ~8));
    // Off the map, read clamped: the corner cell already holds dirt.
    std::vector<unsigned char> before(terrain->tileMap, terrain->tileMap + cells * cells);
    TileCellPaint(terrain, -3, -3, Dirt);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), terrain->tileMap));
}

TEST_F(TestVehicleField, DirtPushKeepsSlopesAtHalfTheSpacing)
{
    const float toward[3] = {1, 0, 1};
    // Within the limit at once: the whole amount on the first sample.
    DirtPush(terrain, 10, 10, toward, 0.75f, 0);
    EXPECT_FLOAT_EQ(Height(10, 10), 0.75f);
    EXPECT_DOUBLE_EQ(HeightSum(), 0.75);

    // Five feet on flat ground 2 ft apart: one foot a sample along +z (the
    // x step only where strictly lower), nothing lost.
    Height(10, 10) = 0;
    DirtPush(terrain, 20, 5, toward, 5.0f, 0);
    for (int j = 5; j < 10; j++)
        EXPECT_FLOAT_EQ(Height(20, j), 1.0f) << j;
    EXPECT_DOUBLE_EQ(HeightSum(), 5.0);

    // Skipping the first step leaves the start sample as it was; a lower x
    // neighbour turns the walk.
    Shape([](float, float) { return 0.0f; });
    Height(4, 4) = 3.0f;
    Height(5, 4) = -1.0f;
    DirtPush(terrain, 4, 4, toward, 0.5f, 1);
    EXPECT_FLOAT_EQ(Height(4, 4), 3.0f);
    EXPECT_FLOAT_EQ(Height(5, 4), -0.5f);

    // Walking off the field loses the rest and ends.
    Shape([](float, float) { return 0.0f; });
    int last = terrain->samplesPerSide - 1;
    DirtPush(terrain, last, last, toward, 100.0f, 0);
    EXPECT_FLOAT_EQ(Height(last, last), 1.0f);
    DirtPush(terrain, last - 1, last, toward, 50.0f, 1);
    EXPECT_FLOAT_EQ(Height(last - 1, last), 0.0f);
}

struct VehicleHolder {
    TestVehicle* vehicle = TestVehicleCreate();
    ~VehicleHolder() { TestVehicleFree(vehicle); }
};

TEST_F(TestVehicleField, ResetPlacesTheBodiesAndParameters)
{
    VehicleHolder holder;
    TestVehicle* v = holder.vehicle;
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(TestVehicleChassisBody(v), v->chassis);
    ExpectVec(dBodyGetPosition(v->chassis), 0, 2, 0);
    ExpectVec(dBodyGetPosition(v->wheels[0]), -5, 1, -5);
    ExpectVec(dBodyGetPosition(v->wheels[3]), 5, 1, -5.0f / 3);
    ExpectVec(dBodyGetPosition(v->wheels[7]), 5, 1, 5);
    dMass mass;
    dBodyGetMass(v->chassis, &mass);
    EXPECT_NEAR(mass.mass, 7.8125, 1e-12);
    dBodyGetMass(v->wheels[5], &mass);
    EXPECT_NEAR(mass.mass, 1.25, 1e-12);

    TestVehicleSetTurnRate(v, 2);
    TestVehicleDrive(v, 3);
    EXPECT_DOUBLE_EQ(dJointGetHingeParam(v->motors[0], dParamVel), 1);
    EXPECT_DOUBLE_EQ(dJointGetHingeParam(v->motors[1], dParamVel), 5);
    EXPECT_DOUBLE_EQ(dJointGetHingeParam(v->motors[6], dParamFMax), 10000);

    TestVehicleSetBladeMode(v, TestVehicleFill);
    TestVehicleTranslate(v, 10, 1, 20);
    dBodySetLinearVel(v->wheels[2], 1, 2, 3);
    ExpectVec(dBodyGetPosition(v->wheels[7]), 15, 2, 25);
    TestVehicleReset(v);
    ExpectVec(dBodyGetPosition(v->wheels[7]), 5, 1, 5);
    ExpectVec(dBodyGetLinearVel(v->wheels[2]), 0, 0, 0);
    EXPECT_EQ(v->turnRate, 0);
    EXPECT_EQ(v->bladePitch, 0.5f);
    EXPECT_EQ(v->bladeMode, TestVehicleCutPush);
}

// The vehicle standing mid-field with its blade dug into the ground.
struct BladeField : TestVehicleField {
    std::unique_ptr<VehicleHolder> holder;
    TestVehicle* v = nullptr;
    void SetUp() override
    {
        TestVehicleField::SetUp();
        holder = std::make_unique<VehicleHolder>();
        v = holder->vehicle;
        ASSERT_NE(v, nullptr);
        BladeOnRow(-0.3f);
    }
    // The blade's line over the sample row z = 34 ft at that pitch.
    void BladeOnRow(float pitch)
    {
        TestVehicleReset(v);
        v->bladePitch = pitch;
        TestVehicleTranslate(v, 32, 0, 34 + 7 / std::sqrt(1 + pitch * pitch));
    }
    void TearDown() override
    {
        holder.reset();
        TestVehicleField::TearDown();
    }
};

TEST_F(BladeField, EachModeWorksTheGround)
{
    struct Case {
        int mode;
        double sumChange;  // sign of the change of the heights' sum
        bool paints;
    };
    const Case cases[] = {
        {TestVehicleCutPush, 0, true},  // what is cut is laid beside
        {TestVehicleCut, -1, true},
        {7, -1, true},                  // unknown modes cut and remove
        {TestVehicleSmooth, 0, false},  // flat stays flat
    };
    for (const Case& c : cases) {
        Shape([](float, float) { return 0.0f; });
        memset(terrain->tileMap, Grass, (size_t)cells * (size_t)cells);
        int version = terrain->version;
        TestVehicleSetBladeMode(v, c.mode);
        TestVehicleStep(v);
        dJointGroupEmpty(ContactGroup);
        double change = HeightSum();
        if (c.sumChange == 0)
            EXPECT_NEAR(change, 0, 1e-3) << c.mode;
        else
            EXPECT_LT(change, -1) << c.mode;
        EXPECT_EQ(terrain->version, version + 1) << c.mode;
        int dirt = 0;
        for (int k = 0; k < cells * cells; k++)
            dirt += terrain->tileMap[k] == Dirt;
        EXPECT_EQ(dirt > 0, c.paints) << c.mode;
    }
    // Pushed aside, the cut piles up in front of and beside the blade.
    Shape([](float, float) { return 0.0f; });
    TestVehicleSetBladeMode(v, TestVehicleCutPush);
    TestVehicleStep(v);
    float low = 0, high = 0;
    for (int k = 0; k < terrain->samplesPerSide * terrain->samplesPerSide; k++) {
        low = std::min(low, terrain->heights[k]);
        high = std::max(high, terrain->heights[k]);
    }
    EXPECT_LT(low, -1.0f);
    EXPECT_GT(high, 0.5f);
}

TEST_F(BladeField, FillRaisesTheGroundUpToTheBlade)
{
    BladeOnRow(0.5f);  // the blade's line stands above the ground
    TestVehicleSetBladeMode(v, TestVehicleFill);
    TestVehicleStep(v);
    EXPECT_GT(HeightSum(), 1);
    TestVehicleSetBladeMode(v, TestVehicleSmooth);
    Shape([](float x, float z) { return x > 30 && x < 34 && z > 30 && z < 36 ? 4.0f : 0.0f; });
    TestVehicleStep(v);
    // On the blade's row the bump becomes the mean of its 21 x 21
    // neighbourhood; the row before keeps it.
    EXPECT_NEAR(Height(16, 17), 8.0f / 441, 1e-4f);
    EXPECT_EQ(Height(16, 16), 4.0f);
}

TEST_F(BladeField, LockedGroundIsReshadedButKeepsItsHeights)
{
    terrain->locked = 1;
    memset(terrain->shading, 0, (size_t)terrain->samplesPerSide * (size_t)terrain->samplesPerSide * 3);
    int version = terrain->version;
    TestVehicleStep(v);
    EXPECT_EQ(HeightSum(), 0);
    EXPECT_EQ(terrain->modified, 0);
    EXPECT_EQ(terrain->version, version + 1);
    // The samples under the blade got their light back; far ones did not.
    int s = terrain->samplesPerSide;
    const unsigned char* under = &terrain->shading[(size_t)(17 * s + 16) * 3];
    EXPECT_GT(under[0] + under[1] + under[2], 0);
    EXPECT_EQ(terrain->shading[0], 0);
}

// On "ravorireve": a stretch of grass to drive over.
struct RavorireveGrass : RavorireveTest {
    int cells = 0;
    void SetUp() override
    {
        RavorireveTest::SetUp();
        cells = TerrainCellsPerSideFor(terrain->sizeExponent);
    }
    int Cell(int x, int z) const { return terrain->tileMap[z * cells + x]; }
    int Code(int x, int z) const { return terrain->tileFamilyCodes[Cell(x, z)]; }
    int grass = -1;
    // Grass or a variant of it: grass on all four corners.
    bool IsGrass(int x, int z) const
    {
        int code = Code(x, z);
        return (code >> 16) == grass && ((code >> 8) & 0xFF) == grass && (code & 0xF) == 0;
    }
    bool AllGrass(int x0, int z0, int w, int h) const
    {
        for (int z = z0; z < z0 + h; z++)
            for (int x = x0; x < x0 + w; x++)
                if (x < 0 || z < 0 || x >= cells || z >= cells || !IsGrass(x, z))
                    return false;
        return true;
    }
};

TEST_F(RavorireveGrass, BladeCutsATrenchAndPaintsDirtIntoTheGrass)
{
    // The grass is the second tile of the transitions out of dirt.
    for (int t = 0; t < terrain->tileCount && grass < 0; t++)
        if ((terrain->tileFamilyCodes[t] >> 16) == 0 && (terrain->tileFamilyCodes[t] & 0xF) != 0)
            grass = (terrain->tileFamilyCodes[t] >> 8) & 0xFF;
    ASSERT_GE(grass, 0);
    // A grass patch long enough for 5 s of driving toward -z.
    float cell = terrain->doubleSpacing;
    int w = (int)std::ceil(24 / cell), h = (int)std::ceil(60 / cell);
    int x0 = -1, z0 = -1;
    for (int z = 0; z + h <= cells && x0 < 0; z += 2)
        for (int x = 0; x + w <= cells && x0 < 0; x += 2)
            if (AllGrass(x, z, w, h))
                x0 = x, z0 = z;
    ASSERT_GE(x0, 0) << "no grass patch";
    float x = ((float)x0 + (float)w / 2) * cell, z = ((float)(z0 + h) - 14 / cell) * cell;
    VehicleHolder holder;
    TestVehicle* v = holder.vehicle;
    TestVehicleTranslate(v, x, (float)TerrainHeightAt(terrain, x, z) + 0.05f, z);
    v->bladePitch = -0.25f;
    TestVehicleDrive(v, 6);

    std::vector<float> before(terrain->heights,
                              terrain->heights + terrain->samplesPerSide * terrain->samplesPerSide);
    for (int tick = 0; tick < 640; tick++) {
        TestVehicleStep(v);
        dWorldStep(PhysicsWorld, TickSeconds);
        dJointGroupEmpty(ContactGroup);
    }
    const dReal* p = dBodyGetPosition(v->chassis);
    EXPECT_LT(p[2], z - 15) << "the vehicle drove forward";
    EXPECT_NEAR(p[0], x, 3);

    // The trench: along the path the ground lies well below where it was.
    int deep = 0, s = terrain->samplesPerSide;
    for (float along = z - 12; along > p[2] - 4; along -= terrain->spacing) {
        int i = (int)std::lround(x / terrain->spacing), j = (int)std::lround(along / terrain->spacing);
        deep += before[(size_t)j * s + i] - terrain->heights[(size_t)j * s + i] > 0.5f;
    }
    EXPECT_GT(deep, 5);
    // Dirt painted along it, and transitions from dirt into the grass round it.
    int dirt = 0, transitions = 0;
    for (int cz = z0; cz < z0 + h; cz++)
        for (int cx = x0; cx < x0 + w; cx++) {
            int code = Code(cx, cz);
            dirt += Cell(cx, cz) == 0;
            transitions += (code >> 16) == 0 && ((code >> 8) & 0xFF) == grass && (code & 0xF) != 0;
        }
    EXPECT_GT(dirt, 10);
    EXPECT_GT(transitions, 10);
    // No dirt cell borders plain grass: every neighbour blends toward it.
    for (int cz = z0 + 1; cz < z0 + h - 1; cz++)
        for (int cx = x0 + 1; cx < x0 + w - 1; cx++)
            if (Cell(cx, cz) == 0) {
                for (int dz = -1; dz <= 1; dz++)
                    for (int dx = -1; dx <= 1; dx++)
                        EXPECT_FALSE(IsGrass(cx + dx, cz + dz)) << cx << "," << cz;
            }
}

} // namespace
