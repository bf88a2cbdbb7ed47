/*
 * Checks the node errors that steer the terrain's level of detail, and then the mesh drawn from
 * them. GroundFieldOf builds a field from a height function with its errors already computed;
 * raising the version makes TerrainUpdateErrors start again, in pieces as large as the budget
 * allows, with the position kept in errorUpdate. The mesh tests place a camera, draw through a
 * MeshRecorder, and examine the recorded fans and texture binds along with the active nodes in the
 * record. Expected values are worked out from the geometry, or taken from a second run that must
 * agree.
 */
#include "terrain/terrain_lod.h"

#include "ground_fixture.h"
#include "terrain/ground_dirty.h"
#include "terrain/terrain.h"
#include "terrain/terrain_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <tuple>

namespace {

// Hills at a few scales, so every level has errors of its own.
float Hills(int i, int j, uint64_t seed)
{
    // Seeded anew on each call, so every sample sees the same waves and the result depends only on
    // i, j and the seed. Three numbers are drawn per octave, in a fixed order; amplitudes are 20,
    // 10, 5 and 2.5, so heights stay within 37.5 of zero.
    GroundRandom r{seed};
    float h = 0;
    for (int octave = 0; octave < 4; octave++) {
        float fx = 0.01f + r.Unit() * 0.2f * (float)(1 << octave);
        float fz = 0.01f + r.Unit() * 0.2f * (float)(1 << octave);
        h += 20.0f / (float)(1 << octave) * std::sin((float)i * fx + r.Unit() * 6) * std::cos((float)j * fz);
    }
    return h;
}

// A copy, so that it can be compared after a later pass has written new errors.
std::vector<float> FrontErrors(const Terrain* t)
{
    size_t nodes = (size_t)TerrainNodeCountFor(t->sizeExponent);
    return std::vector<float>(t->nodeErrors, t->nodeErrors + nodes);
}

// The errors count as current while their stamp equals the version. Raising the version is
// therefore enough to have the next update start a pass, unless one is still running, which is
// finished first.
void RestartPass(Terrain* t)
{
    t->version++;
}

// A level has 2^level nodes per side. The sum relies on TerrainNodeActive giving exactly 0 or 1.
int ActiveCount(const Terrain* t, int level)
{
    int count = 0;
    for (int z = 0; z < 1 << level; z++)
        for (int x = 0; x < 1 << level; x++)
            count += TerrainNodeActive(t, level, x, z);
    return count;
}

// Which nodes of a level are active, as the rectangle that holds them;
// false when they do not fill it.
struct NodeRect {
    int x0, z0, x1, z1;  // inclusive
};
// Takes the bounding rectangle of the active nodes and compares its area with their count. Columns
// 0 to 3 and rows 0 to 3 make 16, so with 16 active nodes the rectangle has no holes.
bool ActiveRect(const Terrain* t, int level, NodeRect* rect)
{
    *rect = {1 << 30, 1 << 30, -1, -1};
    for (int z = 0; z < 1 << level; z++)
        for (int x = 0; x < 1 << level; x++)
            if (TerrainNodeActive(t, level, x, z))
                *rect = {std::min(rect->x0, x), std::min(rect->z0, z), std::max(rect->x1, x), std::max(rect->z1, z)};
    int area = (rect->x1 - rect->x0 + 1) * (rect->z1 - rect->z0 + 1);
    return rect->x1 >= 0 && area == ActiveCount(t, level);
}

} // namespace

// Cutting the pass into pieces must not change its result, whether each call does a single row or
// a large share of the work.
TEST(TerrainLodErrors, BudgetsGiveIdenticalArrays)
{
    Terrain* t = GroundFieldOf(6, 2.0f, [](int i, int j) { return Hills(i, j, 7); });
    // The fixture's own uninterrupted pass serves as the reference.
    std::vector<float> whole = FrontErrors(t);
    for (int budget : {1, 8000}) {
        SCOPED_TRACE(budget);
        RestartPass(t);
        // Starts at 1 to count the last call, the one that returns 1 and ends the loop.
        int calls = 1;
        while (!TerrainUpdateErrors(t, budget))
            calls++;
        EXPECT_GT(calls, 1);
        std::vector<float> resumed = FrontErrors(t);
        // Compared as bytes, so not even the last bit of a float may depend on where the pass was
        // interrupted.
        EXPECT_EQ(memcmp(whole.data(), resumed.data(), whole.size() * sizeof(float)), 0);
        EXPECT_EQ(t->errorUpdate.stamp, t->version);
        // A finished pass leaves its position at the finest level again, where the next one
        // begins.
        EXPECT_EQ(t->errorUpdate.level, 6);
        EXPECT_EQ(TerrainUpdateErrors(t, 0), 1);  // current: no work at all
    }
}

