// The editor view: the ground from straight above, the statues, the
// current tool's overlay and the widget panel down the left edge.
#include "editor/editor.h"

#include "editor/editor_marks.h"
#include "editor/editor_panel.h"
#include "editor/editor_tools.h"
#include "editor/gradient.h"
#include "editor/gradient_draw.h"
#include "editor/object_draw.h"
#include "editor/object_tools.h"

#include "game/scene_render.h"
#include "media/model_draw.h"
#include "media/overlay.h"
#include "media/shaders.h"
#include "media/view_projection.h"
#include "terrain/ground_texture.h"
#include "terrain/terrain.h"
#include "terrain/terrain_lod.h"
#include "terrain/terrain_values.h"
#include "track/scene_reads.h"
#include "track/statue_draw.h"
#include "track/timing_gates.h"
#include "track/track_objects.h"
#include "ui/widget_draw.h"
#include "ui/widget_input.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Draws one editor frame in two coordinate systems. EditorDraw first sets a top-down world
// projection scaled by the zoom, and draws ground, statues and the tool overlay in it; PanelDraw
// then replaces the model matrix with panel units, 64 to the window height, and lays out the
// widgets row by row with a PanelPen. The cursor's world point is found once and shared by the
// ground updates, the overlay and the panel's readout. The order matters, as each stage relies on
// the depth and matrix state left by the one before.
constexpr int GroundUpdatesPerFrame = 8;
constexpr int CoarseGroundLevel = 6;  // no detailed window: low-detail textures
constexpr int PanelRows = 64;
constexpr float PanelWidth = 20;
constexpr float PanelColumn = 21;
constexpr float PanelFade = 0.25f;
constexpr float RowStep = 1.5f;

// The radius slider counts window pixels, so k turns it into world units exactly as
// EditorBrushApply does. The inner circle marks where the brush works at full weight, and is left
// out when the focus is 0.
void BrushCircles(const float w[2])
{
    glDisable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
    float k = EditorPixelSize();
    float radius = (float)EditorPanel.radius.value * k;
    if (EditorPanel.focus.value > 0)
        EditorDrawCircle(w[0], w[1], (float)EditorPanel.focus.value * radius);
    EditorDrawCircle(w[0], w[1], radius);
}

// Outlines the cell that Snap works on, doubling from one spacing until it is at least as wide as
// the strength. With spacing 1, strength 5 and the cursor at x = 13, the cell runs from 8 to 16.
void SnapCell(const float w[2])
{
    float c = Editor.terrain->spacing;
    float s = (float)std::exp2(EditorPanel.strength.value);
    while (c < s)
        c *= 2;
    float x = std::floor(w[0] / c) * c, z = std::floor(w[1] / c) * c;
    glDisable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
    glBegin(GL_LINE_LOOP);
    glVertex3f(x, 0, z);
    glVertex3f(x, 0, z + c);
    glVertex3f(x + c, 0, z + c);
    glVertex3f(x + c, 0, z);
    glEnd();
}

// The gradients are drawn in every mode, before the tool's own marks; modes without a brush shape
// go to the object overlay.
void ModeOverlay(const float w[2])
{
    EditorDrawGradients();
    switch (Editor.mode) {
    case EditorSnap:
        SnapCell(w);
        break;
    case EditorRaise:
    case EditorLower:
    case EditorSmooth:
    case EditorSmudge:
    case EditorTilemapEdit:
    case EditorGradientLinearPaint:
    case EditorGradientLinearAdd:
    case EditorGradientRadialPaint:
    case EditorGradientRadialAdd:
        BrushCircles(w);
        break;
    default:
        EditorDrawObjectOverlay(Editor.mode, w);
        break;
    }
}

// The panel's drawing position, moved with the GL origin.
struct PanelPen {
    OverlayPair pos, scale;
    // Rows must move through here and not by a bare glTranslatef, or pos would no longer match
    // where things are drawn.
    void Move(float dx, float dy) { OverlayTranslate(&pos, dx, dy); }
    // The panel's y axis points up, so going down a row is negative.
    void Row() { Move(0, -RowStep); }
};

