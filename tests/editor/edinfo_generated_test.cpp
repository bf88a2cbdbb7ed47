// The generated track's "edinfo", read as the editor reads it at open.
#include "tests/editor/editor_fixture.h"
#include "tests/editor/gradient_fixture.h"
#include "tests/support/generated_data.h"

TEST_F(EditorTest, GeneratedTrackOpensWithItsTwoGradients)
{
    GeneratedData data;
    EdinfoRead("@ravorireve/edinfo");
    ASSERT_EQ(Editor.gradients.count, 2);
    EXPECT_EQ(Editor.selectedGradient, 1);
    // The start straight as it lies: one straight segment northwards.
    const Gradient& straight = Editor.gradients.items[0];
    ASSERT_EQ(straight.count, 2);
    EXPECT_EQ(straight.types[0], L);
    EXPECT_NEAR(straight.points[1].distance, GradientLength(straight), 1e-3f);
    EXPECT_LT(straight.end[1], straight.start[1] - 100);
    // The finish jump: a straight run-up, then the curved face to a lip
    // about 6 ft up, and its back.
    const Gradient& jump = Editor.gradients.items[1];
    ASSERT_EQ(jump.count, 4);
    EXPECT_EQ((std::vector<int>{jump.types[0], jump.types[1], jump.types[2]}), (std::vector<int>{L, C, C}));
    EXPECT_NEAR(jump.points[2].height - jump.points[1].height, 6, 1);
    EXPECT_LT(jump.points[3].height, jump.points[2].height - 3);
    for (int i = 1; i < jump.count; ++i)
        EXPECT_GT(jump.points[i].distance, jump.points[i - 1].distance);
}