// A row is always completed, and the pass stops once what is left is below zero; exactly zero goes
// on. Budget 11: 10 for the triangle leaves 1, the rows leave 0, 0 and 1, the second triangle
// brings that to -9 and its first row to -10, which is where it stops.
TEST(TerrainLodErrors, WorkAccountingStopsAfterTheRowThatOverspends)
{
    // Level-6 nodes have legs of 2: rows of 3, 2 and 1 samples cost 1, 0
    // and -1 after the 10 a triangle costs to start.
    struct Case {
        int budget;
        // The position to resume from: the node, whether its first triangle is done, and the next
        // row. The budget left is negative by the amount overspent.
        int x, halfDone, row, budgetLeft;
    };
    const Case cases[] = {
        {-5, 0, 0, 1, -16},
        {0, 0, 0, 1, -11},
        {11, 0, 1, 1, -10},
        {20, 0, 1, 1, -1},
        {21, 1, 0, 1, -10},
    };
    Terrain* t = GroundFieldOf(6, 2.0f, [](int i, int j) { return Hills(i, j, 3); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.budget);
        // The case before left a pass half done. Without a cleared state this one would resume it
        // instead of starting at node 0.
        t->errorUpdate = TerrainErrorUpdate{};
        t->errorUpdate.level = 6;
        RestartPass(t);
        EXPECT_EQ(TerrainUpdateErrors(t, c.budget), 0);
        const TerrainErrorUpdate& u = t->errorUpdate;
        // A negative stamp marks a pass still running, for the version it was started with.
        EXPECT_EQ(u.stamp, -t->version);
        EXPECT_EQ(std::make_tuple(u.level, u.x, u.z, u.halfDone, u.row, u.budgetLeft),
                  std::make_tuple(6, c.x, 0, c.halfDone, c.row, c.budgetLeft));
    }
}

// The position is kept down to the row, so even the smallest budget gets ahead by one row per
// call.
TEST(TerrainLodErrors, ResumesMidRowExactlyThere)
{
    Terrain* t = GroundFieldOf(6, 2.0f, [](int i, int j) { return Hills(i, j, 5); });
    RestartPass(t);
    // Into the root's first triangle: 129 rows of which a few are done.
    while (t->errorUpdate.level > 0)
        TerrainUpdateErrors(t, 8000);
    TerrainErrorUpdate before = t->errorUpdate;
    // Single rows from here, to stand well inside the triangle. The check of the level ends the
    // loop should the pass move on.
    while (t->errorUpdate.level == before.level && t->errorUpdate.row < 10)
        TerrainUpdateErrors(t, 0);
    before = t->errorUpdate;
    ASSERT_EQ(before.level, 0);
    ASSERT_GT(before.row, 0);
    // Budget 0: one more row of the same triangle, never a restart.
    EXPECT_EQ(TerrainUpdateErrors(t, 0), 0);
    EXPECT_EQ(t->errorUpdate.row, before.row + 1);
    EXPECT_EQ(t->errorUpdate.halfDone, before.halfDone);
    // The largest error found so far is carried over between calls; starting it again at zero
    // would lose the rows already done.
    EXPECT_GE(t->errorUpdate.runningMax, before.runningMax);
}

