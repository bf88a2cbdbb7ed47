// Drawing widgets in an overlay frame, each storing its rectangle for the
// mouse.
#include "ui/widget_draw.h"

#include "media/font.h"
#include "media/overlay.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The border width in row units; neighbouring boxes leave room for it in their widths.
constexpr float B = WidgetBorder;

void Filled(WidgetColour c, float x0, float y0, float x1, float y1) { DrawFilledRect(c.r, c.g, c.b, c.a, x0, y0, x1, y1); }

// Four border strips, then the whole area: the border shows denser.
void FramedBox(WidgetColour c, float left, float right)
{
    // The row spans 0 to 1 with y up, and the border lies outside it on all four sides. The strips
    // meet without overlapping, so the corners are no denser than the edges. With an alpha of
    // 0.25, the two layers of the border cover 1 - 0.75 * 0.75, about 0.44.
    Filled(c, left - B, 1 + B, right + B, 1);
    Filled(c, left - B, 0, right + B, -B);
    Filled(c, left - B, 1, left, 0);
    Filled(c, right, 1, right + B, 0);
    Filled(c, left - B, 1 + B, right + B, -B);
}

WidgetColour TextOf(int selected) { return selected ? WidgetColours::SelectedText : WidgetColours::ItemText; }
WidgetColour BoxOf(int selected) { return selected ? WidgetColours::SelectedBox : WidgetColours::ItemBox; }

// Draws a label box with its origin moved right by dx and then restores the matrix, so the
// caller's next part starts from the widget's own origin.
void Shifted(float dx, const char* text, WidgetColour textColour, WidgetColour boxColour, float width, float align)
{
    glPushMatrix();
    glTranslatef(dx, 0, 0);
    DrawLabelBox(text, textColour, boxColour, width, align);
    glPopMatrix();
}

} // namespace

// A text wider than minimumWidth widens the box to the right, past the rectangle the widget stored
// for the mouse.
void DrawLabelBox(const char* text, WidgetColour textColour, WidgetColour boxColour, float minimumWidth, float align)
{
    float textWidth = TextWidth(text);
    float w = std::max(minimumWidth, textWidth);
    FramedBox(boxColour, 0, w);
    glPushMatrix();
    // Shares out the spare width: a text 4 wide in a box of 10 moves by 3 when centred. A text
    // that fills the box leaves nothing to share and starts at 0.
    glTranslatef((w - textWidth) * align, 0, 0);
    TextDraw(textColour.r, textColour.g, textColour.b, textColour.a, text);
    glPopMatrix();
}

// pos and scale serve only the stored rectangle, while the drawing follows the current matrix. The
// caller has to keep the two in step, or the mouse hits a different place from the one shown.
void MenuButtonDraw(MenuButton* button, OverlayPair pos, OverlayPair scale, float width, float align,
                    WidgetColour textColour, WidgetColour boxColour)
{
    button->rect = WidgetRectAt(pos, scale, width);
    DrawLabelBox(button->label, textColour, boxColour, width, align);
}

void MenuItemDraw(MenuButton* button, int selected, OverlayPair pos, OverlayPair scale, float width, float align)
{
    MenuButtonDraw(button, pos, scale, width, align, TextOf(selected), BoxOf(selected));
}

void MenuItemDrawDimmed(MenuButton* button, int selected, OverlayPair pos, OverlayPair scale, float width,
                        float align, int row)
{
    // Selection overrides the striping, so a selected row looks the same in odd and even places.
    if (selected)
        return MenuItemDraw(button, 1, pos, scale, width, align);
    MenuButtonDraw(button, pos, scale, width, align, WidgetColours::RowText,
                   row & 1 ? WidgetColours::RowBoxOdd : WidgetColours::RowBoxEven);
}