// Like the other row helpers, it steps down before drawing, so the pen always rests on the last
// row drawn.
void Label(PanelPen& pen, const char* text)
{
    pen.Row();
    DrawLabelBox(text, WidgetColours::LabelText, WidgetColours::LabelBox, PanelWidth, 0);
}

int Hovered(int widget) { return EditorHover == widget; }

void SliderRow(PanelPen& pen, MenuSlider* slider, int widget)
{
    pen.Row();
    MenuSliderDraw(slider, Hovered(widget), pen.pos, pen.scale, PanelWidth, 0, 0.5f);
}
void ChoiceRow(PanelPen& pen, MenuChoice* choice, int widget)
{
    pen.Row();
    MenuChoiceDraw(choice, Hovered(widget), pen.pos, pen.scale, PanelWidth, 0, 0.5f);
}
void ButtonRow(PanelPen& pen, MenuButton* button, int widget, int selected)
{
    pen.Row();
    MenuItemDraw(button, selected || Hovered(widget), pen.pos, pen.scale, PanelWidth, 0);
}

// Placement: the selected gradient's length; Edit: the selected point's
// slope (its Curve's, or its Line's from the next point) and height.
void GradientRows(PanelPen& pen, int edit)
{
    const Gradient* g = GradientSelected();
    char text[64];
    if (g && !edit) {
        snprintf(text, sizeof text, "Length: %.2f", (double)GradientLength(*g));
        Label(pen, text);
    }
    // The selected point may be -1 or past the end of the gradient now selected; then no slope or
    // height is shown.
    int i = Editor.selectedPoint;
    if (!g || !edit || i < 0 || i >= g->count)
        return;
    float slope = GradientPointSlope(*g, g->types[i] == GradientCurve ? i : i + 1);
    snprintf(text, sizeof text, "Slope: %.3f", (double)slope);
    Label(pen, text);
    snprintf(text, sizeof text, "Height: %.2f", (double)g->points[i].height);
    Label(pen, text);
}

// Draws a unit square with texture t = 0 at the top, so callers size it through the matrix.
void TilePreview(unsigned int texture)
{
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBindTexture(GL_TEXTURE_2D, texture);
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(0, 1);
    glTexCoord2f(0, 1);
    glVertex2f(0, 0);
    glTexCoord2f(1, 1);
    glVertex2f(1, 0);
    glTexCoord2f(1, 0);
    glVertex2f(1, 1);
    glEnd();
    glDisable(GL_TEXTURE_2D);
}

// Widgets a mode does not show get no rectangle, so they cannot be hovered.
void HiddenClear(int first, int last)
{
    for (int i = first; i <= last; ++i)
        RectClear(EditorWidgetRect(i));
}