// A pass that is under way finishes under the version it began with, even when heights change
// meanwhile. Its stamp is then older than the version, and that difference is what starts the next
// pass.
TEST(TerrainLodErrors, HeightChangeDuringAPassStartsTheNextAfterIt)
{
    Terrain* t = GroundFieldOf(6, 2.0f, [](int, int) { return 0.0f; });
    RestartPass(t);  // version 2
    EXPECT_EQ(TerrainUpdateErrors(t, 8000), 0);
    // Sample (65, 65) of 129 per side. It is written directly, so the maximum and the version have
    // to be adjusted by hand.
    t->heights[65 * 129 + 65] = 5.0f;
    t->maxHeight = 5.0f;
    t->version++;  // 3, while the pass of version 2 runs
    // The result is 1 although newer heights are waiting: it reports that this pass is complete,
    // not that the errors are up to date.
    EXPECT_EQ(TerrainUpdateErrors(t, TerrainErrorBudgetAll), 1);
    EXPECT_EQ(t->errorUpdate.stamp, 2);
    // The next call sees version 3 and runs a whole new pass.
    EXPECT_EQ(TerrainUpdateErrors(t, 0), 0);
    EXPECT_EQ(t->errorUpdate.stamp, -3);
    EXPECT_EQ(TerrainUpdateErrors(t, TerrainErrorBudgetAll), 1);
    EXPECT_EQ(t->errorUpdate.stamp, 3);
    std::vector<float> after = FrontErrors(t);
    // Same as a fresh pass over the changed heights.
    RestartPass(t);
    EXPECT_EQ(TerrainUpdateErrors(t, TerrainErrorBudgetAll), 1);
    EXPECT_EQ(FrontErrors(t), after);
}

// Errors are squared distances. With a spacing of 2 the field is 256 feet wide and a finest node
// 4, so half its diagonal is 2.83. A height error of 1 at threshold 0.0025 reaches 400 feet, which
// gives 402.83 squared, about 162,271, against 2.83 squared, 8, for a flat node.
TEST(TerrainLodErrors, BumpRaisesItsFinestNodeAndPropagatesUp)
{
    // One raised sample at the centre of finest node (10, 20): it lies on
    // both triangles' diagonal and no other finest node holds it.
    int n = 6;
    // Finest node (10, 20) spans samples 20 to 22 by 40 to 42, so its centre is (21, 41).
    Terrain* t = GroundFieldOf(n, 2.0f, [](int i, int j) { return i == 21 && j == 41 ? 1.0f : 0.0f; });
    double halfDiagonal = 0.7071067811865476 * t->extent / 64.0;
    float raised = (float)((1.0 / 0.0025f + halfDiagonal) * (1.0 / 0.0025f + halfDiagonal));
    EXPECT_FLOAT_EQ(t->nodeErrors[TerrainNodeIndex(n, 10, 20)], raised);
    EXPECT_FLOAT_EQ(t->nodeErrors[TerrainNodeIndex(n, 11, 20)], (float)(halfDiagonal * halfDiagonal));
    // Every coarser node holding it, and its neighbours, reach at least as far.
    for (int level = n - 1; level >= 0; level--) {
        // Halving the indices once per level finds the node that holds this one: (5, 10) on level
        // 5, (2, 5) on level 4, down to (0, 0) at the root.
        int shift = n - level;
        EXPECT_GE(t->nodeErrors[TerrainNodeIndex(level, 10 >> shift, 20 >> shift)], raised);
    }
    // Node (4, 10) doesn't hold the bump but borders (5, 10), which does. Node (20, 10) is far
    // from it and keeps a small error.
    EXPECT_GT(t->nodeErrors[TerrainNodeIndex(n - 1, 4, 10)], t->nodeErrors[TerrainNodeIndex(n - 1, 20, 10)]);
}

// The threshold is a divisor, so zero, a negative value or NaN could spoil the errors. A NaN error
// would be the worst outcome, as every ordered comparison with it is false.
TEST(TerrainLodErrors, ThresholdOfZeroOrNaNKeepsErrorsUsable)
{
    for (float threshold : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(threshold);
        // Flat up to sample 63 and jagged after that, so one field has nodes without a height
        // error and nodes with a clear one.
        Terrain* t = GroundFieldOf(6, 2.0f, [](int i, int) { return i < 64 ? 0.0f : (float)(i % 3); });
        t->lodThreshold = threshold;
        RestartPass(t);
        ASSERT_EQ(TerrainUpdateErrors(t, TerrainErrorBudgetAll), 1);
        for (float e : FrontErrors(t))
            ASSERT_FALSE(std::isnan(e));
        // Flat finest nodes keep their half diagonal; rough ones split always.
        EXPECT_LT(t->nodeErrors[TerrainNodeIndex(6, 0, 0)], 100.0f);
        // Node 40 spans samples 80 to 82 with heights 2, 0 and 1. The middle is well off the line
        // between its ends, so its error has to become huge.
        EXPECT_GT(t->nodeErrors[TerrainNodeIndex(6, 40, 0)], 1e20f);
    }
}

