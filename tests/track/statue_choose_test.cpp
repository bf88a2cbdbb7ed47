// Which statues a frame draws: those in view, nearest first, each at its
// level, up to the frame's triangle bound. No GL: the models are records
// made here, of three vertices one foot from their origin.
#include "track/statue_draw.h"
#include "track/track_objects.h"

#include "media/model.h"
#include "media/scene_values.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <vector>

namespace {

const float Reach[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

struct Choosing : testing::Test {
    std::deque<ModelPart> parts;
    SceneCameraRecord camera = SceneCamera;
    // Looking north (-z) from the origin, a 4:3 view 90 degrees wide.
    StatueView view = {{0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 1, 0.75f, 0};
    void SetUp() override
    {
        TrackObjectsCreate();
        SceneCamera = {};
    }
    void TearDown() override
    {
        TrackObjectsFree();
        SceneCamera = camera;
    }
    // A model of one part of that many triangles; coarser levels follow
    // as (threshold, triangles) pairs.
    ModelPart* Model(int triangles, std::vector<std::pair<float, int>> levels = {})
    {
        ModelPart* first = &parts.emplace_back(Part(triangles, 0));
        ModelPart* last = first;
        for (auto [threshold, count] : levels)
            last = last->nextLod = &parts.emplace_back(Part(count, threshold));
        return first;
    }
    static ModelPart Part(int triangles, float threshold)
    {
        ModelPart p{};
        p.vertexCount = 3;
        p.triangleCount = triangles;
        p.positions = const_cast<float*>(Reach);
        p.lodThreshold = threshold;
        return p;
    }
    static int Statue(ModelPart* model, float x, float y, float z, unsigned texture = 1)
    {
        ::Statue s{};
        s.model = model;
        s.texture = texture;
        s.x = x, s.y = y, s.z = z;
        return StatueAppend(&s);
    }
    std::vector<int32_t> Chosen(int64_t bound, int64_t* triangles = nullptr, double detail = 100, int outlines = 0)
    {
        std::copy(view.eye, view.eye + 3, SceneCamera.eye);
        std::vector<int32_t> chosen;
        int64_t drawn = StatuesChoose(view, view.eye, detail, bound, &chosen, outlines);
        if (triangles)
            *triangles = drawn;
        return chosen;
    }
};

using Indices = std::vector<int32_t>;

// Nearest first for as long as the next fits; everything farther than
// the first that does not fit waits, even what would fit. The chosen are
// drawn in list order.
TEST_F(Choosing, NearestFirstUpToTheBound)
{
    Statue(Model(100), 0, 0, -30);
    Statue(Model(100), 0, 0, -10);
    Statue(Model(10), 0, 0, -40);
    Statue(Model(300), 0, 0, -20);
    const struct {
        int64_t bound;
        Indices chosen;
        int64_t triangles;
    } cases[] = {{510, {0, 1, 2, 3}, 510}, {1000, {0, 1, 2, 3}, 510}, {509, {0, 1, 3}, 500}, {500, {0, 1, 3}, 500},
                 {499, {1, 3}, 400},       {100, {1}, 100},             {99, {}, 0},           {0, {}, 0}};
    for (const auto& c : cases) {
        int64_t triangles = -1;
        EXPECT_EQ(Chosen(c.bound, &triangles), c.chosen) << c.bound;
        EXPECT_EQ(triangles, c.triangles) << c.bound;
    }
    // Seen from beyond them, looking back, the far one comes first.
    view.eye[2] = -50;
    const float south[9] = {-1, 0, 0, 0, 1, 0, 0, 0, -1};
    std::copy(south, south + 9, view.rotation);
    EXPECT_EQ(Chosen(10), Indices{2});
}

// The frame's bound holds any one statue a file can give: one at the model
// bound is drawn when it is the nearest, with the nearest others in what
// is left; behind them it waits.
TEST_F(Choosing, AStatueAtTheModelBoundIsDrawnWhenNearest)
{
    ModelPart* big = Model(ModelTriangleMax);
    ModelPart* small = Model(1000);
    int nearest = Statue(big, 0, 0, -5);
    const int64_t others = (StatueFrameTriangleMax - ModelTriangleMax) / 1000;
    for (int i = 0; i <= others; ++i)
        Statue(small, 0, 0, -10 - (float)i);
    Indices chosen = Chosen(StatueFrameTriangleMax);
    ASSERT_EQ((int64_t)chosen.size(), 1 + others);
    EXPECT_EQ(chosen.front(), nearest);
    EXPECT_EQ(Chosen(ModelTriangleMax), Indices{nearest});

    StatueAt(nearest)->z = -1000;
    chosen = Chosen(StatueFrameTriangleMax);
    EXPECT_EQ((int64_t)chosen.size(), others + 1);
    EXPECT_EQ(std::count(chosen.begin(), chosen.end(), nearest), 0);
}

// What is not drawn takes nothing from the bound: statues behind the eye,
// beside the view, beyond "Model Geometric Detail", without a texture; a
// far statue counts the level it is drawn at.
TEST_F(Choosing, OnlyWhatIsDrawnCounts)
{
    ModelPart* model = Model(100, {{16, 10}});
    int ahead = Statue(model, 0, 0, -12);
    Statue(model, 0, 0, 5);         // behind
    Statue(model, -30, 0, -10);     // beyond the left side (x = -10 there)
    Statue(model, 0, 20, -10);      // above the top (y = 7.5)
    Statue(model, 0, 0, -3, 0);     // no texture
    int edge = Statue(model, -11, 0, -10);  // its centre outside, its sphere in
    int far = Statue(model, 0, 0, -2100);   // past 2000 ft at detail 10
    int64_t triangles = 0;
    EXPECT_EQ(Chosen(210, &triangles, 50), (Indices{ahead, edge, far}));
    EXPECT_EQ(triangles, 210);  // the far one at its coarser level
    EXPECT_EQ(Chosen(200, &triangles, 10), (Indices{ahead, edge}));

    // The editor's view: straight down onto (0, 0), 12 ft by 8 ft across.
    view = {{0, 1000, 0}, {1, 0, 0, 0, 0, 1, 0, -1, 0}, 6, 4, 1};
    TrackObjectsFree();
    TrackObjectsCreate();
    int inside = Statue(model, 5, 300, 3);
    Statue(model, 7.5f, 0, 0);         // past the side
    int reaching = Statue(model, 0, 0, 4.5f);
    Statue(model, 0, 0, -5.5f);
    EXPECT_EQ(Chosen(20, &triangles, 100), (Indices{inside, reaching}));
    // Nearest is across the view, not from its eye (the other is 300 ft
    // nearer that).
    EXPECT_EQ(Chosen(10), Indices{reaching});

    // The editor's outlines: a statue without texture is outlined too, at
    // its first part whatever the detail, within the same kind of bound.
    int bare = Statue(model, 1, 0, 0, 0);
    EXPECT_EQ(Chosen(300, &triangles, 0, 1), (Indices{inside, reaching, bare}));
    EXPECT_EQ(triangles, 300);
    EXPECT_EQ(Chosen(200, &triangles, 0, 1), (Indices{reaching, bare}));
}

} // namespace