void ModeRows(PanelPen& pen)
{
    EditorPanelRecord& p = EditorPanel;
    int mode = Editor.mode;
    // Clears the whole range first, then the mode's own rows are drawn, so rectangles from a
    // previous mode do not linger. This needs the widget numbers from billboard spacing to
    // hide-different to stay in one unbroken run that holds every mode-specific widget.
    HiddenClear(EditorWidgetBillboardSpacing, EditorWidgetHideDifferent);
    if (mode == EditorBillboards) {
        SliderRow(pen, &p.billboardSpacing, EditorWidgetBillboardSpacing);
        SliderRow(pen, &p.height, EditorWidgetHeight);
        Label(pen, BillboardTextureText());
    } else if (mode == EditorGradientPlacement) {
        ButtonRow(pen, &p.newGradient, EditorWidgetNewGradient, 0);
        ButtonRow(pen, &p.copyGradient, EditorWidgetCopyGradient, 0);
        GradientRows(pen, 0);
    } else if (mode == EditorGradientEdit) {
        ChoiceRow(pen, &p.segmentType, EditorWidgetSegmentType);
        SliderRow(pen, &p.granularity, EditorWidgetGranularity);
        pen.Move(0, -RowStep);
        ButtonRow(pen, &p.setFromTerrain, EditorWidgetSetFromTerrain, 0);
        ButtonRow(pen, &p.flatten, EditorWidgetFlatten, 0);
        GradientRows(pen, 1);
    } else if (mode == EditorTimingGate) {
        Label(pen, GateSwitchPointText());
        ButtonRow(pen, &p.setSwitch, EditorWidgetSetSwitch, 0);
        ButtonRow(pen, &p.clearSwitch, EditorWidgetClearSwitch, 0);
    } else if (mode == EditorTilemapEdit) {
        SliderRow(pen, &p.tile, EditorWidgetTile);
        // The preview grows upwards from the pen, so going down 4.5 leaves half a unit of gap
        // above its 4 units.
        pen.Move(0.5f, -4.5f);
        glPushMatrix();
        glScalef(4, 4, 1);
        // Keeps the slider's value a valid index into the tile textures, with fractions rounded
        // down.
        int tile = std::clamp((int)std::floor(p.tile.value), 0, TerrainTileMax - 1);
        TilePreview(Editor.terrain->tileTextures[tile]);
        glPopMatrix();
        // Only the sideways shift is undone; the pen stays below the preview for the next row.
        pen.Move(-0.5f, 0);
    } else if (mode == EditorDecals) {
        SliderRow(pen, &p.decalSpacing, EditorWidgetDecalSpacing);
        ChoiceRow(pen, &p.orientation, EditorWidgetOrientation);
        ChoiceRow(pen, &p.hideDifferent, EditorWidgetHideDifferent);
    }
}

void PanelDraw(const float w[2])
{
    EditorPanelRecord& p = EditorPanel;
    float hx = ScreenHalfWidth, hy = ScreenHalfHeight;
    int height = std::max(FrameHeight, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Puts the origin at the window's top left corner, with 64 units down its height. In a window
    // 768 pixels high a unit is 12 pixels and a row 18.
    glTranslatef(-hx, hy, -1);
    glScalef(2 * hy / PanelRows, 2 * hy / PanelRows, 1);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    DrawFilledRect(0, 0, 0, 0.5f, 0, 0, PanelColumn, -PanelRows);
    // A thin strip right of the panel fades from the background's half black to clear.
    glBegin(GL_QUADS);
    glColor4f(0, 0, 0, 0.5f);
    glVertex2f(PanelColumn, 0);
    glVertex2f(PanelColumn, -PanelRows);
    glColor4f(0, 0, 0, 0);
    glVertex2f(PanelColumn + PanelFade, -PanelRows);
    glVertex2f(PanelColumn + PanelFade, 0);
    glEnd();
    // This rectangle is in window pixels, not panel units: a height of 768 makes it 240 wide.
    p.dummy.rect = {0, 0, (int32_t)(PanelWidth * (float)height / PanelRows), height};

    // Pixels per panel unit. The pen's y scale is negative because window pixels count downwards
    // while panel y counts upwards.
    float unit = (float)height / PanelRows;
    PanelPen pen{{0, 0}, {unit, -unit}};
    pen.Move(0.5f, 0);
    // A mode's number is also its button's widget number, so the modes must keep the first widget
    // numbers.
    for (int i = 0; i < EditorModeCount; ++i)
        ButtonRow(pen, &p.modes[i], i, Editor.mode == i);
    ChoiceRow(pen, &p.subMode, EditorWidgetSubMode);
    ButtonRow(pen, &p.save, EditorWidgetSave, 0);
    SliderRow(pen, &p.zoom, EditorWidgetZoom);
    SliderRow(pen, &p.strength, EditorWidgetStrength);
    SliderRow(pen, &p.focus, EditorWidgetFocus);
    SliderRow(pen, &p.radius, EditorWidgetRadius);
    char text[128];
    float k = EditorPixelSize();
    snprintf(text, sizeof text, "Actual Radius: %.2f (%.2f)", p.radius.value * k,
             p.radius.value * p.focus.value * k);
    Label(pen, text);
    snprintf(text, sizeof text, "Actual Strength: %.3f", std::exp2(p.strength.value));
    Label(pen, text);
    ModeRows(pen);
    snprintf(text, sizeof text, "%.2f %.2f %.2f", w[0], EditorHeightAt(Editor.terrain, w[0], w[1]), w[1]);
    Label(pen, text);
    Label(pen, Editor.status ? Editor.status : "");
    glDisable(GL_BLEND);
}

} // namespace