// At this distance a flat field needs no detail, so what is active is the minimum the mesh forces
// regardless of errors.
TEST(TerrainLodMesh, FarFlatFieldActivatesOnlyTheForcedNodes)
{
    int n = 7;
    Terrain* t = GroundFieldOf(n, 2.0f, [](int, int) { return 0.0f; });
    MeshRecorder recorder;
    GroundSetCamera(t, -5000.0f, 10.0f, -5000.0f, 1.0f, 0.0f, 1.0f);
    recorder.Draw(t);
    // One bit per node over levels 0 to n, rounded up to whole bytes.
    std::vector<unsigned char> bits(t->splitBits, t->splitBits + (TerrainLevelOffset(n + 1) + 7) / 8);
    // The split pass added nothing to what no error at all gives.
    memset(t->nodeErrors, 0, (size_t)TerrainNodeCountFor(n) * sizeof(float));
    // With all errors at zero no node asks to be split. Equal bits therefore mean that the first
    // draw split nothing on account of its errors either.
    recorder.Draw(t);
    EXPECT_EQ(std::vector<unsigned char>(t->splitBits, t->splitBits + bits.size()), bits);
    // With n = 7 these are levels 0 and 1, complete with 1 and 4 nodes.
    for (int level = 0; level <= n - 6; level++)
        EXPECT_EQ(ActiveCount(t, level), 1 << (2 * level));
    EXPECT_TRUE(TerrainNodeActive(t, n - 5, 0, 0));
    // The windows sit in the corner nearest the camera: 4 x 4 finest nodes.
    NodeRect rect;
    ASSERT_TRUE(ActiveRect(t, n, &rect));
    EXPECT_EQ(std::make_tuple(rect.x0, rect.z0, rect.x1, rect.z1), std::make_tuple(0, 0, 3, 3));
    EXPECT_EQ(TerrainCheckCracks(t, 0, 0, 0), 0);
    EXPECT_FALSE(recorder.fans.empty());
}

// The window of finest nodes is 4 wide and stays on the field however far away the camera is. With
// 128 columns that is 0 to 3 at one end and 124 to 127 at the other.
TEST(TerrainLodMesh, CameraBeyondTheEdgeKeepsItsWindowsAtTheEdge)
{
    int n = 7;
    float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case {
        float x, z;
        int x0, x1;  // finest window columns
    };
    // Converting 1e30, infinity or NaN to int is undefined in C++, so the position has to be
    // limited while it is still a float. NaN ends up at the low edge.
    const Case cases[] = {
        {2600.0f, 256.0f, 124, 127}, {-2600.0f, 256.0f, 0, 3}, {1e30f, 256.0f, 124, 127},
        {-1e30f, 256.0f, 0, 3},      {inf, 256.0f, 124, 127},  {nan, 256.0f, 0, 3},
    };
    Terrain* t = GroundFieldOf(n, 2.0f, [](int, int) { return 0.0f; });
    MeshRecorder recorder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        GroundSetCamera(t, c.x, 10.0f, c.z, 0.0f, -1.0f, 0.0f);
        recorder.Draw(t);
        NodeRect rect;
        ASSERT_TRUE(ActiveRect(t, n, &rect));
        EXPECT_EQ(std::make_pair(rect.x0, rect.x1), std::make_pair(c.x0, c.x1));
        // z is in the middle of the field in each case, so only the number of rows is checked and
        // not where they lie.
        EXPECT_EQ(rect.z1 - rect.z0, 3);
        EXPECT_EQ(TerrainCheckCracks(t, 0, 0, 0), 0);
    }
}

