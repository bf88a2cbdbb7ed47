/*
 * Strokes the ground with the gradient brushes through the same press, tick and release path as
 * the mouse, then reads the terrain's heights. Each round resets the ground, gives the editor a
 * gradient, sets mode and panel values, and only then strokes. The first test compares each sample
 * with a closed formula, outside the disc too; the second feeds broken profiles and asks only for
 * finite heights.
 */
#include "tests/editor/editor_fixture.h"
#include "tests/editor/gradient_fixture.h"
#include "tests/support/temp_dir.h"

#include <cmath>
#include <span>

namespace {

// Uneven whole heights from -2 to 4, so painting over the ground and adding to it give different
// results: at (8, 8) the base is -1 and the profile 3, so paint leaves 3 and add 2.
float Bumpy(int ix, int iz) { return (float)((ix * 5 + iz * 3) % 7) - 2; }

} // namespace

// Radius 16 px = 4 ft round world (8, 8), Focus 1: the whole disc at full weight.
TEST_F(EditorTest, GradientBrushTargetsAndRate)
{
    EditorPanel.radius.value = 16;
    EditorPanel.focus.value = 1;
    struct Case {
        int mode;
        double strength;
        int ticks;  // 1: one application, 33: two
        float (*expected)(float base, float x, float z);
    };
    // Along +x from (4, 8): the profile rises 0.5 a foot from 1.
    const Case cases[] = {
        {EditorGradientLinearPaint, 3, 1, [](float, float x, float) { return 1 + 0.5f * (x - 4); }},
        // Strength -1: half-way on the first application, the rest on the second.
        {EditorGradientLinearPaint, -1, 1, [](float b, float x, float) { return b + (1 + 0.5f * (x - 4) - b) / 2; }},
        {EditorGradientLinearPaint, -1, 33, [](float, float x, float) { return 1 + 0.5f * (x - 4); }},
        {EditorGradientLinearAdd, 3, 1, [](float b, float x, float) { return b + 1 + 0.5f * (x - 4); }},
        {EditorGradientRadialPaint, 3, 1,
         [](float, float x, float z) { return 1 + 0.5f * std::hypot(x - 4, z - 8); }},
        {EditorGradientRadialAdd, 3, 1,
         [](float b, float x, float z) { return b + 1 + 0.5f * std::hypot(x - 4, z - 8); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " strength " << c.strength << " ticks " << c.ticks);
        SetHeights(Bumpy);
        // Slope (11 - 1) / 20 = 0.5. The end at x = 24 lies past the terrain, so no sample reaches
        // the flat part beyond the last point.
        GradientNew(4, 8, 24, 8, {{0, 1, L}, {20, 11, L}});
        EditorModeSet(c.mode);
        EditorPanel.strength.value = c.strength;
        Stroke(c.ticks);
        for (int iz = 0; iz < S; ++iz)
            for (int ix = 0; ix < S; ++ix) {
                float base = Bumpy(ix, iz);
                // Strictly less: the sample at (4, 8), exactly 4 ft out, must keep its base.
                bool inside = std::hypot((float)ix - 8, (float)iz - 8) < 4;
                float want = inside ? c.expected(base, (float)ix, (float)iz) : base;
                EXPECT_NEAR(H(ix, iz), want, 1e-4f) << ix << "," << iz;
            }
    }
}

// Damaged or degenerate gradients from "edinfo" under every gradient brush.
TEST_F(EditorTest, DegenerateGradientsKeepTheGroundFinite)
{
    // In the last entry 1e39 is beyond a float, while 3e38 and -3e38 each fit but their difference
    // does not.
    const char* const files[] = {
        "add_gradient 8 8 8 8\nadd_point 1 0 3\nadd_point 1 5 4\n",     // start equal to end
        "add_gradient 4 8 20 8\nadd_point 1 2 6\n",                     // one point
        "add_gradient 4 8 20 8\nadd_point 1 2 6\nadd_point 1 2 9\nadd_point 0 2 1\n",  // equal distances
        "add_gradient 4 8 20 8\nadd_point 1 0 nan\nadd_point 1 nan 1\nadd_point 0 3 2\n",
        ("add_gradient 4 8 1e39 8\nadd_point 1 0 1\nadd_gradient 4 8 20 8\nadd_point 1 0 1e39\n"
         "add_point 1 1 -1e39\nadd_point 1 2 3e38\nadd_point 1 3 -3e38\n"),
    };
    TempDir dir;
    for (const char* text : files)
        for (int mode = EditorGradientLinearPaint; mode <= EditorGradientRadialAdd; ++mode) {
            SCOPED_TRACE(testing::Message() << text << " mode " << mode);
            SetHeights(Bumpy);
            WriteWholeFile(dir / "edinfo", text);
            EdinfoRead((dir / "edinfo").c_str());
            // Without a selected gradient the strokes could pass without testing anything.
            ASSERT_NE(GradientSelected(), nullptr);
            EditorModeSet(mode);
            EditorPanel.strength.value = 3;
            EditorPanel.focus.value = 0.5;
            EditorPanel.radius.value = 32;
            // World x 5, 8 and 11.25: the 8 ft discs overlap, so later strokes work on ground
            // already changed.
            for (int x : {20, 32, 45}) {
                Mouse(x, 30);
                Stroke(33);
            }
            for (float h : std::span(t->heights, (size_t)(S * S)))
                ASSERT_TRUE(std::isfinite(h));
            // The stored bounds are separate fields, so finite heights alone do not prove them
            // finite.
            EXPECT_TRUE(std::isfinite(t->minHeight) && std::isfinite(t->maxHeight));
        }
}
