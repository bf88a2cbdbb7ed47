// The panel's widget records and what each does with an input code.
#include "editor/editor_panel.h"

#include "editor/editor.h"
#include "editor/gradient.h"
#include "editor/object_tools.h"

#include "terrain/terrain.h"
#include "terrain/terrain_files.h"
#include "track/timing_gates.h"
#include "track/track_objects.h"
#include "ui/widget_input.h"

namespace {

// Holds the panel's widgets in one global record and applies input codes to them. A widget number
// ties everything together: 0 to 15 are the mode buttons and equal the mode numbers, and the rest
// follow the EditorWidget enum. EditorWidgetRect maps a number to its rectangle,
// EditorPanelHitList lists the rectangles in the same order, and EditorWidgetAction uses the
// number in EditorHover to pick the widget that receives the code. Buttons run a command at once,
// while sliders and choices mostly just store a value for the tools to read.
constexpr WidgetRect Off = {-1, -1, -1, -1};

const char* const SubModeOptions[] = {"Assign", "Raise Only", "Lower Only"};
const char* const SegmentOptions[] = {"Line", "Curve"};
const char* const OrientationOptions[] = {"Copy", "Random", "Flow", "Flow2", "Uphill"};
const char* const HideOptions[] = {"No", "Yes"};

constexpr MenuButton Button(const char* label) { return {label, Off}; }
constexpr MenuSlider Slider(const char* label, double value, double step, double minimum, double maximum)
{
    return {label, value, step, minimum, maximum, Off, 0, 0};
}

} // namespace

// Indexed by EditorMode, so the order must follow that enum. A name left out would still compile
// and leave a null pointer at the end.
const char* const EditorModeNames[EditorModeCount] = {
    "Raise", "Lower", "Smooth", "Smudge", "Snap", "Gradient Linear Paint", "Gradient Linear Add",
    "Gradient Radial Paint", "Gradient Radial Add", "Gradient Placement", "Gradient Edit", "Timing Gate",
    "Billboards", "Statues", "Tilemap Edit", "Decals",
};

// Filled by position, so the entries must keep the field order of EditorPanelRecord. The two
// sliders labelled "Spacing" are separate: the first is for billboards, the second for decals.
// Tile's maximum of 255 is only a start value, which EditorOpen replaces with the last plain tile
// of the terrain.
EditorPanelRecord EditorPanel = {
    {Button(EditorModeNames[0]), Button(EditorModeNames[1]), Button(EditorModeNames[2]), Button(EditorModeNames[3]),
     Button(EditorModeNames[4]), Button(EditorModeNames[5]), Button(EditorModeNames[6]), Button(EditorModeNames[7]),
     Button(EditorModeNames[8]), Button(EditorModeNames[9]), Button(EditorModeNames[10]), Button(EditorModeNames[11]),
     Button(EditorModeNames[12]), Button(EditorModeNames[13]), Button(EditorModeNames[14]),
     Button(EditorModeNames[15])},
    {"SubMode", SubModeOptions, 3, 0, Off},
    Button("Save"),
    Slider("Zoom", 1, 0.125, -3, 8),
    Slider("Strength", 3, 0.25, -5, 5),
    Slider("Focus", 0.5, 0.03125, 0, 1),
    Slider("Radius", 64, 1, 1, 128),
    Slider("Spacing", 1, 0.25, 0.25, 1000),
    Slider("Height", 0, 0.25, -50, 50),
    Button("New Gradient"),
    Button("Copy Gradient"),
    {"Segment Type", SegmentOptions, 2, 0, Off},
    Slider("Granularity", 0, 0.0625, 0, 1),
    Button("Set From Terrain"),
    Button("Flatten"),
    Button("Set AI Switch Point"),
    Button("Clear AI Switch Point"),
    Slider("Tile", 0, 1, 0, 255),
    Slider("Spacing", 0.75, 0.0625, 0.25, 4),
    {"Orientation", OrientationOptions, 5, 2, Off},
    {"Hide different", HideOptions, 2, 0, Off},
    Button("dummy"),
};

// Returns null for a number outside 0 to EditorWidgetCount - 1. Numbers from 16 up index the table
// below after subtracting 16: Zoom is 18, so it takes rects[2].
WidgetRect* EditorWidgetRect(int widget)
{
    EditorPanelRecord& p = EditorPanel;
    if (widget >= 0 && widget < EditorModeCount)
        return &p.modes[widget].rect;
    WidgetRect* const rects[] = {
        &p.subMode.rect,      &p.save.rect,           &p.zoom.rect,          &p.strength.rect,
        &p.focus.rect,        &p.radius.rect,         &p.billboardSpacing.rect, &p.height.rect,
        &p.newGradient.rect,  &p.copyGradient.rect,   &p.segmentType.rect,   &p.granularity.rect,
        &p.setFromTerrain.rect, &p.flatten.rect,      &p.setSwitch.rect,     &p.clearSwitch.rect,
        &p.tile.rect,         &p.decalSpacing.rect,   &p.orientation.rect,   &p.hideDifferent.rect,
        &p.dummy.rect,
    };
    // Catches a widget added to the enum but not to the table. It checks the count alone, so the
    // order must be kept by hand.
    static_assert(sizeof rects / sizeof rects[0] == (int)EditorWidgetCount - (int)EditorModeCount);
    if (widget >= EditorModeCount && widget < EditorWidgetCount)
        return rects[widget - EditorModeCount];
    return nullptr;
}