// Ground behind the plane through the camera, at right angles to the view, is not drawn. The cases
// put the whole field on one side of it or let part of it lie ahead.
TEST(TerrainLodMesh, CullsAgainstThePlaneThroughTheCamera)
{
    struct Case {
        float x, y, z, vx, vy, vz;
        // One bit per axis, set when that component of the view is not negative; zero counts as
        // set. Straight down clears only the bit of y, 2, and leaves 5; (-1, 0, -1) keeps only
        // that bit.
        int octant;
        bool drawn;
    };
    const Case cases[] = {
        {256, 100, 256, 0, -1, 0, 5, true},    // straight down from above
        {256, -100, 256, 0, -1, 0, 5, false},  // straight down from below the field
        {256, -100, 256, 0, 1, 0, 7, true},
        {600, 5, 256, 1, 0, 0, 7, false},      // looking away beyond the edge
        {-80, 5, 256, 1, 0, 0, 7, true},
        {-80, 5, -80, -1, 0, -1, 2, false},
    };
    // Hills stay within 37.5 feet of zero, so cameras at 100 and -100 are clearly above and below
    // all the ground.
    Terrain* t = GroundFieldOf(7, 2.0f, [](int i, int j) { return Hills(i, j, 11); }, 0.1f);
    MeshRecorder recorder;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " " << c.y << " " << c.vx << " " << c.vy);
        GroundSetCamera(t, c.x, c.y, c.z, c.vx, c.vy, c.vz);
        recorder.Draw(t);
        EXPECT_EQ(t->viewOctantMask, c.octant);
        EXPECT_EQ(!recorder.fans.empty(), c.drawn);
        // The polygon count must agree with the recorded fans, also when nothing is drawn.
        EXPECT_EQ(t->groundPolygonCount > 0, c.drawn);
    }
}

// 2147483647 is the largest 32-bit int and adding to it would overflow. The counter continues at
// 1, skipping 0.
TEST(TerrainLodMesh, FrameCounterWrapsToOne)
{
    Terrain* t = GroundFieldOf(6, 2.0f, [](int, int) { return 0.0f; });
    MeshRecorder recorder;
    const std::pair<int, int> cases[] = {{0, 1}, {1, 2}, {2147483646, 2147483647}, {2147483647, 1}};
    for (auto [before, after] : cases) {
        t->frameCounter = before;
        recorder.Draw(t);
        EXPECT_EQ(t->frameCounter, after);
    }
}

