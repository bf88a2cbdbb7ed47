#include "tests/editor/gradient_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Owned {
    Gradient g{};
    Owned(float sx, float sz, float ex, float ez, std::initializer_list<ProfileRow> rows)
    {
        GradientFill(&g, sx, sz, ex, ez, rows);
    }
    ~Owned() { GradientFree(&g); }
};

} // namespace

TEST(GradientProfile, SlopesHeightsAndSegments)
{
    Owned curves(0, 0, 20, 0, {{0, 0, C}, {10, 5, C}, {20, 0, L}});
    Owned lineFirst(0, 0, 20, 0, {{0, 0, L}, {10, 5, C}, {20, 0, L}});
    Owned lines(0, 0, 20, 0, {{2, 1, L}, {12, 4, L}});
    Owned one(0, 0, 20, 0, {{5, 7, C}});
    Owned none(0, 0, 20, 0, {});
    // Two points at one distance: what a zero-length gradient flattens to.
    Owned zeroRun(0, 0, 0, 0, {{0, 1, C}, {0, 3, C}});
    struct Case {
        const Gradient* g;
        bool slope;  // GradientPointSlope (i) or GradientProfileAt (d)
        float at, expected;
    };
    const Case cases[] = {
        {&curves.g, true, 1, 0},        // the mean of +0.5 and -0.5
        {&curves.g, true, 0, 0.5f},
        {&curves.g, true, 2, -0.5f},
        {&curves.g, false, 5, 3.125f},  // a = 5, b = 0, delta = 5 over 10
        {&curves.g, false, 15, 3.125f},
        {&curves.g, false, 10, 5},
        {&lineFirst.g, true, 1, 0.5f},  // a curve after a line takes its slope
        {&lineFirst.g, false, 5, 2.5f},
        {&lineFirst.g, false, 15, 3.75f},
        {&lines.g, false, -5, 1},       // before the first point
        {&lines.g, false, 7, 2.5f},
        {&lines.g, false, 12, 4},       // at and beyond the last
        {&lines.g, false, 40, 4},
        {&one.g, true, 0, 0},
        {&one.g, false, 0, 7},
        {&one.g, false, 9, 7},
        {&none.g, false, 3, 0},
        {&none.g, true, 0, 0},
        {&zeroRun.g, true, 0, 0},
        {&zeroRun.g, true, 1, 0},
        {&zeroRun.g, false, -1, 1},
        {&zeroRun.g, false, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        float got = c.slope ? GradientPointSlope(*c.g, (int)c.at) : GradientProfileAt(*c.g, c.at);
        EXPECT_NEAR(got, c.expected, 1e-5f);
    }
    EXPECT_TRUE(std::isfinite(GradientSegmentAt(zeroRun.g, 0, 0.5f)));
    EXPECT_FLOAT_EQ(GradientSegmentAt(curves.g, 2, 0.3f), 0);  // the last point's own height
}

TEST(GradientProfile, LinearAndRadialHeights)
{
    // Along +x from (10, 10); the profile rises 0.3 a foot, then 0.2.
    const std::initializer_list<ProfileRow> profile = {{0, 1, L}, {10, 4, L}, {20, 6, L}};
    Owned g(10, 10, 30, 10, profile);
    Owned point(10, 10, 10, 10, profile);  // start equal to end
    struct Case {
        const Gradient* g;
        bool radial;
        float x, z, expected;
    };
    const Case cases[] = {
        {&g.g, false, 13, 50, 1.9f},     // extruded sideways without limit
        {&g.g, false, 7, 10, 1},         // 3 units behind the start: the first height
        {&g.g, false, 40, 10, 6},
        {&g.g, true, 13.6f, 14.8f, 2.8f},  // in front: 6 from the start
        {&g.g, true, 7, 14, 2.2f},       // behind: 4 from the axis line
        {&g.g, true, 7, 10, 1},
        {&point.g, false, 25, -3, 1},    // no direction: distance 0
        {&point.g, true, 13, 14, 2.5f},  // circles round the start
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.z << (c.radial ? " radial" : " linear"));
        float got = c.radial ? GradientRadialAt(*c.g, c.x, c.z) : GradientLinearAt(*c.g, c.x, c.z);
        EXPECT_NEAR(got, c.expected, 1e-5f);
    }
    // A gradient pointing the other way measures along its own axis.
    Owned left(10, 10, -10, 10, profile);
    EXPECT_NEAR(GradientLinearAt(left.g, 0, 3), 4, 1e-5f);
}
