// Drawing the widget records inside an overlay frame. Each draw call first
// stores the widget's rectangle (WidgetRectAt) for the mouse tests; every
// widget is one row high and width units wide at the current origin.
// align places label texts: 0 left, 0.5 centred, 1 right; split is the
// share of the width given to a label.
#pragma once

#include "media/overlay_frame.h"

struct WidgetColour {
    float r, g, b, a;
};

// The toolkit's colours, blended with source alpha.
namespace WidgetColours {
constexpr WidgetColour LabelText = {0.9f, 0.9f, 0.9f, 1.0f};
constexpr WidgetColour LabelBox = {0, 0, 0, 0.25f};
constexpr WidgetColour ItemText = {0.9f, 0.9f, 0.9f, 0.8f};  // also a slider's fill
constexpr WidgetColour ItemBox = {0.5f, 0.5f, 0.5f, 0.25f};  // also a slider's bar frame
constexpr WidgetColour SelectedText = {0, 0, 0, 1};
constexpr WidgetColour SelectedBox = {0.9f, 0.9f, 0.9f, 0.8f};
constexpr WidgetColour RowBoxEven = {0.3f, 0.3f, 0.3f, 0.25f};
constexpr WidgetColour RowBoxOdd = {0.2f, 0.2f, 0.2f, 0.25f};
constexpr WidgetColour RowText = {0.9f, 0.9f, 0.9f, 0.8f};
constexpr WidgetColour Cursor = {0.5f, 0.5f, 0.5f, 1};
} // namespace WidgetColours

// Where a slider's parts fall, in units from its origin: the bar begins
// at barStart, its fill ends at fillEnd; valueWidth is the value column's.
struct SliderLayout {
    float valueWidth;
    float barStart;
    float fillEnd;
};
SliderLayout MenuSliderLayout(const MenuSlider* slider, float width, float split);

// A box at least minimumWidth wide (and as wide as the text) with its
// border drawn twice, then the text placed by align.
void DrawLabelBox(const char* text, WidgetColour textColour, WidgetColour boxColour, float minimumWidth, float align);

// The caller's colours; selection plays no part.
void MenuButtonDraw(MenuButton* button, OverlayPair pos, OverlayPair scale, float width, float align,
                    WidgetColour textColour, WidgetColour boxColour);
void MenuItemDraw(MenuButton* button, int selected, OverlayPair pos, OverlayPair scale, float width, float align);
// A list row: only bit 0 of row counts.
void MenuItemDrawDimmed(MenuButton* button, int selected, OverlayPair pos, OverlayPair scale, float width,
                        float align, int row);
void MenuChoiceDraw(MenuChoice* choice, int selected, OverlayPair pos, OverlayPair scale, float width, float align,
                    float split);
// Also stores the bar's ends in pixels for MenuSliderInput.
void MenuSliderDraw(MenuSlider* slider, int selected, OverlayPair pos, OverlayPair scale, float width, float align,
                    float split);
void MenuTextFieldDraw(MenuTextField* field, int selected, OverlayPair pos, OverlayPair scale, float width,
                       float align, float split);
// An opaque block over character index of the field's text (a blank's
// width at the end); nothing past the end.
void TextCursorDraw(const MenuTextField* field, float red, float green, float blue, int index);