// Two rules in one field: a bind is issued only when texture or level differs from the last one,
// and the slot bound for a fan is the one whose square contains it.
TEST(TerrainLodMesh, BindsOnlyOnChangeAndNamesTheSlotThatCoversTheFan)
{
    int n = 8;
    Terrain* t = GroundFieldOf(n, 2.0f, [](int i, int j) { return Hills(i, j, 2); }, 0.1f);
    MeshRecorder recorder;
    GroundSetCamera(t, 200.0f, 300.0f, 300.0f, 0.0f, -1.0f, 0.0f);
    // One id for every page: the whole frame binds once, and again next frame.
    for (int p = 0; p < 16; p++)
        t->pageTextures[p] = 900;
    // No window slot is filled yet, so all fans use the pages. The second frame has to bind again,
    // as the last bind doesn't carry over from the frame before.
    for (int frame = 0; frame < 2; frame++) {
        recorder.Draw(t);
        ASSERT_EQ(recorder.binds.size(), 1u);
        EXPECT_EQ(recorder.binds[0].texture, 900u);
        EXPECT_EQ(recorder.binds[0].textureLevel, TerrainPageLevel);
    }
    // Filled window slots, each with an id naming it, and level 5 sharing
    // the pages' id: a change of level alone rebinds.
    for (int level = 0; level < 6; level++)
        for (int j = 0; j < 4; j++)
            for (int i = 0; i < 4; i++) {
                // The id spells out its slot: level 2, j = 3, i = 1 gives 200 + 30 + 1 + 1 = 232.
                // The 1 added at the end keeps ids above 0.
                t->windowTextures[level][j][i] = level == 5 ? 900u : (unsigned)(100 * level + 10 * j + i + 1);
                t->windowFilled[level][j][i] = 1;
            }
    recorder.Draw(t);
    int levelFive = 0;
    for (size_t b = 1; b < recorder.binds.size(); b++) {
        const MeshBindRecord& a = recorder.binds[b - 1];
        const MeshBindRecord& c = recorder.binds[b];
        EXPECT_TRUE(a.texture != c.texture || a.textureLevel != c.textureLevel);
        // Counts the binds where the id stayed 900 and only the level changed to 5. The check
        // after the loop makes sure that this happened at all.
        levelFive += c.texture == 900u && c.textureLevel == 5 && a.texture == 900u;
    }
    EXPECT_GT(levelFive, 0);
    // Finest level in use is 1; below it nothing binds.
    int finest = 6;
    for (const MeshFanRecord& fan : recorder.fans) {
        finest = std::min(finest, fan.textureLevel);
        // Level 5 and the pages share one id, so no slot can be read back from it.
        if (fan.textureLevel >= 5)
            continue;
        int level = fan.textureLevel;
        // Reverses the numbering above: 232 - 1 = 231 gives j = 3 and i = 1.
        int j = (int)(fan.texture - 1) / 10 % 10, i = (int)(fan.texture - 1) % 10;
        // The window follows the camera, so slot 0 stands for a different square depending on the
        // camera's cell.
        int ox = GroundWindowOrigin(t, level, t->cameraCell[0]);
        int oz = GroundWindowOrigin(t, level, t->cameraCell[1]);
        // At level 1 with a spacing of 2 a slot covers 4 * 2 = 8 feet.
        float tile = (float)(2 << level) * t->spacing;  // feet
        float x0 = (float)(ox + i) * tile, z0 = (float)(oz + j) * tile;
        for (const MeshVertex& v : fan.vertices) {
            EXPECT_GE(v.x, x0);
            EXPECT_LE(v.x, x0 + tile);
            EXPECT_GE(v.z, z0);
            EXPECT_LE(v.z, z0 + tile);
            // Texture coordinates run from 0 to 1 across the slot's square, measured from its low
            // corner.
            EXPECT_NEAR(v.u, (v.x - x0) / tile, 1e-6f);
            EXPECT_NEAR(v.v, (v.z - z0) / tile, 1e-6f);
        }
    }
    EXPECT_EQ(finest, GroundTextureMinLevel);
}

// Where a whole fan touches the edge of the field, the middle of that side must be among its
// vertices, whatever the camera's position.
TEST(TerrainLodMesh, BorderMidpointsAreAlwaysEmitted)
{
    int n = 7;
    Terrain* t = GroundFieldOf(n, 2.0f, [](int i, int j) { return Hills(i, j, 9); }, 0.1f);
    float extent = t->extent;
    MeshRecorder recorder;
    GroundRandom random{17};
    int checked = 0;
    for (int trial = 0; trial < 20; trial++) {
        GroundSetCamera(t, random.Unit() * extent, 40.0f, random.Unit() * extent, 0.0f, -1.0f, 0.0f);
        recorder.Draw(t);
        for (const MeshFanRecord& fan : recorder.fans) {
            // A whole fan starts and ends on the same corner.
            const MeshVertex& c = fan.vertices[0];
            const MeshVertex& first = fan.vertices[1];
            const MeshVertex& last = fan.vertices.back();
            // A fan that doesn't close covers only part of its node, so its extremes would not
            // describe the node's square.
            if (fan.vertices.size() < 3 || first.x != last.x || first.z != last.z)
                continue;
            float minX = c.x, maxX = c.x, minZ = c.z, maxZ = c.z;
            for (const MeshVertex& v : fan.vertices)
                minX = std::min(minX, v.x), maxX = std::max(maxX, v.x), minZ = std::min(minZ, v.z),
                maxZ = std::max(maxZ, v.z);
            // Exact comparison works because the positions are whole multiples of the spacing, 2,
            // which floats of this size hold exactly.
            auto has = [&](float x, float z) {
                for (const MeshVertex& v : fan.vertices)
                    if (v.x == x && v.z == z)
                        return true;
                return false;
            };
            const bool onBorder[4] = {minX == 0, maxX == extent, minZ == 0, maxZ == extent};
            // In the same order as onBorder. The first vertex is the node's centre, so a node
            // centred at (4, 12) that touches x = 0 has to include (0, 12).
            const float midpoints[4][2] = {{0, c.z}, {extent, c.z}, {c.x, 0}, {c.x, extent}};
            for (int b = 0; b < 4; b++) {
                if (!onBorder[b])
                    continue;
                checked++;
                EXPECT_TRUE(has(midpoints[b][0], midpoints[b][1]));
            }
        }
    }
    // Without this the test would pass even if no fan ever touched the border.
    EXPECT_GT(checked, 0);
}