void MenuChoiceDraw(MenuChoice* choice, int selected, OverlayPair pos, OverlayPair scale, float width, float align,
                    float split)
{
    choice->rect = WidgetRectAt(pos, scale, width);
    // The label stops B short of the split and the value starts B after it, so their borders touch
    // there without overlapping. With width 20 and split 0.5, the boxes run from 0 to 10 - B and
    // from 10 + B to 20.
    DrawLabelBox(choice->label, WidgetColours::LabelText, WidgetColours::LabelBox, width * split - B, align);
    Shifted(width * split + B, MenuChoiceText(choice), TextOf(selected), BoxOf(selected), (1 - split) * width - B,
            align);
}

void MenuSliderDraw(MenuSlider* slider, int selected, OverlayPair pos, OverlayPair scale, float width, float align,
                    float split)
{
    // From left to right come the label, the value column and the bar. The layout is worked out
    // first because both the drawing and the stored bar ends depend on it.
    SliderLayout layout = MenuSliderLayout(slider, width, split);
    float tw = layout.valueWidth, s = layout.barStart;
    char value[64];
    snprintf(value, sizeof value, "%.2f", slider->value);

    slider->rect = WidgetRectAt(pos, scale, width);
    // Converted from units to whole pixels, with the fraction dropped: pos.x 2, a bar start of
    // 10.5 and scale.x 16 give 200. The ends move with position and scale, so they are stored anew
    // at each draw.
    slider->barStart = (int32_t)(((double)pos.x + s) * scale.x);
    slider->barEnd = (int32_t)(((double)pos.x + width) * scale.x);

    // The 3 * B leaves room for this box's right border and both borders of the value column.
    DrawLabelBox(slider->label, WidgetColours::LabelText, WidgetColours::LabelBox, width * split - tw - 3 * B, align);
    // Aligned right, so the two decimals stay at the same edge as the number grows.
    Shifted(width * split - tw - B, value, WidgetColours::LabelText, WidgetColours::LabelBox, tw, 1);
    FramedBox(BoxOf(selected), s, width);
    // The fill takes the text colour and the frame the box colour, so selecting a slider recolours
    // both.
    Filled(TextOf(selected), s, 1, layout.fillEnd, 0);
}

void MenuTextFieldDraw(MenuTextField* field, int selected, OverlayPair pos, OverlayPair scale, float width,
                       float align, float split)
{
    field->rect = WidgetRectAt(pos, scale, width);
    DrawLabelBox(field->label, WidgetColours::LabelText, WidgetColours::LabelBox, width * split - B, align);
    glPushMatrix();
    glTranslatef(width * split + B, 0, 0);
    FramedBox(WidgetColours::ItemBox, 0, (1 - split) * width - B);
    // Drawn before the text, because the block is opaque and would otherwise hide the character
    // under it. The field's box keeps its colour, so the cursor is what shows the selection.
    if (selected)
        TextCursorDraw(field, WidgetColours::Cursor.r, WidgetColours::Cursor.g, WidgetColours::Cursor.b,
                       field->cursor);
    WidgetColour text = WidgetColours::ItemText;
    TextDraw(text.r, text.g, text.b, text.a, field->buffer);
    glPopMatrix();
}

// The block starts where the text before index ends and is as wide as the character at index. In
// "abc" with index 1 it starts after "a" and is as wide as "b"; with index 3 it follows the text
// at a blank's width.
void TextCursorDraw(const MenuTextField* field, float red, float green, float blue, int index)
{
    int length = (int)strlen(field->buffer);
    // An index equal to the length is allowed, since that is where typing continues at the end of
    // the text.
    if (index < 0 || index > length)
        return;
    float x = TextWidth(std::string(field->buffer, (size_t)index).c_str());
    char at[2] = {index < length ? field->buffer[index] : ' ', 0};
    float w = TextWidth(at);
    // Blending goes off so that the block covers the box behind it completely.
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glColor4f(red, green, blue, 1);
    glBegin(GL_QUADS);
    // Counter-clockwise, so culling keeps it.
    glVertex3f(x, 0, 0);
    glVertex3f(x + w, 0, 0);
    glVertex3f(x + w, 1, 0);
    glVertex3f(x, 1, 0);
    glEnd();
}
