// Overlay frames, widget rectangles and the console's rows, without a
// window.
#include "app/console_screen.h"
#include "common/console.h"
#include "media/overlay_frame.h"
#include "media/view_projection.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct FrameCase {
    int width, height;
    float fov;
    OverlayPair pos, scale;
    WidgetRect button;  // 15 units wide at the origin
};

} // namespace

// A menu frame of 32 rows with its origin 1.125 rows below the top.
TEST(MenuLayout, FramesFitA43AreaAndPlaceTheirWidgets)
{
    const FrameCase cases[] = {
        {800, 600, 110, {0, -1.125f}, {18.75f, -18.75f}, {0, 2, 281, 21}},
        // Wider than 4:3: the area is the full height, from pixel 160.
        {1280, 720, 110, {64.0f / 9.0f, -1.125f}, {22.5f, -22.5f}, {160, 2, 497, 25}},
        // Narrower: the full width, 175 pixels down.
        {600, 800, 110, {0, -1.125f - 32.0f * 7.0f / 18.0f}, {14.0625f, -14.0625f}, {0, 176, 210, 190}},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.width);
        float hx, hy;
        ViewHalfExtents((float)c.width, (float)c.height, c.fov, &hx, &hy);
        OverlayFrameSetup f = OverlayFrameCompute(32, 0, -1.125f, hx, hy, c.width, c.height);
        EXPECT_NEAR(f.pos.x, c.pos.x, 1e-4);
        EXPECT_NEAR(f.pos.y, c.pos.y, 1e-4);
        EXPECT_FLOAT_EQ(f.scale.x, c.scale.x);
        EXPECT_FLOAT_EQ(f.scale.y, c.scale.y);
        WidgetRect r = WidgetRectAt(f.pos, f.scale, 15);
        EXPECT_EQ(r.x0, c.button.x0);
        EXPECT_EQ(r.y0, c.button.y0);
        EXPECT_EQ(r.x1, c.button.x1);
        EXPECT_EQ(r.y1, c.button.y1);
        // The frame's unit is the area's height over the rows.
        float areaHeight = hx / hy > 4.0f / 3.0f ? 2 * hy : 1.5f * hx;
        EXPECT_FLOAT_EQ(f.unit * 32, areaHeight);
    }
}

// Row i shows ring line (head - scroll - 50 + i) mod 1000, never below 0.
TEST(MenuLayout, ConsoleRowsFollowTheHeadAndTheScroll)
{
    struct Case {
        int head, scroll, row, line;
    } cases[] = {
        {100, 0, 49, 99}, {100, 0, 0, 50}, {10, 0, 0, 960}, {10, 950, 0, 10}, {0, 950, 49, 49}, {999, 1, 49, 997},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConsoleRowLine(c.head, c.scroll, c.row), c.line) << c.head << " " << c.scroll << " " << c.row;

    // Three lines written: 47 empty rows on top, then the three.
    ConsoleClear();
    ConsoleRing.head = 0;
    for (const char* text : {"one", "two", "three"})
        ConsolePrint(text);
    ConsoleScroll = 0;
    for (int row = 0; row < 47; ++row)
        EXPECT_STREQ(ConsoleRowText(row), "") << row;
    EXPECT_STREQ(ConsoleRowText(47), "one");
    EXPECT_STREQ(ConsoleRowText(49), "three");

    // A full ring scrolled back 950: the oldest lines, then the marker.
    for (int i = 0; i < 1000; ++i)
        ConsolePrintf("line %d", i);
    ConsoleScroll = 950;
    EXPECT_STREQ(ConsoleRowText(0), "line 0");
    EXPECT_STREQ(ConsoleRowText(48), "line 48");
    EXPECT_STREQ(ConsoleRowText(49), ConsoleScrollMarker);
    ConsoleScroll = 0;
    EXPECT_STREQ(ConsoleRowText(49), "line 999");
}
