// Gradients: a straight axis on the ground from a start to an end point and
// a height profile along it, painted onto the height field by the gradient
// brushes; kept with the track in its "edinfo" file.
#pragma once

#include <cstdint>

struct GradientPoint {
    float distance;  // along the axis from the start
    float height;    // absolute for the Paint brushes, an offset for Add
};

enum GradientSegment : uint8_t { GradientLine, GradientCurve };

// The room a new gradient list or profile starts with; both double after.
constexpr int32_t GradientRoom = 16;

// The point and segment-type arrays share one count and one capacity, so
// they always have one length; the last point's type starts no segment.
struct Gradient {
    float start[2];  // world x, z
    float end[2];
    GradientPoint* points;
    uint8_t* types;
    int32_t count;
    int32_t capacity;
};

// Profile mathematics on one gradient (single precision throughout).
// Points must ascend in distance; equal distances give no division.
float GradientProfileAt(const Gradient& g, float d);
// 0 without a segment, and for a segment of zero length.
float GradientPointSlope(const Gradient& g, int i);
// The cubic Hermite segment from point i at fraction t.
float GradientSegmentAt(const Gradient& g, int i, float t);
// The profile at the signed distance along the axis (the distance 0 when
// start and end coincide).
float GradientLinearAt(const Gradient& g, float x, float z);
// Circles about the start in front of it, bands along the axis behind.
float GradientRadialAt(const Gradient& g, float x, float z);
// Flat: at most two points, all of height 0 (no points counts as flat).
int GradientIsFlat(const Gradient& g);
float GradientLength(const Gradient& g);

// Point arrays: appending grows them by doubling; out of memory is fatal.
void GradientPointInsert(Gradient* g, int at, GradientPoint point, uint8_t type);
void GradientPointAppend(Gradient* g, GradientPoint point, uint8_t type);
void GradientPointRemove(Gradient* g, int at);
void GradientFree(Gradient* g);

// On the selected gradient of the editor (0 when none or no points).
float LinearGradientAt(float x, float z);
float RadialGradientAt(float x, float z);
float GradientPointSlope(int i);

// The editor's operations; those on one gradient act on the selected one
// and do nothing when none is selected.
Gradient* GradientSelected();
// Puts g last in the editor's gradients, selected, with its points counted
// in; the list owns its arrays after. No cap: the edinfo reader comes in
// here.
Gradient* GradientListAppend(const Gradient& g);
void GradientAdd();
void GradientCopy();
void GradientSetFromTerrain();
void GradientFlatten();
void GradientEditPress();
void GradientPlacementPress();
// The left release of a view press in Gradient Placement.
void GradientPlacementRelease();
// The drags of modes 9 and 10, every tick of a view press.
void GradientPlacementDrag(const float cursor[2]);
void GradientEditDrag(const float cursor[2]);

// "edinfo": read at open into the editor's gradients (the last selected);
// written on Save through a replacing write, 1 when the file was replaced.
void EdinfoRead(const char* dataName);
int EdinfoWrite();
// The editor's gradients as "edinfo" into folder (a data name or a path).
int EdinfoWriteFolder(const char* folder);
// The most bytes the save writes for so many gradients and points. The
// reader keeps and the editor adds no more than this fits the edinfo bound,
// so whatever the editor holds saves as a file that reads back whole.
int64_t EdinfoLongest(int64_t gradients, int64_t points);
// 1 when gradients and points more are still within that; else 0 after the
// editor's refusal line.
int EdinfoRoomFor(int64_t gradients, int64_t points);
