#include "tests/editor/object_fixture.h"

#include <cmath>
#include <numbers>
#include <string>

namespace {

constexpr float Pi = std::numbers::pi_v<float>;

TEST_F(ObjectTest, StatuePressCentresFirstThenRotateHandles)
{
    Mode(EditorStatues);
    Statue(8, 8);           // heading 0: handle 4 ft towards -z, at (8, 4)
    Statue(8, 4, Pi / 2);   // its centre on statue 0's handle; handle at (4, 4)
    struct Case {
        float x, z;
        int statue, drag;
    };
    const Case cases[] = {{8, 8, 0, 1}, {8, 4, 1, 1}, {4, 4, 1, 2}, {12, 12, -1, 0}};
    for (const Case& c : cases) {
        Editor.selectedStatue = 5;
        Click(c.x, c.z);
        EXPECT_EQ(Editor.selectedStatue, c.statue) << c.x << "," << c.z;
        EXPECT_EQ(Editor.drag, c.drag) << c.x << "," << c.z;
    }
}

TEST_F(ObjectTest, StatueTurnsKeepTheirHeadingBands)
{
    Mode(EditorStatues);
    // Dragging a handle to (12, 8), due +x of the centre (8, 8): angle -pi/2.
    struct Case {
        float heading, after;
    };
    const Case cases[] = {
        {0, -Pi / 2},
        {3.25f, 3.25f},              // faces the viewer: left alone
        {4, 4},
        {-2 * Pi - 0.1f, -Pi / 2 - 4 * Pi},  // upright stays upright
        {-2 * Pi, -Pi / 2 - 4 * Pi},
    };
    for (const Case& c : cases) {
        int s = Statue(8, 8, c.heading);
        Editor.selectedStatue = s;
        Editor.drag = 2;
        Editor.press = 1;
        MouseAtWorld(12, 8);
        EditorUpdate();
        Editor.press = 0;
        EXPECT_NEAR(StatueAt(s)->heading, c.after, 1e-5) << c.heading;
        EXPECT_EQ(StatueAt(s)->heading <= -2 * Pi, c.heading <= -2 * Pi) << c.heading;
    }
}

TEST_F(ObjectTest, StatueMoveSeatsItAndRebuildsTheGrid)
{
    for (int k = 0; k < S * S; ++k)
        t->heights[k] = (float)(k / S);  // 1 ft per ft along z
    Mode(EditorStatues);
    int s = Statue(8, 8);
    StatueAt(s)->heightOffset = 0.5f;
    for (int locked : {1, 0}) {
        t->locked = locked;
        t->modified = 0;
        Drag({{8, 8}, {10, 12}});
        const ::Statue* moved = StatueAt(s);
        EXPECT_FLOAT_EQ(moved->x, locked ? 8 : 10) << locked;
        EXPECT_FLOAT_EQ(moved->z, locked ? 8 : 12) << locked;
        EXPECT_FLOAT_EQ(moved->y, locked ? 8 : 12.5f) << locked;
        EXPECT_EQ(t->modified, !locked);
    }
}

TEST_F(ObjectTest, StatueDeleteAndDuplicate)
{
    Mode(EditorStatues);
    Statue(8, 8);                  // a fixed one: the starting gate's
    FirstTrackStatue = 1;
    int kept = Statue(8, 8, 1.0f, "@kept.png");
    StatueAt(kept)->heightOffset = 2;
    Statue(8, 8, 0, "@gone.png");
    Editor.selectedStatue = kept;
    // The first track statue under the cursor goes; the selection stays.
    EXPECT_EQ(KeyAt('x', 8, 8), 1);
    ASSERT_EQ(Statues.count, 2);
    EXPECT_STREQ(StatueAt(1)->textureName, "@gone.png");
    EXPECT_EQ(Editor.selectedStatue, kept);
    EXPECT_EQ(t->modified, 1);
    KeyAt(127, 8, 8);
    KeyAt('x', 8, 8);
    ASSERT_EQ(Statues.count, 1);  // the fixed one stays

    Editor.selectedStatue = 0;
    t->locked = 1;
    KeyAt('d', 3, 5);
    EXPECT_EQ(Statues.count, 1);
    t->locked = 0;
    StatueAt(0)->heightOffset = 2;
    StatueAt(0)->heading = 1;
    EXPECT_EQ(KeyAt('d', 3, 5), 1);
    ASSERT_EQ(Statues.count, 2);
    const ::Statue* copy = StatueAt(1);
    EXPECT_FLOAT_EQ(copy->x, 3);
    EXPECT_FLOAT_EQ(copy->z, 5);
    EXPECT_FLOAT_EQ(copy->heightOffset, 2);
    EXPECT_FLOAT_EQ(copy->y, 2);
    EXPECT_FLOAT_EQ(copy->heading, 1);
    EXPECT_STREQ(copy->modelName, "@hay.kw");
    EXPECT_STREQ(copy->textureName, "@hay.png");
    EXPECT_EQ(Editor.selectedStatue, 0);
}

// What the statues draw is bounded per frame, not per track: a statue
// is copied however much the track's statues draw at their largest levels
// (here past 192 Ki triangles), and deleted as before.
TEST_F(ObjectTest, StatueDuplicateHasNoDrawnBound)
{
    std::string flat = "KW1\n60 1 1 1 1 3 4096\n0 0 0 0 0 1 0 0\n1 0 0 0 0 1 1 0\n0 1 0 0 0 1 0 1\n";
    for (int k = 0; k < 4096; ++k)
        flat += "0 1 2\n";
    WriteWholeFile(home / "hay.kw", flat);
    Mode(EditorStatues);
    for (int i = 0; i < 48; ++i)
        Statue(8, 8);
    ASSERT_NE(StatueAt(0)->model, nullptr);
    Editor.selectedStatue = 0;
    for (int copies = 1; copies <= 2; ++copies) {
        EXPECT_EQ(KeyAt('d', 12, 8), 1);
        ASSERT_EQ(Statues.count, 48 + copies);
        EXPECT_EQ(StatueAt(Statues.count - 1)->model, StatueAt(0)->model);
    }
    EXPECT_GT((int64_t)Statues.count * 4096, 192 << 10);
    KeyAt('x', 12, 8);
    EXPECT_EQ(Statues.count, 49);
}

TEST_F(ObjectTest, StatueInterpolateSpacesTheRunEvenly)
{
    Mode(EditorStatues);
    struct Case {
        int selected;
        const char* lastTexture;
        const char* status;  // after 'i'
        bool moved;
    };
    const Case cases[] = {
        {1, "@hay.png", "Pressed 0x69 ('i')", true},
        {3, "@hay.png", "Pressed 0x69 ('i')", false},  // among the last two
        {4, "@hay.png", "Pressed 0x69 ('i')", false},
        {-1, "@hay.png", "Pressed 0x69 ('i')", false},
        {1, "@straw.png", "Bad match for interpolate!", false},
    };
    for (const Case& c : cases) {
        TrackObjectsCreate();
        // 0 stands aside; 1 .. 4 run from (2, 2) to (14, 8), the middle ones astray.
        Statue(1, 14);
        Statue(2, 2, 1.5f);
        Statue(3, 12, 0.5f);
        Statue(13, 1, -0.5f);
        Statue(14, 8, 0, c.lastTexture);
        StatueAt(2)->heightOffset = 1;
        Editor.selectedStatue = c.selected;
        EXPECT_EQ(KeyAt('i', 8, 8), 1);
        EXPECT_STREQ(Editor.status, c.status);
        std::string which = std::to_string(c.selected) + c.lastTexture;
        EXPECT_FLOAT_EQ(StatueAt(2)->x, c.moved ? 6 : 3) << which;
        EXPECT_FLOAT_EQ(StatueAt(2)->z, c.moved ? 4 : 12) << which;
        EXPECT_FLOAT_EQ(StatueAt(3)->x, c.moved ? 10 : 13) << which;
        EXPECT_FLOAT_EQ(StatueAt(3)->z, c.moved ? 6 : 1) << which;
        // Headings and offsets stay; seated on the flat ground.
        EXPECT_FLOAT_EQ(StatueAt(2)->heading, 0.5f);
        EXPECT_FLOAT_EQ(StatueAt(2)->y, c.moved ? 1 : 0) << which;
    }
    // 'i' in another mode does nothing.
    Mode(EditorBillboards);
    Editor.selectedStatue = 1;
    StatueAt(4)->textureName = StatueAt(1)->textureName;
    KeyAt('i', 8, 8);
    EXPECT_FLOAT_EQ(StatueAt(2)->x, 3);
}

} // namespace
