#include "tests/editor/editor_fixture.h"
#include "tests/editor/gradient_fixture.h"

#include <cmath>

namespace {

std::vector<ProfileRow> Profile(std::initializer_list<ProfileRow> rows) { return rows; }

// The editor's kept point count against its gradients' points.
void ExpectPointsKept()
{
    int64_t points = 0;
    for (int i = 0; i < Editor.gradients.count; ++i)
        points += Editor.gradients.items[i].count;
    EXPECT_EQ(Editor.gradients.points, points);
}

} // namespace

TEST_F(EditorTest, GradientAddCopyAndTheirWidgets)
{
    // "Copy Gradient" with nothing selected says so and changes nothing.
    EditorHover = EditorWidgetCopyGradient;
    EditorWidgetAction(MenuKeys.enter);
    EXPECT_STREQ(Editor.status, "No gradient selected");
    EXPECT_EQ(Editor.gradients.count, 0);

    // New: on the view centre, 50 along +x, flat, selected.
    EditorHover = EditorWidgetNewGradient;
    EditorWidgetAction(MenuKeys.enter);
    ASSERT_EQ(Editor.gradients.count, 1);
    const Gradient* g = GradientSelected();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(Editor.selectedGradient, 0);
    EXPECT_EQ(Editor.selectedPoint, -1);
    EXPECT_EQ((std::vector<float>{g->start[0], g->start[1], g->end[0], g->end[1]}), (std::vector<float>{8, 8, 58, 8}));
    EXPECT_EQ(Rows(*g), Profile({{0, 0, L}, {50, 0, L}}));

    // Copies lie 10 to one side, parallel; one without direction on top.
    struct Case {
        float sx, sz, ex, ez;
        float dx, dz;
    };
    for (Case c : {Case{0, 0, 50, 0, 0, -10}, Case{3, 1, 3, 21, 10, 0}, Case{4, 4, 4, 4, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << c.ex << "," << c.ez);
        GradientNew(c.sx, c.sz, c.ex, c.ez, {{0, 1, C}, {7, 2, L}});
        int source = Editor.selectedGradient;
        EditorHover = EditorWidgetCopyGradient;
        EditorWidgetAction(MenuKeys.enter);
        EXPECT_EQ(Editor.selectedGradient, source + 1);
        const Gradient& copy = *GradientSelected();
        EXPECT_FLOAT_EQ(copy.start[0], c.sx + c.dx);
        EXPECT_FLOAT_EQ(copy.start[1], c.sz + c.dz);
        EXPECT_FLOAT_EQ(copy.end[0], c.ex + c.dx);
        EXPECT_FLOAT_EQ(copy.end[1], c.ez + c.dz);
        EXPECT_EQ(Rows(copy), Rows(Editor.gradients.items[source]));
    }

    // Segment Type without a selected point only turns the choice; with
    // one it sets that point's segment.
    Gradient* shaped = GradientNew(0, 0, 20, 0, {{0, 0, L}, {10, 3, L}, {20, 0, L}});
    EditorHover = EditorWidgetSegmentType;
    EditorWidgetAction(MenuKeys.enter);
    EXPECT_EQ(EditorPanel.segmentType.index, 1);
    EXPECT_EQ(Rows(*shaped), Profile({{0, 0, L}, {10, 3, L}, {20, 0, L}}));
    Editor.selectedPoint = 1;
    EditorWidgetAction(MenuKeys.enter);
    EditorWidgetAction(MenuKeys.enter);
    EXPECT_EQ(shaped->types[1], C);

    // Flatten (the button and 'f'): the flat profile of the length.
    EditorHover = EditorWidgetFlatten;
    EditorWidgetAction(MenuKeys.enter);
    EXPECT_EQ(Rows(*shaped), Profile({{0, 0, L}, {20, 0, L}}));
    EXPECT_EQ(Editor.selectedPoint, -1);
    shaped->end[0] = 30;
    EditorHover = -1;
    Mouse(40, 40);
    EXPECT_EQ(EditorKey('f', 1), 1);
    EXPECT_EQ(Rows(*GradientSelected()), Profile({{0, 0, L}, {30, 0, L}}));
    ExpectPointsKept();
}

TEST_F(EditorTest, GradientSetFromTerrain)
{
    struct Case {
        const char* ground;
        float (*height)(int ix, int iz);
        float startX, endX;
        std::vector<ProfileRow> expected;
    };
    const Case cases[] = {
        {"flat", [](int, int) { return 3.0f; }, 2, 14.5f, {{0, 3, L}, {12.5f, 3, C}}},
        // A ramp with a bump: the straight stretches go, the bump stays.
        {"ramp and bump", [](int ix, int) { return 0.5f * (float)ix + (ix == 9 ? 2.0f : 0.0f); }, 0, 16,
         {{0, 0, L}, {8, 4, C}, {9, 6.5f, C}, {10, 5, L}, {16, 8, C}}},
        // A gentle bowl: only the curve's points that matter.
        {"bowl", [](int ix, int) { return 0.01f * (float)((ix - 8) * (ix - 8)); }, 0, 16,
         {{0, 0.64f, C}, {2, 0.36f, C}, {9, 0.01f, C}, {16, 0.64f, C}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ground);
        SetHeights(c.height);
        // Set From Terrain reads the stroke base, not the live heights.
        H(5, 8) += 100;
        GradientNew(c.startX, 8, c.endX, 8, {{0, 9, C}});
        Editor.selectedPoint = 0;
        EditorHover = EditorWidgetSetFromTerrain;
        EditorWidgetAction(MenuKeys.enter);
        std::vector<ProfileRow> got = Rows(*GradientSelected());
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].d, c.expected[i].d, 1e-5f) << i;
            EXPECT_NEAR(got[i].h, c.expected[i].h, 1e-5f) << i;
            EXPECT_EQ(got[i].type, c.expected[i].type) << i;
        }
        EXPECT_EQ(Editor.selectedPoint, -1);
        ExpectPointsKept();
    }
}

