#include "tests/editor/object_fixture.h"
#include "ui/widget_input.h"

#include <cmath>
#include <string>

namespace {

// Gate 0: A (4, 4) facing +x, length 4, so B is (8, 4). Gate 1: A (4, 12)
// facing -z with a direction of length 2, length 3, so B is (4, 9).
std::vector<Checkpoint> TwoGates() { return {ObjectTest::Gate(4, 4, 1, 0, 4), ObjectTest::Gate(4, 12, 0, -2, 3)}; }

TEST_F(ObjectTest, GatePressPicksEndsThenTheHalfDisc)
{
    struct Case {
        float x, z;
        int gate, drag;
    };
    const Case cases[] = {
        {4, 4, 0, 1},        // first end
        {8, 4, 0, 2},        // second end, along the unit direction
        {4, 9, 1, 2},        // a direction of length 2 still gives B at L
        {4.5f, 4, 0, 0},     // exactly the pick radius from A: no end, but in the disc
        {6, 6.5f, 0, 0},     // in front of A within L
        {2, 4, -1, 0},       // behind the first end
        {4.25f, 10, 1, 0},   // gate 1's half disc
        {9, 9, -1, 0},       // beyond every disc
    };
    GatesLend(TwoGates());
    Mode(EditorTimingGate);
    for (const Case& c : cases) {
        Editor.selectedGate = 7, Editor.drag = 5;
        Click(c.x, c.z);
        EXPECT_EQ(Editor.selectedGate, c.gate) << c.x << "," << c.z;
        EXPECT_EQ(Editor.drag, c.drag) << c.x << "," << c.z;
    }
}

TEST_F(ObjectTest, GateDragMovesEitherEnd)
{
    struct Case {
        float fromX, fromZ, toX, toZ;
        int locked;
        float ax, az, dx, dz, radius;
        int modified;
    };
    const Case cases[] = {
        // The first end moves; the second follows, direction and length kept.
        {4, 4, 10, 6, 0, 10, 6, 1, 0, 4, 1},
        // The second end follows the cursor.
        {8, 4, 8, 8, 0, 4, 4, 4, 4, std::sqrt(32.0f), 1},
        // Dragged back onto the first end: direction and length kept.
        {8, 4, 4, 4, 0, 4, 4, 1, 0, 4, 0},
        // A locked terrain keeps its gates.
        {4, 4, 10, 6, 1, 4, 4, 1, 0, 4, 0},
        // A press in the half disc only selects.
        {6, 5, 10, 10, 0, 4, 4, 1, 0, 4, 0},
    };
    Mode(EditorTimingGate);
    for (const Case& c : cases) {
        GatesLend(TwoGates());
        t->locked = c.locked;
        t->modified = 0;
        Drag({{c.fromX, c.fromZ}, {c.toX, c.toZ}});
        const Checkpoint& g = gates[0];
        std::string where = std::to_string(c.toX) + "," + std::to_string(c.toZ);
        EXPECT_FLOAT_EQ(g.point[0], c.ax) << where;
        EXPECT_FLOAT_EQ(g.point[2], c.az) << where;
        EXPECT_FLOAT_EQ(g.direction[0], c.dx) << where;
        EXPECT_FLOAT_EQ(g.direction[2], c.dz) << where;
        EXPECT_FLOAT_EQ(g.radius, c.radius) << where;
        EXPECT_EQ(t->modified, c.modified) << where;
    }
}

// Space over the one panel widget that has a rectangle.
void WidgetPress(int widget)
{
    for (int i = 0; i < EditorWidgetCount; ++i)
        RectClear(EditorWidgetRect(i));
    *EditorWidgetRect(widget) = {0, 0, 20, 10};
    EditorHoverX = -1;
    EditorTest::Mouse(5, 5);
    EditorKey(' ', 1);
}

TEST_F(ObjectTest, SwitchPointButtonsOverBothLapLists)
{
    Mode(EditorTimingGate);
    // Gate 1 plain once and marked twice, over both lists; gate 2 marked only.
    GatesLend(TwoGates(), {0, LapNoSection + 1, 1, LapNoSection + 2}, {LapNoSection + 1, 0});
    Editor.selectedGate = -1;
    EXPECT_STREQ(GateSwitchPointText(), "Gate not referenced");
    Editor.selectedGate = 3;
    EXPECT_STREQ(GateSwitchPointText(), "Gate not referenced");
    Editor.selectedGate = 2;
    EXPECT_STREQ(GateSwitchPointText(), "Switch Point: No");
    Editor.selectedGate = 0;
    EXPECT_STREQ(GateSwitchPointText(), "Switch Point: Yes");
    Editor.selectedGate = 1;
    EXPECT_STREQ(GateSwitchPointText(), "Switch Point: Mixed");

    WidgetPress(EditorWidgetClearSwitch);
    EXPECT_EQ(laps, (std::vector<int32_t>{0, LapNoSection + 1, LapNoSection + 1, LapNoSection + 2, LapNoSection + 1, 0}));
    EXPECT_STREQ(GateSwitchPointText(), "Switch Point: No");
    // A second Clear finds no plain entry left.
    WidgetPress(EditorWidgetClearSwitch);
    EXPECT_EQ(laps, (std::vector<int32_t>{0, LapNoSection + 1, LapNoSection + 1, LapNoSection + 2, LapNoSection + 1, 0}));
    WidgetPress(EditorWidgetSetSwitch);
    EXPECT_EQ(laps, (std::vector<int32_t>{0, 1, 1, LapNoSection + 2, 1, 0}));
    EXPECT_STREQ(GateSwitchPointText(), "Switch Point: Yes");
    // The race's line store keeps the section counts it was made for.
    EXPECT_EQ(TimingGates.firstLapGates, 2);
    EXPECT_EQ(TimingGates.normalLapGates, 1);
    // Without a selected gate the buttons change nothing.
    Editor.selectedGate = -1;
    std::vector<int32_t> now = laps;
    WidgetPress(EditorWidgetClearSwitch);
    WidgetPress(EditorWidgetSetSwitch);
    EXPECT_EQ(laps, now);
}

} // namespace