// Random fields and cameras: no node ever borders an active node two levels
// finer, and the fans tile the field without overlaps, gaps or T-junctions.
TEST(TerrainLodMesh, NeverCracks)
{
    GroundRandom random{2024};
    MeshRecorder recorder;
    for (int trial = 0; trial < 40; trial++) {
        // The draws stand in separate statements, which fixes their order; n comes out as 6 or 7.
        int n = 6 + (int)(random.Next() % 2);
        float spacing = 0.5f + random.Unit() * 3;
        uint64_t seed = random.Next();
        float scale = random.Unit() * 2;
        // The product of two numbers below 1 favours small values, so most thresholds are near
        // 0.02, where more nodes split.
        float threshold = 0.02f + random.Unit() * random.Unit();
        Terrain* t = GroundFieldOf(n, spacing, [&](int i, int j) { return scale * Hills(i, j, seed); }, threshold);
        float extent = t->extent;
        // Positions run from -0.3 to 1.3 times the extent, so cameras beyond each edge are
        // included.
        GroundSetCamera(t, (random.Unit() * 1.6f - 0.3f) * extent, 30.0f * random.Unit(),
                        (random.Unit() * 1.6f - 0.3f) * extent, random.Unit() - 0.5f, random.Unit() - 0.5f,
                        random.Unit() - 0.5f);
        recorder.Draw(t);
        ASSERT_EQ(TerrainCheckCracks(t, 0, 0, 0), 0) << "trial " << trial;
        // Straight down from above the field: nothing is culled.
        t->viewDirection[0] = 0, t->viewDirection[1] = -1, t->viewDirection[2] = 0;
        // Above the highest sample, so that the whole field lies ahead of a camera looking down.
        // The area and edge checks below need the complete mesh.
        t->cameraPosition[1] = t->maxHeight + 1.0f;
        recorder.Draw(t);

        double area = 0;
        std::map<std::tuple<float, float, float, float>, int> edges;
        // Puts the end with the smaller x first, or the smaller z when x is equal, so two
        // triangles that run along an edge in opposite directions count under one key. (4, 0) to
        // (0, 8) and its reverse both become 0, 8, 4, 0.
        auto edge = [&](const MeshVertex& a, const MeshVertex& b) {
            auto key = std::make_tuple(std::min(a.x, b.x), a.x < b.x || (a.x == b.x && a.z < b.z) ? a.z : b.z,
                                       std::max(a.x, b.x), a.x < b.x || (a.x == b.x && a.z < b.z) ? b.z : a.z);
            edges[key]++;
        };
        // A fan of k vertices holds k - 2 triangles, each made of the first vertex and two
        // successive ones.
        for (const MeshFanRecord& fan : recorder.fans)
            for (size_t v = 1; v + 1 < fan.vertices.size(); v++) {
                const MeshVertex &a = fan.vertices[0], &b = fan.vertices[v], &c = fan.vertices[v + 1];
                // Half the cross product, without its sign, so overlapping triangles add to the
                // area and can't cancel out.
                area += std::fabs((double)(b.x - a.x) * (c.z - a.z) - (double)(c.x - a.x) * (b.z - a.z)) / 2;
                edge(a, b), edge(b, c), edge(c, a);
            }
        ASSERT_NEAR(area, (double)extent * extent, 1e-6 * extent * extent) << "trial " << trial;
        // An inner edge belongs to two triangles, one on the field's border to one. At a
        // T-junction the long edge and its two halves are different keys, each counted once, so
        // the test fails there even though the total area is right.
        for (const auto& [key, count] : edges) {
            auto [x0, z0, x1, z1] = key;
            bool border = (x0 == x1 && (x0 == 0 || x0 == extent)) || (z0 == z1 && (z0 == 0 || z0 == extent));
            ASSERT_EQ(count, border ? 1 : 2) << "trial " << trial << " edge " << x0 << "," << z0 << " " << x1 << ","
                                             << z1;
        }
    }
}
