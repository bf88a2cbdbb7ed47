// Each widget kind drawn once under the test command's Xvfb, its stored
// rectangle checked against the pixels: the box's colour inside, the
// background outside, the slider's fill ending where its value says, the
// text cursor's block. The frame is kept as "ui_widgets.ppm" to look at.
#include "media/overlay.h"
#include "tests/ui/gl/menu_window.h"
#include "ui/widget_draw.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int Width = MenuWindowWidth, Height = MenuWindowHeight;
constexpr WidgetColour Background = {0.2f, 0.4f, 0.6f, 1};

struct Screen {
    std::vector<unsigned char> rgb = std::vector<unsigned char>((size_t)Width * Height * 3);
    // Window pixels, y down.
    const unsigned char* At(int x, int y) const { return &rgb[((size_t)(Height - 1 - y) * Width + x) * 3]; }
};

Screen ScreenRead()
{
    Screen s;
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, Width, Height, GL_RGB, GL_UNSIGNED_BYTE, s.rgb.data());
    if (FILE* out = fopen(TRELMO_BINARY_DIR "/ui_widgets.ppm", "wb")) {
        fprintf(out, "P6\n%d %d\n255\n", Width, Height);
        for (int y = 0; y < Height; ++y)
            fwrite(s.At(0, y), 3, Width, out);
        fclose(out);
    }
    return s;
}

// One layer of a blended colour over the background.
WidgetColour Over(WidgetColour c, WidgetColour under = Background)
{
    return {c.r * c.a + under.r * (1 - c.a), c.g * c.a + under.g * (1 - c.a), c.b * c.a + under.b * (1 - c.a), 1};
}

void ExpectColour(const Screen& s, int x, int y, WidgetColour c, const char* what)
{
    const unsigned char* p = s.At(x, y);
    float want[3] = {c.r * 255, c.g * 255, c.b * 255};
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(p[i], want[i], 3.0) << what << " at " << x << "," << y << " channel " << i;
}

} // namespace

TEST(WidgetGl, EachKindDrawsWhereItsRectangleSays)
{
    MenuWindow gl;
    if (!gl.Open("widgets"))
        GTEST_SKIP() << "no display or no GL context";
    glClearColor(Background.r, Background.g, Background.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);  // as the game draws

    MenuButton item = {"Go", {}}, row = {"Row", {}}, start = {"Start", {}};
    const char* const options[] = {"No", "Yes"};
    MenuChoice choice = {"Choice", options, 2, 1, {}};
    MenuSlider slider = {"Slider", 25, 1, 0, 100, {}, 0, 0};
    char text[8] = "ab";
    MenuTextField field = {"Name", 7, text, 2, 1, {}};

    OverlayPair pos, scale;
    OverlayBegin(MenuLayout::FrameRows, 0, -MenuLayout::FrameTop, &pos, &scale);
    MenuItemDraw(&item, 1, pos, scale, 15, 0);
    OverlayTranslate(&pos, 0, -2);
    MenuItemDrawDimmed(&row, 0, pos, scale, 15, 0, 3);
    OverlayTranslate(&pos, 0, -2);
    MenuStartButtonDraw(&start, 0, pos, scale);
    OverlayTranslate(&pos, 0, -2);
    MenuChoiceDraw(&choice, 1, pos, scale, 30, 0, 0.5f);
    OverlayTranslate(&pos, 0, -2);
    MenuSliderDraw(&slider, 0, pos, scale, 30, 0, 0.5f);
    OverlayTranslate(&pos, 0, -2);
    MenuTextFieldDraw(&field, 1, pos, scale, 30, 0, 0.5f);
    OverlayEnd();
    Screen s = ScreenRead();

    // 480 / 32 = 15 pixels a unit; every widget is one row high.
    for (const WidgetRect* r : {&item.rect, &row.rect, &start.rect, &choice.rect, &slider.rect, &field.rect}) {
        EXPECT_EQ(r->y1 - r->y0, 15);
        EXPECT_EQ(r->x0, 0);
    }
    EXPECT_EQ(item.rect.y0, 1);  // 1.125 rows down, less the row
    EXPECT_EQ(item.rect.x1, 225);
    EXPECT_EQ(choice.rect.x1, 450);

    struct Inside {
        const WidgetRect* rect;
        int fromRight;  // pixels left of the rectangle's right edge, clear of text
        WidgetColour colour;
        const char* what;
    } inside[] = {
        {&item.rect, 6, Over(WidgetColours::SelectedBox), "selected item"},
        {&row.rect, 6, Over(WidgetColours::RowBoxOdd), "odd list row"},
        {&start.rect, 6, Over({0, 1, 0, 0.3f}), "green start button"},
        {&choice.rect, 6, Over(WidgetColours::SelectedBox), "the chosen option, selected"},
        {&choice.rect, 240, Over(WidgetColours::LabelBox), "a choice's label"},
        {&field.rect, 6, Over(WidgetColours::ItemBox), "the text field's box"},
    };
    for (const Inside& c : inside) {
        int y = (c.rect->y0 + c.rect->y1) / 2;
        ExpectColour(s, c.rect->x1 - c.fromRight, y, c.colour, c.what);
        // Past the border (1.9 pixels) the background again.
        ExpectColour(s, c.rect->x1 + 4, y, Background, c.what);
        ExpectColour(s, c.rect->x1 - c.fromRight, c.rect->y1 + 4, Background, c.what);
    }

    // The bar from width * split + b, filled to a quarter of its length.
    SliderLayout layout = MenuSliderLayout(&slider, 30, 0.5f);
    EXPECT_EQ(slider.barStart, (int)(layout.barStart * 15));
    EXPECT_EQ(slider.barEnd, 450);
    int fillEnd = (int)(layout.fillEnd * 15);
    EXPECT_NEAR(fillEnd, slider.barStart + (slider.barEnd - slider.barStart) / 4, 1);
    int y = (slider.rect.y0 + slider.rect.y1) / 2;
    // The value column, right-aligned, leaves its left end clear.
    ExpectColour(s, (int)((15 - layout.valueWidth + 0.2f) * 15), y, Over(WidgetColours::LabelBox),
                 "the slider's value box");
    WidgetColour frame = Over(WidgetColours::ItemBox);
    ExpectColour(s, fillEnd - 3, y, Over(WidgetColours::ItemText, frame), "the slider's fill");
    ExpectColour(s, fillEnd + 3, y, frame, "the slider's bar past the fill");

    // The cursor block at the end of "ab": a blank's width, opaque grey.
    float left = 30 * 0.5f + WidgetBorder + TextWidth("ab");
    int blockX = (int)((left + TextWidth(" ") / 2) * 15);
    ExpectColour(s, blockX, (field.rect.y0 + field.rect.y1) / 2, WidgetColours::Cursor, "the text cursor");
}
