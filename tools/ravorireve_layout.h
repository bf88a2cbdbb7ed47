// The layout of the track "ravorireve", in world feet (x east, z south;
// riders start facing -z): the field, the start chute, the lap path and
// the places along it. Every producer of the track's files places its
// things from here.
#pragma once

#include <vector>

struct LayoutPoint {
    float x, z;
};

constexpr int RavorireveSizeExponent = 8;  // 513 x 513 samples
constexpr float RavorireveSpacing = 2.0f;  // feet between samples
constexpr float RavorireveExtent = 1024.0f;
constexpr float RavorireveTrackHalfWidth = 14.0f;
constexpr float RavorireveChuteHalfWidth = 28.0f;

// The start gate's line: its centre, facing -z (heading 0); the start
// places lie behind it (larger z) on the flat start pad.
constexpr LayoutPoint RavorireveStartGate = {330, 860};
constexpr float RavorireveStartHeading = 0;
// The start chute, from behind the gate to where it merges into the lap
// at RavorireveLapPoints[1]; ridden on the first lap only.
constexpr LayoutPoint RavorireveChutePoints[] = {{330, 900}, {330, 860}, {330, 740}, {318, 670}, {302, 600}};

// The lap's centreline through these points in riding order, a closed
// smooth curve: the start straight runs north along x = 300, a right-hand
// first turn, the tabletop and the double heading east, the east berm, the
// rhythm doubles heading west, the west turn with its mud, the whoops
// heading south along x = 180, the finish jump and the bottom berm back
// onto the start straight.
constexpr LayoutPoint RavorireveLapPoints[] = {
    {299, 660}, {300, 580}, {300, 460}, {312, 395}, {350, 360}, {420, 350}, {520, 350},
    {640, 350}, {730, 345}, {782, 315}, {792, 260}, {760, 215}, {690, 200}, {580, 200},
    {460, 200}, {340, 205}, {250, 218}, {196, 260}, {180, 330}, {180, 450}, {180, 560},
    {181, 650}, {188, 710}, {212, 752}, {250, 762}, {282, 740}, {297, 700},
};

// Places on the lap (the centreline point nearest to each).
constexpr LayoutPoint RavorireveFirstTurn = {330, 372};
constexpr LayoutPoint RavorireveTabletop = {500, 350};    // centre of its flat top
constexpr LayoutPoint RavorireveDouble = {650, 350};      // middle of its gap
constexpr LayoutPoint RavorireveEastBerm = {788, 270};    // sand
constexpr LayoutPoint RavorireveRhythm = {520, 200};      // middle of three small doubles
constexpr LayoutPoint RavorireveWestTurn = {200, 255};
constexpr LayoutPoint RavorireveMud = {181, 310};         // a wet hollow after the west turn
constexpr LayoutPoint RavorireveWhoopsStart = {180, 360};
constexpr LayoutPoint RavorireveWhoopsEnd = {180, 570};
constexpr LayoutPoint RavorireveFinishJump = {183, 680};  // middle of its gap
constexpr LayoutPoint RavorireveFinishLine = {200, 735};  // on the landing's run-out
constexpr LayoutPoint RavorireveBottomBerm = {240, 762};

// A point of a path sampled along its length.
struct LayoutPathPoint {
    float x, z;
    float s;           // feet from the path's first point
    float dirX, dirZ;  // unit direction of travel
};

// The closed lap sampled every step feet, starting at its first point.
std::vector<LayoutPathPoint> RavorireveLapPath(float step);
// The start chute the same way (open).
std::vector<LayoutPathPoint> RavorireveChutePath(float step);
// The index of the path point nearest to p.
int LayoutNearest(const std::vector<LayoutPathPoint>& path, LayoutPoint p);