void EditorDraw()
{
    Terrain* terrain = Editor.terrain;
    if (!terrain)
        return;
    float w[2];
    EditorCursor(w);
    // The point under the cursor stands in for the camera, and must be set before the ground
    // updates that follow.
    terrain->cameraPosition[0] = w[0];
    terrain->cameraPosition[1] = 0;
    terrain->cameraPosition[2] = w[1];
    terrain->viewDirection[0] = terrain->viewDirection[1] = terrain->viewDirection[2] = 0;
    for (int i = 0; i < GroundUpdatesPerFrame; ++i)
        GroundTexturesUpdate(terrain);

    float hx = ScreenHalfWidth, hy = ScreenHalfHeight;
    glViewport(0, 0, FrameWidth, FrameHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-hx, hx, -hy, hy, -1000, 1000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Turns the world so that height points at the viewer, +x runs right and +z runs down the
    // window.
    glRotatef(90, 1, 0, 0);
    glTranslatef(0, -1, 0);
    // At zoom 0 the terrain's extent fills the window height, and each further step of the slider
    // doubles the size.
    float scale = 2 * (float)std::exp2(EditorPanel.zoom.value) / terrain->extent * hy;
    glScalef(scale, scale, scale);
    glTranslatef(-Editor.viewCentre[0], 0, -Editor.viewCentre[1]);
    if (ModelShadersUsable()) {
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        ShaderSetEnvMatrix(identity);
    }
    glEnable(GL_DEPTH_TEST);
    // The ground passes every depth test but still writes its depth, which the statues are tested
    // against later. Disabling the test instead would stop those writes too.
    glDepthFunc(GL_ALWAYS);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // The level is a global shared with other drawing, so it is put back after the ground is
    // drawn. Decals mode keeps the level it finds.
    int firstLevel = GroundTextureMinLevel;
    if (Editor.mode != EditorDecals)
        GroundTextureMinLevel = CoarseGroundLevel;
    TerrainDraw(terrain);
    GroundTextureMinLevel = firstLevel;

    glEnable(GL_LIGHTING);
    SceneLightSet();
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_ALPHA_TEST);
    // Statue texels with alpha below 0.75 are dropped whole, so cut-out shapes need no sorting or
    // blending.
    glAlphaFunc(GL_GEQUAL, 0.75f);
    const float eye[3] = {0, 1000, 0};
    // Straight down onto the view's centre, the view's sides parallel:
    // right along +x, up along -z.
    const StatueView view = {{Editor.viewCentre[0], 1000, Editor.viewCentre[1]},
                             {1, 0, 0, 0, 0, 1, 0, -1, 0},
                             hx / scale,
                             hy / scale,
                             1};
    EditorDrawStatueOutlines(view);
    StatuesDraw(eye, view);
    glDisable(GL_ALPHA_TEST);
    // The overlays lie at fixed heights, such as the snap cell at y = 0, and would vanish under
    // hills if they were still tested against the ground's depth.
    glDepthFunc(GL_ALWAYS);
    glDisable(GL_LIGHTING);

    // The overlays' flat quads face either way in the top-down view, and
    // the scene keeps back faces culled: draw them two-sided.
    const GLboolean culling = glIsEnabled(GL_CULL_FACE);
    glDisable(GL_CULL_FACE);
    // The tool overlay needs the world matrix set above, so it has to come before PanelDraw, which
    // loads its own.
    ModeOverlay(w);
    PanelDraw(w);
    if (culling)
        glEnable(GL_CULL_FACE);
    // PanelDraw leaves the depth test off, so it is switched back on for whatever is drawn next.
    glEnable(GL_DEPTH_TEST);
}
