/*
 * Drives the editor's terrain tools with simulated mouse, keys and ticks, then compares every
 * height with a value worked out here by a separate, direct formula. Each test sets the mode and
 * panel values first and then makes a stroke, because the tools read the global EditorPanel and
 * Editor state. Heights lie one foot apart, so a sample's index is also its world position, and at
 * the fixture's zoom four pixels make a foot.
 */
#include "tests/editor/editor_fixture.h"

#include "terrain/terrain.h"

#include <cstdlib>
#include <random>
#include <span>

namespace {

// Runs downwards, from 1 at t = 0 through 0.5 at t = 0.5 to 0 at t = 1, so it can serve directly
// as a brush weight.
float Smoothstep(float t) { return 2 * t * t * t - 3 * t * t + 1; }

// Repeatable whole heights from -2 to 10 with no smooth slope, so a wrong neighbour or a swapped
// axis shows up; (1, 1) gives 20 % 11 - 1 = 8.
float Bumpy(int ix, int iz) { return (float)((ix * 7 + iz * 13) % 11) - (float)(ix % 3); }

} // namespace

// Radius 16 px = 4 ft round world (8, 8), Strength 3: a raise of 8.
TEST_F(EditorTest, RaiseFalloffAndSubMode)
{
    EditorPanel.radius.value = 16;
    struct Case {
        int mode, subMode;
        double focus;
        int presses, ticks;
    };
    const Case cases[] = {
        {EditorRaise, EditorAssign, 1, 1, 1},    // +8 inside
        {EditorRaise, EditorAssign, 1, 1, 200},  // held: still +8
        {EditorRaise, EditorAssign, 1, 2, 40},   // a second press: +16
        {EditorRaise, EditorAssign, 0, 1, 1},    // falloff from the centre
        {EditorLower, EditorRaiseOnly, 1, 1, 1}, // nothing
        {EditorLower, EditorAssign, 0.5, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode * 100 + c.subMode * 10 + (int)(c.focus * 4));
        // Each case starts from flat ground, so the final height is the change itself.
        for (float& h : std::span(t->heights, (size_t)(S * S)))
            h = 0;
        // Reopened after the heights are reset, so that nothing of the previous case's strokes is
        // carried over.
        EditorClose();
        EditorOpen(nullptr, t);
        EditorModeSet(c.mode);
        EditorPanel.subMode.index = c.subMode;
        EditorPanel.focus.value = c.focus;
        for (int p = 0; p < c.presses; ++p)
            Stroke(c.ticks);
        float sign = c.mode == EditorLower ? -1.0f : 1.0f;
        for (int iz = 0; iz < S; ++iz)
            for (int ix = 0; ix < S; ++ix) {
                float d = std::hypot((float)ix - 8, (float)iz - 8);
                // Focus is the share of the radius that gets full weight.
                float inner = 4 * (float)c.focus;
                // The order of the tests matters: at focus 1 inner is 4, and the first two
                // branches catch every distance before the division by zero. At focus 0.5 a sample
                // 3 ft away gives (3 - 2) / 2 = 0.5, hence weight 0.5 and a change of 4.
                float w = d >= 4 ? 0 : d < inner ? 1 : Smoothstep((d - inner) / (4 - inner));
                // Presses add up but ticks do not. Lowering under EditorRaiseOnly may change
                // nothing.
                float expected = c.subMode == EditorRaiseOnly ? 0 : sign * 8 * w * (float)c.presses;
                EXPECT_NEAR(H(ix, iz), expected, 1e-4) << ix << "," << iz;
            }
        EXPECT_STREQ(Editor.status, "OK");
    }
    EditorPanel.subMode.index = 0;
}