// Profile points are picked at (start.x + d, start.z - h).
TEST_F(EditorTest, GradientEditPressAndDrag)
{
    EditorModeSet(EditorGradientEdit);
    auto drag = [&](float x, float z) {
        MouseAtWorld(x, z);
        EditorUpdate();
    };
    auto press = [&](float x, float z) {
        MouseAtWorld(x, z);
        EditorKey((int)EditorTestLeft, 1);
    };
    auto release = [&] { EditorKey((int)EditorTestLeft, 0); };
    auto reset = [&] {
        return GradientNew(0, 8, 20, 8, {{0, 0, L}, {10, 2, C}, {20, 0, L}});
    };

    // The middle point: picked, dragged, then past its right neighbour: gone.
    Gradient* g = reset();
    press(10.25f, 6);
    EXPECT_EQ(Editor.selectedPoint, 1);
    EXPECT_EQ(Editor.drag, 1);
    EXPECT_EQ(EditorPanel.segmentType.index, C);
    drag(17, 5);
    EXPECT_EQ(Rows(*g), Profile({{0, 0, L}, {17, 3, C}, {20, 0, L}}));
    drag(21, 5);
    EXPECT_EQ(Rows(*g), Profile({{0, 0, L}, {20, 0, L}}));
    EXPECT_EQ(Editor.selectedPoint, -1);
    EXPECT_EQ(Editor.drag, 0);
    release();
    ExpectPointsKept();

    // The ends keep their distances.
    g = reset();
    press(20, 8);
    drag(15, 4);
    EXPECT_EQ(Rows(*g), Profile({{0, 0, L}, {10, 2, C}, {20, 4, L}}));
    release();

    // Between points a press splits the segment, keeping its kind.
    g = reset();
    press(14, 5);
    EXPECT_EQ(Rows(*g), Profile({{0, 0, L}, {10, 2, C}, {14, 3, C}, {20, 0, L}}));
    EXPECT_EQ(Editor.selectedPoint, 2);
    EXPECT_EQ(EditorPanel.segmentType.index, C);
    release();
    // A press beyond the profile and off every point only ends the drag.
    press(30, 30);
    EXPECT_EQ(Editor.drag, 0);
    EXPECT_EQ(g->count, 4);
    release();
    ExpectPointsKept();

    // Granularity 0.25: neighbours at 0 and 20, the cursor at d 7.13, h 2.6.
    g = GradientNew(0, 8, 20, 8, {{0, 0, L}, {10, 2, C}, {20, 0, L}});
    EditorPanel.granularity.value = 0.25;
    Editor.selectedPoint = 1;
    Editor.drag = 1;
    const float cursor[2] = {7.13f, 8 - 2.6f};
    GradientEditDrag(cursor);
    EXPECT_EQ(Rows(*g), Profile({{0, 0, L}, {7.25f, 2.5f, C}, {20, 0, L}}));
}

