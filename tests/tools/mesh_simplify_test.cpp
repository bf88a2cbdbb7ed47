// The levels-of-detail simplifier on small meshes whose clusters are known.
#include "tools/mesh_simplify.h"

#include <gtest/gtest.h>

namespace {

// A square of n x n quads facing +y, one foot wide, from the origin.
MeshPart Grid(int n, float y, float ny)
{
    MeshPart part;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            part.vertices.push_back({{(float)i / (float)n, y, (float)j / (float)n}, {0, ny, 0}, 0, 0, {}});
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            int a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
            part.triangles.push_back({a, c, b});
            part.triangles.push_back({b, c, d});
        }
    return part;
}

bool SamePoint(Vec3 a, Vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

TEST(MeshSimplify, ClustersOnTheGridKeepFirstVerticesAndDropCollapsedTriangles)
{
    MeshModel model;
    model.parts.push_back(Grid(16, 0, 1));
    MeshModel coarse = MeshSimplified(model, 0.25f);
    ASSERT_EQ(coarse.parts.size(), 1u);
    const MeshPart& part = coarse.parts[0];
    // 16 x 16 quads in cells of a quarter foot: clusters at every fourth
    // row and column and the far edge, 4 x 4 quads between them, each
    // vertex one of the input's.
    EXPECT_EQ(part.triangles.size(), 2u * 4 * 4);
    for (const MeshVertex& v : part.vertices) {
        bool found = false;
        for (const MeshVertex& w : model.parts[0].vertices)
            found = found || SamePoint(v.p, w.p);
        EXPECT_TRUE(found);
    }
    for (const auto& t : part.triangles)
        for (int index : t)
            EXPECT_LT((size_t)index, part.vertices.size());
    // The same input always gives the same output.
    MeshModel again = MeshSimplified(model, 0.25f);
    EXPECT_EQ(again.parts[0].triangles, part.triangles);
}

TEST(MeshSimplify, AThinPlateKeepsBothFacesAndATinyPartGoes)
{
    MeshModel model;
    MeshPart plate = Grid(4, 0, 1), back = Grid(4, 0.01f, -1);
    for (auto& t : back.triangles)
        std::swap(t[1], t[2]);
    int offset = (int)plate.vertices.size();
    for (const MeshVertex& v : back.vertices)
        plate.vertices.push_back(v);
    for (auto t : back.triangles)
        plate.triangles.push_back({t[0] + offset, t[1] + offset, t[2] + offset});
    model.parts.push_back(plate);
    model.parts.push_back(Grid(2, 5, 1));  // a quarter-foot square shrinks to a point
    for (auto& v : model.parts[1].vertices)
        v.p = v.p * 0.01f;
    MeshModel coarse = MeshSimplified(model, 0.5f);
    ASSERT_EQ(coarse.parts.size(), 1u);
    int up = 0, down = 0;
    for (const MeshVertex& v : coarse.parts[0].vertices)
        (v.n.y > 0 ? up : down)++;
    EXPECT_GT(up, 0);
    EXPECT_GT(down, 0);
    EXPECT_EQ(coarse.parts[0].triangles.size(), 2u * 2 * 2 * 2);
}

TEST(MeshSimplify, OnePartJoinsTheLitPartsWeighedByAreaAndDropsTheTranslucent)
{
    MeshPart paint = Grid(2, 0, 1), metal = Grid(1, 2, 1), lens = Grid(1, 3, 1), lamp = Grid(1, 4, 1);
    for (auto& v : metal.vertices)
        v.p = v.p * 3.0f;  // nine square feet against the paint's one
    paint.shininess = 10, paint.r = paint.g = paint.b = 0.1f;
    metal.shininess = 50, metal.r = metal.g = metal.b = 0.5f;
    lens.shininess = -1;
    lamp.shininess = -2;
    MeshModel model;
    model.parts = {paint, lens, metal, lamp};
    MeshModel one = MeshOnePart(model);
    ASSERT_EQ(one.parts.size(), 2u);
    const MeshPart& joined = one.parts[0];
    EXPECT_EQ(joined.vertices.size(), paint.vertices.size() + metal.vertices.size());
    ASSERT_EQ(joined.triangles.size(), paint.triangles.size() + metal.triangles.size());
    // The metal's triangles follow the paint's, pointing at its vertices.
    const auto& t = joined.triangles[paint.triangles.size()];
    EXPECT_TRUE(SamePoint(joined.vertices[(size_t)t[0]].p, metal.vertices[(size_t)metal.triangles[0][0]].p));
    EXPECT_NEAR(joined.shininess, (10 * 1 + 50 * 9) / 10.0f, 1e-3f);
    EXPECT_NEAR(joined.r, (0.1f * 1 + 0.5f * 9) / 10.0f, 1e-5f);
    EXPECT_EQ(one.parts[1].shininess, -2);

    // One lit part keeps its material exactly.
    model.parts = {paint, lens};
    one = MeshOnePart(model);
    ASSERT_EQ(one.parts.size(), 1u);
    EXPECT_EQ(one.parts[0].shininess, 10);
    EXPECT_EQ(one.parts[0].r, 0.1f);
    EXPECT_EQ(one.parts[0].triangles, paint.triangles);
}

} // namespace