TEST_F(EditorTest, ToolTicksLockAndPan)
{
    // A tool acts on ticks 0, 32, 64 of a press.
    EditorPanel.strength.value = 0;
    EditorKey((int)EditorTestLeft, 1);
    std::vector<int> acted;
    // Seventy ticks reach the third action at 64 and stop short of a fourth at 96.
    for (int tick = 0; tick < 70; ++tick) {
        int version = t->version;
        // A moved mouse keeps spreading the stroke.
        Mouse(20 + tick / 8, 32);
        EditorUpdate();
        // A changed version is the sign that the tool acted on this tick.
        if (t->version != version)
            acted.push_back(tick);
    }
    EditorKey((int)EditorTestLeft, 0);
    EXPECT_EQ(acted, (std::vector<int>{0, 32, 64}));

    // Locked: nothing written, but the rest happens.
    std::vector<float> before = Heights();
    t->locked = 1;
    int version = t->version;
    EditorKey((int)EditorTestLeft, 1);
    EditorUpdate();
    EXPECT_EQ(Heights(), before);
    EXPECT_EQ(Editor.dirty, 1);
    EXPECT_STREQ(Editor.status, "Update needed!");
    // The version still rises and the editor still turns dirty, so neither proves that a height
    // changed.
    EXPECT_EQ(t->version, version + 1);
    EditorKey((int)EditorTestLeft, 0);
    t->locked = 0;

    // Panning: 10 px right and 4 down moves the centre 10k left, 4k up.
    float centre[2] = {Editor.viewCentre[0], Editor.viewCentre[1]};
    // The mouse is placed before the press, so the drag is measured from (30, 30).
    Mouse(30, 30);
    EditorKey((int)EditorTestRight, 1);
    Mouse(40, 34);
    EditorUpdate();
    EditorKey((int)EditorTestRight, 0);
    // At a quarter foot per pixel, 10 px is 2.5 ft and 4 px is 1 ft.
    EXPECT_FLOAT_EQ(Editor.viewCentre[0], centre[0] - 2.5f);
    EXPECT_FLOAT_EQ(Editor.viewCentre[1], centre[1] - 1.0f);
}

TEST_F(EditorTest, SmoothAgainstDirectMean)
{
    SetHeights(Bumpy);
    EditorPanel.focus.value = 1;
    EditorPanel.radius.value = 20;  // 5 ft
    struct Case {
        double strength;
        int r;
    };
    // The averaging radius r is 2^Strength cut to a whole number, but at least 1: 2^2.5 = 5.66
    // gives 5, and 2^-3 gives 1.
    for (Case c : {Case{0.5, 1}, Case{-3, 1}, Case{3, 8}, Case{2.5, 5}}) {
        SCOPED_TRACE(c.r);
        EditorClose();
        EditorOpen(nullptr, t);
        EditorModeSet(EditorSmooth);
        EditorPanel.strength.value = c.strength;
        // Means are taken from the heights before the stroke, never from samples already smoothed.
        std::vector<float> base = Heights();
        Stroke();
        // Positions past the border repeat the edge sample, and each repeat counts in the mean.
        auto at = [&](int x, int z) { return base[std::clamp(z, 0, S - 1) * S + std::clamp(x, 0, S - 1)]; };
        for (int iz = 0; iz < S; ++iz)
            for (int ix = 0; ix < S; ++ix) {
                double expected = at(ix, iz);
                if (std::hypot(ix - 8.0, iz - 8.0) < 5) {
                    double sum = 0;
                    int count = 0;
                    for (int dz = -(c.r - 1); dz < c.r; ++dz) {
                        // Half the width of the disc's row at dz, rounded down: r = 5 and dz = 4
                        // give 3, so seven samples. With r = 1 there is one row of three, and no
                        // neighbour in z takes part.
                        int hw = (int)std::sqrt((double)c.r * c.r - dz * dz);
                        for (int x = ix - hw; x <= ix + hw; ++x, ++count)
                            sum += at(x, iz + dz);
                    }
                    double mean = sum / count;
                    // Only changes that go further than none are kept: all are.
                    expected = mean;
                }
                EXPECT_NEAR(H(ix, iz), expected, 1e-4) << ix << "," << iz;
            }
        SetHeights(Bumpy);
    }
}

TEST_F(EditorTest, SmudgeWaitsForOneUnitOfTravel)
{
    SetHeights(Bumpy);
    EditorModeSet(EditorSmudge);
    EditorPanel.focus.value = 1;
    std::vector<float> before = Heights();
    EditorKey((int)EditorTestLeft, 1);
    EditorUpdate();
    EXPECT_EQ(Heights(), before);
    // With the update before them these make 32 ticks, so the next update is one on which the tool
    // may act.
    for (int i = 1; i < 32; ++i)
        EditorUpdate();
    Mouse(35, 32);  // 0.75 ft
    EditorUpdate();
    EXPECT_EQ(Heights(), before);
    for (int i = 1; i < 32; ++i)
        EditorUpdate();
    // The earlier 0.75 ft was not lost: travel is counted from the anchor, not from the last mouse
    // position.
    Mouse(37, 32);  // 1.25 ft
    EditorUpdate();
    EXPECT_NE(Heights(), before);
    // The mouse is at 9.25, and the anchor follows to one unit behind it.
    EXPECT_FLOAT_EQ(Editor.smudgeAnchor[0], 8.25f);
    EditorKey((int)EditorTestLeft, 0);
}

