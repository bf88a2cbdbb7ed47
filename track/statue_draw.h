// The track's statues in two passes: opaque and lit, with normal and
// specular maps where they have them, then their translucent parts added
// over an environment map of the sky. State changes only between unlike
// statues, in list order. What a frame draws is bounded, not what a track
// holds: each frame takes the statues in view nearest first up to
// StatueFrameTriangleMax, and the farther ones wait for a nearer view.
#pragma once

#include <cstdint>
#include <vector>

struct Statue;

// The view a frame's statues are chosen for.
struct StatueView {
    float eye[3];       // the nearest statues are nearest this point
    float rotation[9];  // as SceneCamera's: row by row, columns right, up, backward
    float halfWidth;    // perspective: of the view at distance 1; orthographic: in feet
    float halfHeight;
    int orthographic;   // 1: the view's sides are parallel, nearest is across the view
};

// The scene's view: SceneCamera with ScreenHalfWidth and ScreenHalfHeight.
StatueView StatueSceneView();
// The statues in the scene (light 0 set up, depth GL_LEQUAL, alpha test on)
// or the editor's view that the frame draws, seen from eye.
void StatuesDraw(const float eye[3], const StatueView& view);
// The statues a frame draws: those with a model and a texture that touch
// the view and that "Model Geometric Detail" detail keeps in from eye,
// nearest the view's eye first, each at the level ModelLodChoose gives it,
// for as long as their triangles stay within bound. chosen gets their
// indices in list order (its room kept from frame to frame); returns the
// triangles they draw. For the editor's outlines (outlines 1) a statue
// needs only a model, is kept in at any detail, and counts the triangles
// of its model's first part, which is what is outlined.
int64_t StatuesChoose(const StatueView& view, const float eye[3], double detail, int64_t bound,
                      std::vector<int32_t>* chosen, int outlines = 0);
// One statue in the opaque (0) or translucent (1) pass.
void StatueDraw(Statue* statue, const float eye[3], int translucent);

// 1 when "Model Geometric Detail" detail leaves a statue at squared
// distance d2 from the eye out.
int StatueBeyondDetail(double detail, float d2);
// For a statue that faces the viewer: 1 when the eye at squared distance d2
// is beyond its turning distance.
int StatueTurnsToViewer(const Statue* statue, float d2);
// Turns the statue's frame upright towards the eye. A statue seen from
// straight above keeps its frame.
void StatueFaceEye(Statue* statue, const float eye[3]);