TEST_F(EditorTest, GradientPlacement)
{
    EditorModeSet(EditorGradientPlacement);
    auto stroke = [&](float x0, float z0, std::initializer_list<std::pair<float, float>> path) {
        MouseAtWorld(x0, z0);
        EditorKey((int)EditorTestLeft, 1);
        for (auto [x, z] : path) {
            MouseAtWorld(x, z);
            EditorUpdate();
        }
        EditorKey((int)EditorTestLeft, 0);
    };
    auto ends = [](const Gradient* g) { return std::vector<float>{g->start[0], g->start[1], g->end[0], g->end[1]}; };

    // Nothing selected: a press does nothing.
    stroke(8, 8, {{9, 9}});
    EXPECT_EQ(Editor.drag, 0);

    // Flat: the start handle moves alone; the release flattens to the new
    // length. The start never lands on the end.
    Gradient* flat = GradientNew(2, 8, 12, 8, {{0, 0, L}, {10, 0, L}});
    stroke(2, 8, {{5, 4}, {12, 8}});
    EXPECT_EQ(ends(flat), (std::vector<float>{5, 4, 12, 8}));
    EXPECT_EQ(Rows(*flat), Profile({{0, 0, L}, {std::hypot(7.0f, 4.0f), 0, L}}));
    // The end handle likewise, and never onto the start.
    stroke(12, 8, {{9, 12}, {5, 4}});
    EXPECT_EQ(ends(flat), (std::vector<float>{5, 4, 9, 12}));
    EXPECT_FLOAT_EQ(flat->points[1].distance, std::hypot(4.0f, 8.0f));

    // Shaped: the start moves the whole; the end turns about the start and
    // keeps the profile's length; a cursor on the start leaves the end.
    Gradient* shaped = GradientNew(2, 2, 12, 2, {{0, 0, L}, {4, 1, C}, {6, 0, L}});
    stroke(2, 2, {{4, 3}});
    EXPECT_EQ(ends(shaped), (std::vector<float>{4, 3, 14, 3}));
    stroke(14, 3, {{4, 7}, {4, 3}});
    EXPECT_EQ(ends(shaped), (std::vector<float>{4, 3, 4, 9}));
    EXPECT_EQ(Rows(*shaped), Profile({{0, 0, L}, {4, 1, C}, {6, 0, L}}));

    // A press near two gradients' ends selects the later; the point goes.
    GradientNew(0, 14, 6, 14, {});
    GradientNew(6, 14, 6, 10, {});
    Editor.selectedGradient = 0;
    Editor.selectedPoint = 1;
    stroke(6, 14, {});
    EXPECT_EQ(Editor.selectedGradient, 3);
    EXPECT_EQ(Editor.selectedPoint, -1);
    EXPECT_EQ(Editor.drag, 0);
    ExpectPointsKept();
}