TEST_F(EditorTest, SnapCellsAndLattice)
{
    SetHeights(Bumpy);
    EditorModeSet(EditorSnap);
    // 2^Strength not above the spacing: m = 0, nothing moves.
    EditorPanel.strength.value = 0;
    std::vector<float> before = Heights();
    MouseAtWorld(5.5f, 9.5f);
    Stroke();
    EXPECT_EQ(Heights(), before);

    // Strength 1 and 2: cells of q = 2 and 4 replaced by their two planes.
    for (int q : {2, 4}) {
        SCOPED_TRACE(q);
        SetHeights(Bumpy);
        EditorModeSet(EditorSnap);
        EditorPanel.strength.value = q == 2 ? 1 : 2;
        std::vector<float> base = Heights();
        MouseAtWorld(5.5f, 9.5f);
        Stroke();
        // Clearing the low bits rounds down to a multiple of q, which works because q is a power
        // of two. The cell starts at (4, 8) for both sizes.
        int x0 = 5 & ~(q - 1), z0 = 9 & ~(q - 1);
        // The diagonal alternates from cell to cell. For q = 2 the cell numbers are 2 and 4, both
        // even; for q = 4 they are 1 and 2, so the two sizes cover both branches.
        bool same = (x0 / q) % 2 == (z0 / q) % 2;
        auto b = [&](int x, int z) { return base[z * S + x]; };
        for (int iz = 0; iz < S; ++iz)
            for (int ix = 0; ix < S; ++ix) {
                double expected = b(ix, iz);
                // The far edges belong to the cell, so q + 1 samples are set each way and the
                // corners keep their heights. With q = 2, sample (5, 8) becomes 1, halfway between
                // -1 at (4, 8) and 3 at (6, 8).
                if (ix >= x0 && ix <= x0 + q && iz >= z0 && iz <= z0 + q) {
                    double fx = (double)(ix - x0) / q, fz = (double)(iz - z0) / q;
                    if (same) {
                        // Diagonal (x0, z0)-(x0+q, z0+q).
                        expected = fx >= fz ? b(x0, z0) + fx * (b(x0 + q, z0) - b(x0, z0)) +
                                                  fz * (b(x0 + q, z0 + q) - b(x0 + q, z0))
                                            : b(x0, z0) + fz * (b(x0, z0 + q) - b(x0, z0)) +
                                                  fx * (b(x0 + q, z0 + q) - b(x0, z0 + q));
                    } else {
                        // Diagonal (x0+q, z0)-(x0, z0+q).
                        expected = fx + fz <= 1 ? b(x0, z0) + fx * (b(x0 + q, z0) - b(x0, z0)) +
                                                      fz * (b(x0, z0 + q) - b(x0, z0))
                                                : b(x0 + q, z0 + q) + (1 - fx) * (b(x0, z0 + q) - b(x0 + q, z0 + q)) +
                                                      (1 - fz) * (b(x0 + q, z0) - b(x0 + q, z0 + q));
                    }
                }
                EXPECT_NEAR(H(ix, iz), expected, 1e-4) << ix << "," << iz;
            }
    }

    // Level n is the height field's own triangulation.
    SetHeights(Bumpy);
    // A fixed seed makes a failure repeatable; the range starts below 0 so that points off the
    // field are compared too.
    std::mt19937 random(38);
    std::uniform_real_distribution<float> where(-2.0f, 18.0f);
    for (int i = 0; i < 500; ++i) {
        float x = where(random), z = where(random);
        EXPECT_NEAR(BaseHeightAt(3, x, z), TerrainHeightAt(t, x, z), 1e-4) << x << "," << z;
    }
}

TEST_F(EditorTest, ScreenToWorldAtOddWidth)
{
    FrameWidth = 65;
    FrameHeight = 64;
    float world[2];
    float pixel[2] = {32, 32};
    EditorScreenToWorld(world, pixel);
    // Half of 65 is taken as 32, so pixel 32 is the exact centre; 32.5 would give 7.875.
    EXPECT_FLOAT_EQ(world[0], 8.0f);
    EXPECT_FLOAT_EQ(world[1], 8.0f);
    pixel[0] = 65;
    EditorScreenToWorld(world, pixel);
    // 33 px right of the centre is 8.25 ft, added to 8.
    EXPECT_FLOAT_EQ(world[0], 16.25f);
    EditorPanel.zoom.value = 8;
    EXPECT_FLOAT_EQ(EditorPickUnit(), 1.0f);
}
