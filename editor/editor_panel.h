// The editor's widget panel: the modes and the 37 widget records whose
// values the tools read, and what a widget does with an input code.
#pragma once

#include "settings/widget.h"

enum EditorMode : int {
    EditorRaise,
    EditorLower,
    EditorSmooth,
    EditorSmudge,
    EditorSnap,
    EditorGradientLinearPaint,
    EditorGradientLinearAdd,
    EditorGradientRadialPaint,
    EditorGradientRadialAdd,
    EditorGradientPlacement,
    EditorGradientEdit,
    EditorTimingGate,
    EditorBillboards,
    EditorStatues,
    EditorTilemapEdit,
    EditorDecals,
    EditorModeCount,
};

// Widget numbers: places in the hit list.
enum EditorWidget : int {
    EditorWidgetSubMode = 16,
    EditorWidgetSave,
    EditorWidgetZoom,
    EditorWidgetStrength,
    EditorWidgetFocus,
    EditorWidgetRadius,
    EditorWidgetBillboardSpacing,
    EditorWidgetHeight,
    EditorWidgetNewGradient,
    EditorWidgetCopyGradient,
    EditorWidgetSegmentType,
    EditorWidgetGranularity,
    EditorWidgetSetFromTerrain,
    EditorWidgetFlatten,
    EditorWidgetSetSwitch,
    EditorWidgetClearSwitch,
    EditorWidgetTile,
    EditorWidgetDecalSpacing,
    EditorWidgetOrientation,
    EditorWidgetHideDifferent,
    EditorWidgetDummy,
    EditorWidgetCount,
};

enum EditorSubMode : int { EditorAssign, EditorRaiseOnly, EditorLowerOnly };

struct EditorPanelRecord {
    MenuButton modes[EditorModeCount];
    MenuChoice subMode;
    MenuButton save;
    MenuSlider zoom, strength, focus, radius;
    MenuSlider billboardSpacing, height;
    MenuButton newGradient, copyGradient;
    MenuChoice segmentType;
    MenuSlider granularity;
    MenuButton setFromTerrain, flatten;
    MenuButton setSwitch, clearSwitch;
    MenuSlider tile;
    MenuSlider decalSpacing;
    MenuChoice orientation, hideDifferent;
    MenuButton dummy;
};

extern EditorPanelRecord EditorPanel;
extern const char* const EditorModeNames[EditorModeCount];

// The null-ended hit list in widget order.
const WidgetRect* const* EditorPanelHitList();
// The rectangle of widget i.
WidgetRect* EditorWidgetRect(int widget);

// The input code to the widget EditorHover.
void EditorWidgetAction(VoskInputCode code);
// A checkpoint first when the mode changes.
void EditorModeSet(int mode);
