// The track's statues in two passes: opaque and lit, with normal and
// specular maps where they have them, then their translucent parts added
// over an environment map of the sky. State changes only between unlike
// statues, in list order.
#pragma once

struct Statue;

// All statues, inside the scene (light 0 set up, depth GL_LEQUAL, alpha
// test on) or the editor's view.
void StatuesDraw(const float eye[3]);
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