// The list is one static array of pointers into EditorPanel, so a rectangle moved later is seen
// through it without another call.
const WidgetRect* const* EditorPanelHitList()
{
    static const WidgetRect* list[EditorWidgetCount + 1];
    for (int i = 0; i < EditorWidgetCount; ++i)
        list[i] = EditorWidgetRect(i);
    list[EditorWidgetCount] = nullptr;
    return list;
}

void EditorModeSet(int mode)
{
    // Choosing the current mode again leaves the undo ring and the status alone.
    if (mode == Editor.mode)
        return;
    EditorCheckpoint();
    Editor.mode = mode;
}

void EditorSave()
{
    // Every writer runs, each whole or nothing, so one failure spoils no other file.
    int ok = BillboardsWrite();
    // Unlike &&, this runs the call even when ok is already 0. It needs writers that return
    // exactly 0 or 1, since 1 & 2 would count as a failure.
    ok &= TimingGatesWrite();
    ok &= TerrainSave(Editor.terrain);
    ok &= StatuesWrite();
    ok &= EdinfoWrite();
    Editor.status = ok ? "Saved!" : "Save failed!";
}

void EditorWidgetAction(VoskInputCode code)
{
    EditorPanelRecord& p = EditorPanel;
    int widget = EditorHover;
    // The mode buttons come first in the numbering, so the widget number is passed on as the mode.
    if (widget >= 0 && widget < EditorModeCount) {
        if (MenuButtonPressed(&p.modes[widget], code))
            EditorModeSet(widget);
        return;
    }
    switch (widget) {
    case EditorWidgetSubMode:
        MenuChoiceInput(&p.subMode, code);
        break;
    case EditorWidgetOrientation:
        MenuChoiceInput(&p.orientation, code);
        break;
    case EditorWidgetHideDifferent:
        MenuChoiceInput(&p.hideDifferent, code);
        break;
    case EditorWidgetSegmentType:
        MenuChoiceInput(&p.segmentType, code);
        // The choice also edits the selected gradient point, after the input has updated the
        // index: 0 stores Line, 1 stores Curve. The range test covers both no selection (-1) and
        // an index past the gradient's points.
        if (Gradient* g = GradientSelected(); g && Editor.selectedPoint >= 0 && Editor.selectedPoint < g->count)
            g->types[Editor.selectedPoint] = (uint8_t)p.segmentType.index;
        break;
    case EditorWidgetZoom:
    case EditorWidgetStrength:
    case EditorWidgetFocus:
    case EditorWidgetRadius:
    case EditorWidgetBillboardSpacing:
    case EditorWidgetGranularity:
    case EditorWidgetTile:
    case EditorWidgetDecalSpacing:
    case EditorWidgetHeight: {
        MenuSlider* sliders[] = {&p.zoom, &p.strength, &p.focus, &p.radius, &p.billboardSpacing, &p.height};
        // Zoom to Height are six consecutive numbers, so Height, 23, takes sliders[5]. The other
        // three sliders lie further on in the enum and are picked by name. A new slider placed
        // between Zoom and Height must also go into the array at the same place.
        MenuSlider* slider = widget <= EditorWidgetHeight ? sliders[widget - EditorWidgetZoom]
                             : widget == EditorWidgetGranularity ? &p.granularity
                             : widget == EditorWidgetTile        ? &p.tile
                                                                 : &p.decalSpacing;
        MenuSliderInput(slider, code);
        // Reseating comes after the slider input, so it works with the new height.
        if (widget == EditorWidgetHeight)
            BillboardReseat();
        break;
    }
    case EditorWidgetSave:
        if (MenuButtonPressed(&p.save, code))
            EditorSave();
        break;
    case EditorWidgetNewGradient:
        if (MenuButtonPressed(&p.newGradient, code))
            GradientAdd();
        break;
    case EditorWidgetCopyGradient:
        // Tested first, so the "No gradient selected" message appears only for a real press of the
        // button.
        if (!MenuButtonPressed(&p.copyGradient, code))
            break;
        if (GradientSelected())
            GradientCopy();
        else
            Editor.status = "No gradient selected";
        break;
    case EditorWidgetSetFromTerrain:
        if (MenuButtonPressed(&p.setFromTerrain, code))
            GradientSetFromTerrain();
        break;
    case EditorWidgetFlatten:
        if (MenuButtonPressed(&p.flatten, code))
            GradientFlatten();
        break;
    case EditorWidgetSetSwitch:
        if (MenuButtonPressed(&p.setSwitch, code))
            GateSwitchPointsSet();
        break;
    case EditorWidgetClearSwitch:
        if (MenuButtonPressed(&p.clearSwitch, code))
            GateSwitchPointsClear();
        break;
    // Reached by the dummy button and by -1, when no widget is under the pointer.
    default:
        break;
    }
}
